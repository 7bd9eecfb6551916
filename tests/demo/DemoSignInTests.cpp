/*
 * Tests the demo's authorisation code flow against the real API client. It covers Allow and
 * Decline redirects, codes that can be used once and only with their own redirect address, and
 * refusal of malformed authorisation requests. It also checks refresh of a nearly spent
 * credential, revocation on sign-out, bearer checks on API calls, expiry after moving the
 * service's clock, and tokens being accepted by a newly started service. homeLoads is the common
 * probe: it is true only when the home feed loads and returns at least one link.
 */
#include "DemoFixture.h"

using namespace DemoTesting;
using Threadwork::FrontpageCategory;
using Threadwork::FrontpageSortOrder;
using Threadwork::OAuthScope;
using Threadwork::RedditError;

namespace {

const std::vector<OAuthScope> allScopes{OAuthScope::identity, OAuthScope::read,
                                        OAuthScope::mysubreddits, OAuthScope::vote};

class DemoSignIn : public DemoTest {
protected:
    bool homeLoads() {
        auto page =
            await(api->fetchFrontpageLinks(FrontpageCategory::home, FrontpageSortOrder::best, {}));
        // The second member of the page pair holds the links; an empty page counts as not loaded.
        return page.ok() && !page.value().second.empty();
    }
};

TEST_F(DemoSignIn, AllowRedirectsWithStateAndCodeWhichBuysABearerForTheApi) {
    // The client is built with no credential, so the home feed must fail before sign-in.
    EXPECT_FALSE(homeLoads()) << "no credential yet";

    const QUrl callback = decide(api->authUrl("a-state-7", redirectUri, allScopes), "allow");
    EXPECT_EQ(callback.scheme(), "tavrin");
    EXPECT_EQ(callback.host(), "auth");
    EXPECT_EQ(callback.path(), "/callback");
    const QUrlQuery items(callback);
    EXPECT_EQ(items.queryItemValue("state"), "a-state-7");
    const QString code = items.queryItemValue("code");
    ASSERT_FALSE(code.isEmpty());

    auto exchanged = await(api->authExchangeCode(code.toStdString(), redirectUri));
    ASSERT_TRUE(exchanged.ok()) << exchanged.error().localizedDescription();
    EXPECT_EQ(exchanged.value().scope, "identity read mysubreddits vote");
    // A 600-second lifetime is what AnAccessTokenPastItsLifetimeIsRefused steps past with an
    // offset of 601.
    EXPECT_EQ(exchanged.value().expires_in, 600) << "short-lived, so a session sees a refresh";
    EXPECT_FALSE(exchanged.value().refresh_token.empty());
    api->setCredential(Threadwork::OAuthCredential::fromCodeExchange(exchanged.value()));

    EXPECT_TRUE(homeLoads());
}

TEST_F(DemoSignIn, DeclineRedirectsWithStateAndAccessDenied) {
    const QUrl callback = decide(api->authUrl("s2", redirectUri, allScopes), "decline");
    const QUrlQuery items(callback);
    EXPECT_EQ(items.queryItemValue("state"), "s2");
    EXPECT_EQ(items.queryItemValue("error"), "access_denied");
    EXPECT_FALSE(items.hasQueryItem("code"));
}

TEST_F(DemoSignIn, ACodeBuysOneCredentialOnlyAndOnlyForItsRedirectAddress) {
    // Each call goes through the whole authorisation page flow and returns a new code.
    const auto codeFrom = [&](const char* state) {
        return QUrlQuery(decide(api->authUrl(state, redirectUri, allScopes), "allow"))
            .queryItemValue("code")
            .toStdString();
    };
    const std::string code = codeFrom("x");
    ASSERT_TRUE(await(api->authExchangeCode(code, redirectUri)).ok());
    // The second exchange of a used code must fail; the client reports this refusal with the
    // network kind.
    auto again = await(api->authExchangeCode(code, redirectUri));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().kind, RedditError::Kind::network);

    // A code issued for redirectUri is refused when it is exchanged with another redirect address.
    auto elsewhere = await(api->authExchangeCode(codeFrom("y"), "tavrin://elsewhere"));
    EXPECT_FALSE(elsewhere.ok());
    auto made_up = await(api->authExchangeCode("made-up", redirectUri));
    EXPECT_FALSE(made_up.ok());
}

TEST_F(DemoSignIn, TheAuthorisationPageRefusesAnotherProgramOrAnIncompleteAddress) {
    struct Case {
        const char* what;
        QString query;
    };
    // Compared with a valid request, each query changes or omits exactly one parameter: client_id,
    // state, redirect_uri or response_type.
    const std::vector<Case> cases{
        {"another client id",
         "client_id=someone-else&response_type=code&state=s&redirect_uri=tavrin://a"},
        {"no state", "client_id=tavrin-demo&response_type=code&redirect_uri=tavrin://a"},
        {"no redirect", "client_id=tavrin-demo&response_type=code&state=s"},
        {"a token response",
         "client_id=tavrin-demo&response_type=token&state=s&redirect_uri=tavrin://a"},
    };
    for (const auto& c : cases) {
        const HttpAnswer page = fetch(url("/api/v1/authorize?" + c.query));
        EXPECT_EQ(page.status, 400) << c.what;
        // The refusal must not offer an Allow link, so the flow cannot go on.
        EXPECT_FALSE(page.body.contains("id=\"allow\"")) << c.what;
    }
}

