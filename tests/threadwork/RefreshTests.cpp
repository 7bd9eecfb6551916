/*
 * Tests token renewal in the client against a fake service that records every request it receives.
 * The tests give the client a credential inside the 300-second refresh margin and check what went
 * to the token endpoint, what header the listing requests carried, and what was stored and logged.
 * The Refresh fixture sends all traffic through `api->fetchFrontpageLinks`. RefreshWindow builds
 * an `AuthenticationInterceptor` directly, with a clock that adds a shared atomic count of
 * seconds, so the test can move time. Results arriving from concurrent requests go into optionals
 * that the test polls with `waitUntil`.
 */
#include <atomic>

#include "ClientFixture.h"

using namespace Threadwork;
using namespace ClientTesting;
using TestSupport::Reply;

namespace {

// Builds a 200 token answer whose lifetime decides whether the new token needs renewing too: 100
// seconds is under the 300-second margin and so triggers another refresh, while 3600 does not.
Reply tokenAnswer(const char* accessToken, int expiresIn) {
    return Reply::json(200, QByteArray(R"({"access_token": ")") + accessToken +
                                R"(", "token_type": "bearer", "expires_in": )" +
                                QByteArray::number(expiresIn) + R"(, "scope": "read vote"})");
}

class Refresh : public ClientTest {
protected:
    // Every test request is for the home listing sorted by best, which the fake service records
    // under "/best".
    ApiSingle<LinkPage> best() {
        return api->fetchFrontpageLinks(FrontpageCategory::home, FrontpageSortOrder::best,
                                        std::nullopt);
    }
};

TEST_F(Refresh, TwoRequestsShareOneRefreshAndCarryTheNewToken) {
    // 100 seconds is inside the refresh margin, so both requests must wait for a renewal, and the
    // test expects them to share a single token request.
    api->setCredential(credentialExpiringIn(100s));
    service.on("/api/v1/access_token", tokenAnswer("new-access-token", 3600));
    std::optional<Basalt::Result<LinkPage, RedditError>> first, second;
    auto a = best().subscribeResult([&](auto r) { first = std::move(r); });
    auto b = best().subscribeResult([&](auto r) { second = std::move(r); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return first && second; }));
    EXPECT_TRUE(first->ok());
    EXPECT_TRUE(second->ok());
    auto tokenRequests = service.requests("/api/v1/access_token");
    ASSERT_EQ(tokenRequests.size(), 1u);
    // The renewal sends the refresh token the fixture's credential holds, with HTTP Basic
    // authorisation built from the client id and an empty secret.
    EXPECT_EQ(tokenRequests[0].body, "grant_type=refresh_token&refresh_token=the-refresh-token");
    EXPECT_EQ(tokenRequests[0].header("Authorization"),
              "Basic " + QByteArray("testclientid00:").toBase64());
    auto sent = service.requests("/best");
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& request : sent)
        EXPECT_EQ(request.header("Authorization"), "Bearer new-access-token");

    // The refreshed credential was stored: a new client finds it, with the old refresh token.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        auto stored = storedCredential();
        return stored && stored->accessToken == "new-access-token";
    }));
    auto stored = storedCredential();
    EXPECT_EQ(stored->refreshToken, "the-refresh-token");
    EXPECT_EQ(stored->scope, "read vote");
    EXPECT_FALSE(stored->requiresRefresh());
}

TEST_F(Refresh, AFreshCredentialIsUsedAsItIs) {
    // 10 minutes is 600 seconds, which is past the 300-second margin, so no renewal is expected.
    api->setCredential(credentialExpiringIn(10min));
    ASSERT_TRUE(await(best()).ok());
    EXPECT_TRUE(service.requests("/api/v1/access_token").empty());
    EXPECT_EQ(service.requests("/best").front().header("Authorization"), "Bearer old-access-token");
}

