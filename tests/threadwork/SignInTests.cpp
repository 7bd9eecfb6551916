/*
 * Tests signing in: the authorisation address, the code-exchange request and how its answer is
 * decoded, the 300-second refresh margin, and how the credential is saved to and loaded from the
 * keychain. The keychain tests write and read the fixture's "app.tavrin.Test"/"credential" item
 * directly. They cover the older base64 form, a single read per client, a sign-in racing a load,
 * and rejection of undecodable items, with log lines checked through the fixture's capture.
 */
#include <QUrlQuery>

#include "ClientFixture.h"

using namespace Threadwork;
using namespace ClientTesting;
using TestSupport::Reply;

namespace {

using SignIn = ClientTest;

TEST_F(SignIn, AuthorisationAddress) {
    QUrl url = api->authUrl(
        "abc", "tavrin://auth/callback",
        {OAuthScope::identity, OAuthScope::read, OAuthScope::mysubreddits, OAuthScope::vote});
    EXPECT_EQ(url.path(), "/api/v1/authorize");
    // The query fields come in a fixed order, with scopes joined by encoded spaces. An empty scope
    // list still emits "scope=" with no value.
    EXPECT_EQ(
        url.query(QUrl::FullyEncoded),
        "client_id=testclientid00&response_type=code&state=abc&redirect_uri=tavrin://auth/callback"
        "&duration=permanent&scope=identity%20read%20mysubreddits%20vote");
    EXPECT_TRUE(api->authUrl("s", "r", {}).query(QUrl::FullyEncoded).endsWith("scope="));
}

TEST_F(SignIn, ExchangesTheCode) {
    auto answer = await(api->authExchangeCode("the code", "tavrin://auth/callback"));
    ASSERT_TRUE(answer.ok()) << answer.error().localizedDescription();
    EXPECT_EQ(answer->refresh_token, "<REFRESH_TOKEN>");
    auto request = service.requests("/api/v1/access_token").front();
    EXPECT_EQ(request.method, "POST");
    // The space in the code is percent-encoded while the redirect URI is left as it is, and no
    // Content-Type header is expected.
    EXPECT_EQ(request.body,
              "grant_type=authorization_code&code=the%20code&redirect_uri=tavrin://auth/callback");
    EXPECT_EQ(request.header("Authorization"), "Basic " + QByteArray("testclientid00:").toBase64());
    EXPECT_TRUE(request.header("Content-Type").isEmpty());

    auto credential = OAuthCredential::fromCodeExchange(*answer);
    EXPECT_EQ(credential.refreshToken, "<REFRESH_TOKEN>");
    EXPECT_FALSE(credential.requiresRefresh());
}

TEST_F(SignIn, AnAnswerWithoutRefreshTokenIsADecodingError) {
    // This answer has every field except `refresh_token`. The test expects it to be rejected as a
    // decode error, with the failure logged against the token path.
    service.on(
        "/api/v1/access_token",
        Reply::json(
            200,
            R"({"access_token": "a", "token_type": "bearer", "expires_in": 3600, "scope": "read"})"));
    auto answer = await(api->authExchangeCode("c", "tavrin://auth/callback"));
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().kind, RedditError::Kind::decode);
    EXPECT_TRUE(loggedStartingWith("request to /api/v1/access_token failed.\nError: "));
}

TEST_F(SignIn, RefreshIsNeededWithinFiveMinutes) {
    // The margin is 300 seconds: 301 seconds left needs no refresh, and 299 seconds does.
    EXPECT_FALSE(credentialExpiringIn(301s).requiresRefresh());
    EXPECT_TRUE(credentialExpiringIn(299s).requiresRefresh());
}

TEST_F(SignIn, TheCredentialIsKeptInTheKeychain) {
    EXPECT_FALSE(loadsSignedIn(api));
    EXPECT_FALSE(loadsSignedIn(api));
    EXPECT_FALSE(api->isSignedIn());
    // Loading twice logs the miss only once, which matches the keyring being read once per client.
    int notFound = 0;
    for (const auto& line : capture.lines())
        notFound += line.message == "did not find credential in keychain";
    EXPECT_EQ(notFound, 1);

    auto credential = credentialExpiringIn(2h);
    api->setCredential(credential);
    EXPECT_TRUE(api->isSignedIn());
    keyringSettled(api);
    EXPECT_TRUE(loggedStartingWith("saved credential into keychain (expiring "));
    auto stored = storedCredential();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->accessToken, credential.accessToken);
    EXPECT_EQ(stored->refreshToken, credential.refreshToken);
    EXPECT_EQ(stored->scope, credential.scope);
    // Expiry is compared within 1 millisecond rather than exactly, which allows for rounding in
    // the stored form.
    EXPECT_LT(std::chrono::abs(stored->accessTokenExpiresAt - credential.accessTokenExpiresAt),
              1ms);
    EXPECT_TRUE(loggedStartingWith("fetched credential from keychain (expiring "));
}