TEST_F(DemoSignIn, AnExpiringCredentialIsRefreshedWithTheRefreshTokenAndTheRequestGoesThrough) {
    signIn(api);
    const auto signedIn = api->credential().value();
    // The program thinks the token is nearly spent; the service still accepts it.
    auto nearlySpent = signedIn;
    // An expiry 100 seconds ahead makes the client see the token as nearly spent, while the
    // service's own lifetime has not run out.
    nearlySpent.accessTokenExpiresAt = Threadwork::OAuthCredential::Clock::now() + 100s;
    api->setCredential(nearlySpent);

    ASSERT_TRUE(homeLoads());
    // The refresh can finish after the page has loaded, so the test waits for the access token to
    // change.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return api->credential()->accessToken != signedIn.accessToken; }));
    const auto refreshed = api->credential().value();
    EXPECT_EQ(refreshed.refreshToken, signedIn.refreshToken);
    EXPECT_EQ(refreshed.scope, "identity read mysubreddits vote");
    EXPECT_FALSE(refreshed.requiresRefresh());
}

// Signing out revokes the refresh token: a copy of the credential kept anywhere renews no more.
TEST_F(DemoSignIn, SigningOutRevokesTheRefreshToken) {
    signIn(api);
    auto kept = api->credential().value();
    std::optional<bool> revoked;
    // isSignedIn turns false at once, before the revocation answer arrives.
    auto handle = api->signOut().subscribe([&](bool answer) { revoked = answer; }, nullptr);
    EXPECT_FALSE(api->isSignedIn());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return revoked.has_value(); }, 10s));
    EXPECT_TRUE(*revoked);
    // The copy, nearly spent, cannot be renewed.
    kept.accessTokenExpiresAt = Threadwork::OAuthCredential::Clock::now() + 1s;
    api->setCredential(kept);
    EXPECT_FALSE(homeLoads());
}

TEST_F(DemoSignIn, TheServiceChecksTheBearerOfEveryApiCall) {
    signIn(api);
    const QByteArray valid = QByteArray::fromStdString(api->credential()->accessToken);
    QByteArray tampered = valid;
    // The last character becomes '0', or '1' if it was already '0', so the token always differs
    // from the valid one in exactly one place.
    tampered[tampered.size() - 1] = tampered.endsWith('0') ? '1' : '0';
    struct Case {
        const char* what;
        std::optional<QByteArray> authorization;
        int status;
    };
    const std::vector<Case> cases{
        {"none", std::nullopt, 401},
        {"not a bearer", QByteArray("Basic dGF2cmluLWRlbW86"), 401},
        {"made up", QByteArray("Bearer abc.def"), 401},
        {"tampered", "Bearer " + tampered, 401},
        {"valid", "Bearer " + valid, 200},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        if (c.authorization) headers.emplace_back("Authorization", *c.authorization);
        EXPECT_EQ(fetch(url("/r/Showcase/hot"), headers).status, c.status) << c.what;
    }
}

TEST_F(DemoSignIn, AnAccessTokenPastItsLifetimeIsRefused) {
    signIn(api);
    const QByteArray bearer = "Bearer " + QByteArray::fromStdString(api->credential()->accessToken);
    EXPECT_EQ(fetch(url("/best"), {{"Authorization", bearer}}).status, 200);
    // The service's clock moves 601 seconds ahead, one second past the 600-second lifetime, while
    // the client's clock is untouched.
    clockOffset = 601;
    EXPECT_EQ(fetch(url("/best"), {{"Authorization", bearer}}).status, 401);
    // The program, believing the token good, fails; it never retries on 401.
    auto page =
        await(api->fetchFrontpageLinks(FrontpageCategory::home, FrontpageSortOrder::best, {}));
    ASSERT_FALSE(page.ok());
    // The client still believes the token is fresh, so it does not refresh, and the 401 is
    // reported with the network kind.
    EXPECT_EQ(page.error().kind, RedditError::Kind::network);
}

TEST_F(DemoSignIn, TokensOutliveARestartOfTheDemo) {
    signIn(api);
    Tavrin::Demo::DemoServiceOptions options;
    // A second service with default options on its own port must accept the bearer issued by the
    // first one.
    DemoService restarted(options);
    ASSERT_TRUE(restarted.listen(0));
    const QByteArray bearer = "Bearer " + QByteArray::fromStdString(api->credential()->accessToken);
    EXPECT_EQ(fetch(QUrl(restarted.baseUrl() + "/best"), {{"Authorization", bearer}}).status, 200);
}

}  // namespace