TEST_F(Refresh, AFailedRefreshFailsTheWaitingRequests) {
    api->setCredential(credentialExpiringIn(100s));
    // The fixture's error body makes the refresh fail. Both waiting requests then fail with kind
    // network, and neither one reaches "/best".
    service.on("/api/v1/access_token", Reply::fixture("token-refresh-error-01.json"));
    std::optional<Basalt::Result<LinkPage, RedditError>> first, second;
    auto a = best().subscribeResult([&](auto r) { first = std::move(r); });
    auto b = best().subscribeResult([&](auto r) { second = std::move(r); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return first && second; }));
    for (auto* outcome : {&first, &second}) {
        ASSERT_FALSE((*outcome)->ok());
        EXPECT_EQ((*outcome)->error().kind, RedditError::Kind::network);
    }
    EXPECT_TRUE(loggedStartingWith("token refresh failed: "));
    EXPECT_TRUE(service.requests("/best").empty());
    // The stored credential is untouched.
    TestSupport::spin(50ms);
    keyringSettled(api);
    EXPECT_EQ(storedCredential()->accessToken, "old-access-token");
    EXPECT_EQ(api->credential()->accessToken, "old-access-token");
}

TEST_F(Refresh, AtMostFiveRefreshesInThirtySeconds) {
    // Every new token again expires within 300 seconds, so each one asks for another.
    api->setCredential(credentialExpiringIn(100s));
    // Each answer lasts 100 seconds, which is again inside the margin, so the client keeps
    // refreshing until it reaches the limit of five and the request fails.
    service.on("/api/v1/access_token", tokenAnswer("short-lived", 100));
    auto outcome = await(best());
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().kind, RedditError::Kind::network);
    EXPECT_EQ(service.requests("/api/v1/access_token").size(), 5u);
    EXPECT_TRUE(service.requests("/best").empty());
    // The sixth attempt fails at once, without a request.
    auto again = await(best());
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(service.requests("/api/v1/access_token").size(), 5u);
}

TEST_F(Refresh, ARenewalEndingAfterANewSignInChangesNothing) {
    api->setCredential(credentialExpiringIn(100s));
    // A parked answer is held until `releaseParked`, which lets the test switch accounts while the
    // renewal is still running.
    service.on("/api/v1/access_token", tokenAnswer("renewed-first-account", 3600).parked());
    std::optional<Basalt::Result<LinkPage, RedditError>> outcome;
    auto handle = best().subscribeResult([&](auto r) { outcome = std::move(r); });
    // Waiting for the parked count makes sure the refresh request is actually in flight before the
    // account changes.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return service.parkedCount() == 1; }));

    // Another account signs in while the first one's token is being renewed.
    const OAuthCredential other{"second-account-token",
                                OAuthCredential::Clock::now() + std::chrono::hours(2),
                                "second-refresh-token", "read"};
    api->setCredential(other);
    service.releaseParked();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->ok()) << outcome->error().localizedDescription();
    // The waiting request went with the new account's token.
    EXPECT_EQ(service.requests("/best").back().header("Authorization"),
              "Bearer second-account-token");
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return loggedStartingWith("token refresh succeeded (new one expiring "); }));
    // This gives the finished renewal time to be delivered, so the checks below show it did not
    // overwrite `other` in memory or in storage.
    TestSupport::spin(100ms);  // the renewal reaches the client on this thread

    EXPECT_EQ(api->credential(), other);
    keyringSettled(api);
    EXPECT_EQ(storedCredential()->accessToken, "second-account-token");
    ASSERT_TRUE(await(best()).ok());
    EXPECT_EQ(service.requests("/best").back().header("Authorization"),
              "Bearer second-account-token");
}

TEST_F(Refresh, TheRefreshTokenNeverFollowsARedirectToAnotherOrigin) {
    TestSupport::FakeService elsewhere;
    api->setCredential(credentialExpiringIn(100s));
    // A 307 reply points the token request at a second fake service on another origin. The request
    // fails as network, and `elsewhere` receives nothing, so the refresh token is never sent
    // there.
    service.on(
        "/api/v1/access_token",
        Reply::json(307, "").withHeader(
            "Location", QByteArray::fromStdString(elsewhere.baseUrl() + "/api/v1/access_token")));
    auto outcome = await(best());
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().kind, RedditError::Kind::network);
    TestSupport::spin(50ms);
    EXPECT_TRUE(elsewhere.requests().empty());
    EXPECT_TRUE(service.requests("/best").empty());
}