TEST_F(SignIn, TheItemHoldsTheCredentialsJson) {
    const auto credential = credentialExpiringIn2030();
    api->setCredential(credential);
    keyringSettled(api);
    auto data = keychain->read("app.tavrin.Test", "credential");
    ASSERT_TRUE(data);
    // A fixed expiry gives a fixed number in the stored JSON, so the test can check the exact
    // stored text.
    expectStoredForm(*data, credential, "915148800.25");
    auto stored = storedCredential();
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, credential);
}

TEST_F(SignIn, AnItemInTheEarlierBase64FormIsRead) {
    const auto credential = credentialExpiringIn2030();
    // The base64-encoded stored form must still decode to the same credential.
    keychain->write("app.tavrin.Test", "credential",
                    CredentialStore::storedForm(credential).toBase64());
    auto stored = storedCredential();
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, credential);
}

TEST_F(SignIn, TheKeyringIsReadOnlyWhenAskedAndOnce) {
    keychain->write("app.tavrin.Test", "credential",
                    CredentialStore::storedForm(credentialExpiringIn(1h)));
    auto client = makeClient();
    // Nothing is known before the credential is loaded.
    EXPECT_FALSE(client->isSignedIn());
    EXPECT_TRUE(loadsSignedIn(client));
    EXPECT_TRUE(client->isSignedIn());
    // Read once: a later change of the item is not seen.
    keychain->write("app.tavrin.Test", "credential", "gone");
    EXPECT_TRUE(loadsSignedIn(client));
    EXPECT_EQ(client->credential()->accessToken, "old-access-token");
}

TEST_F(SignIn, ACredentialSetWhileTheKeyringIsReadWins) {
    keychain->write("app.tavrin.Test", "credential",
                    CredentialStore::storedForm(credentialExpiringIn(1h, "from-the-keyring")));
    auto client = makeClient();
    std::optional<bool> signedIn;
    // `setCredential` is called while the load is still pending. The credential it sets must win
    // both in memory and in the keychain.
    auto loading = client->loadCredential().subscribe([&](bool v) { signedIn = v; }, nullptr);
    client->setCredential(credentialExpiringIn(1h, "signed-in-now"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return signedIn.has_value(); }));
    EXPECT_EQ(client->credential()->accessToken, "signed-in-now");
    keyringSettled(client);
    EXPECT_EQ(storedCredential()->accessToken, "signed-in-now");
}

TEST_F(SignIn, AnExpiryBeyondTheClocksRangeIsUndecodable) {
    // Each of these expiry values makes the item undecodable, so a new client loads as signed out.
    for (const char* expiry : {"1e300", "-1e300", "7e9"}) {
        keychain->write("app.tavrin.Test", "credential",
                        QByteArray(R"({"accessToken": "a", "refreshToken": "r", "scope": "s", )") +
                            R"("accessTokenExpiresAt": )" + expiry + "}");
        EXPECT_FALSE(loadsSignedIn(makeClient())) << expiry;
    }
}

TEST_F(SignIn, AnUndecodableItemMeansSignedOut) {
    keychain->write("app.tavrin.Test", "credential", "not json at all");
    auto client = makeClient();
    EXPECT_FALSE(loadsSignedIn(client));
    bool found = false;
    for (const auto& line : capture.lines()) {
        if (line.message.rfind("failed to decode credential from keychain: ", 0) != 0) continue;
        found = true;
        EXPECT_EQ(line.level, QtCriticalMsg);
        // The raw bytes are counted but never shown.
        EXPECT_TRUE(line.message.ends_with("\nRaw data (15 bytes):\n<private>")) << line.message;
    }
    EXPECT_TRUE(found);
    for (const auto& line : capture.lines())
        EXPECT_EQ(line.message.find("not json at all"), std::string::npos);
    // The bad item stays until a new credential replaces it.
    EXPECT_EQ(keychain->read("app.tavrin.Test", "credential"), "not json at all");
}

}  // namespace