// The interceptor on its own, with a clock that the test moves.
class RefreshWindow : public ClientTest {
protected:
    // The clock returns a fixed start plus `elapsed` seconds. The lambda copies the `shared_ptr`,
    // so later `store` calls by the test change the time the interceptor sees.
    std::shared_ptr<Http::AuthenticationInterceptor> interceptor() {
        const auto start = std::chrono::steady_clock::now();
        return std::make_shared<Http::AuthenticationInterceptor>(
            std::make_shared<OAuthAuthenticator>("ua", "testclientid00",
                                                 service.baseUrl() + "/api/v1/access_token"),
            credentialExpiringIn(100s), session,
            [start, elapsed = elapsed] { return start + std::chrono::seconds(elapsed->load()); });
    }
    // Sends one request through the interceptor, accepts only status 200, and waits up to 10
    // seconds. On a timeout it returns an empty response carrying a transport error, so the
    // assertions fail instead of hanging.
    Http::DataResponse<QByteArray> send(
        const std::shared_ptr<Http::AuthenticationInterceptor>& interceptor) {
        Http::HttpRequest request;
        request.url = QUrl(QString::fromStdString(service.baseUrl() + "/best"));
        std::optional<Http::DataResponse<QByteArray>> response;
        auto handle = session->request(request, interceptor)
                          .validate({200})
                          .responseData(Basalt::Scheduler::main())
                          .subscribe([&](auto r) { response = std::move(r); }, nullptr);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return response.has_value(); }, 10s));
        if (!response) return {std::nullopt, Basalt::fail(Http::HttpError::transport("none"))};
        return std::move(*response);
    }
    std::size_t tokenRequests() const { return service.requests("/api/v1/access_token").size(); }

    std::shared_ptr<std::atomic<int>> elapsed = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<Http::Session> session = Http::Session::create();
};

TEST_F(RefreshWindow, SlidesPastThirtySeconds) {
    // Five short-lived tokens, each needing another refresh at once; then a lasting one.
    service.on("/api/v1/access_token", {tokenAnswer("short-1", 100), tokenAnswer("short-2", 100),
                                        tokenAnswer("short-3", 100), tokenAnswer("short-4", 100),
                                        tokenAnswer("short-5", 100), tokenAnswer("lasting", 3600)});
    auto authenticating = interceptor();
    auto refused = send(authenticating);
    ASSERT_FALSE(refused.result.ok());
    EXPECT_EQ(refused.result.error().reason, Http::excessiveRefreshReason);
    EXPECT_EQ(tokenRequests(), 5u);

    // A refresh exactly thirty seconds old still counts.
    elapsed->store(30);
    ASSERT_FALSE(send(authenticating).result.ok());
    EXPECT_EQ(tokenRequests(), 5u);

    elapsed->store(31);
    auto allowed = send(authenticating);
    ASSERT_TRUE(allowed.result.ok()) << allowed.result.error().description();
    EXPECT_EQ(tokenRequests(), 6u);
    EXPECT_EQ(service.requests("/best").back().header("Authorization"), "Bearer lasting");
}

TEST_F(Refresh, TokensNeverAppearInTheLog) {
    api->setCredential(credentialExpiringIn(100s, "secret-access-token"));
    service.on("/api/v1/access_token", tokenAnswer("secret-new-token", 3600));
    ASSERT_TRUE(await(best()).ok());
    TestSupport::spin(50ms);
    keyringSettled(api);
    // This item has only an access token, so a new client fails to load it. That covers the
    // decode-failure log path, which must not echo the raw item either.
    keychain->write("app.tavrin.Test", "credential", "{\"accessToken\": \"secret-access-token\"}");
    EXPECT_FALSE(loadsSignedIn(makeClient()));
    for (const auto& line : capture.lines()) {
        for (const char* secret :
             {"secret-access-token", "secret-new-token", "the-refresh-token"}) {
            EXPECT_EQ(line.message.find(secret), std::string::npos) << line.message;
        }
    }
}

}  // namespace
