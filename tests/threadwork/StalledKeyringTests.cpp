/*
 * Checks that a keychain whose calls stall until the test releases them, one at a time with
 * letOneGo, never blocks the main thread. Loading and storing a credential both go on while the
 * event loop keeps running timers, and a request waits for a credential read that is still under
 * way before it goes out. The fixture builds each client on the stalled keychain and releases
 * every held call in TearDown.
 */
#include <QTimer>

#include "ClientFixture.h"
#include "support/StalledKeychain.h"

using namespace Threadwork;
using namespace ClientTesting;
using TestSupport::Reply;

namespace {

using TestSupport::StalledKeychain;

class StalledKeyring : public ClientTest {
protected:
    // Releasing every held call lets any keychain work still waiting finish instead of staying
    // blocked after the test.
    void TearDown() override { stalled->letAllGo(); }

    std::shared_ptr<RedditApi> clientOf(std::shared_ptr<StalledKeychain> keychain) {
        return RedditApi::create("ua", std::move(keychain), configuration());
    }
    // The keyring call with this number (from 1) is under way, and meanwhile the main thread runs
    // a timer that it armed.
    bool mainThreadTurnsWhileStalled(int call) {
        // Waits first until at least `call` keychain calls have started and one is still running;
        // without that, the timer check below would prove nothing.
        if (!TestSupport::waitUntil([&] {
                return stalled->callsStarted() >= call && stalled->callsInProgress() > 0;
            })) {
            return false;
        }
        bool fired = false;
        bool stillStalled = false;
        // A zero-delay single shot runs only when the main event loop turns; it records whether
        // the keychain call was still held at that moment.
        QTimer::singleShot(0, [&] {
            fired = true;
            stillStalled = stalled->callsInProgress() > 0;
        });
        TestSupport::waitUntil([&] { return fired; });
        // True only when the timer ran and the stall lasted through it.
        return fired && stillStalled;
    }

    // A test may replace this before making the client, as the second test does to seed a stored
    // credential.
    std::shared_ptr<StalledKeychain> stalled = std::make_shared<StalledKeychain>();
};

TEST_F(StalledKeyring, NeitherLoadingNorStoringHoldsUpTheMainThread) {
    auto client = clientOf(stalled);
    std::optional<bool> signedIn;
    auto loading = client->loadCredential().subscribe([&](bool v) { signedIn = v; }, nullptr);
    EXPECT_TRUE(mainThreadTurnsWhileStalled(1)) << "reading";
    // While the read is held, the client is not signed in and the load has reported nothing.
    EXPECT_FALSE(client->isSignedIn());
    EXPECT_FALSE(signedIn);

    // Signing in takes effect at once; the write waits behind the read.
    client->setCredential(credentialExpiringIn(100s));
    EXPECT_TRUE(client->isSignedIn());
    // Releasing call 1 ends the read; the load then reports signed in.
    stalled->letOneGo();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return signedIn.has_value(); }));
    EXPECT_TRUE(*signedIn);
    EXPECT_TRUE(mainThreadTurnsWhileStalled(2)) << "writing the new credential";

    // A renewal is stored the same way, after the request it was made for has gone out.
    service.on("/api/v1/access_token",
               Reply::json(200, R"({"access_token": "renewed", "token_type": "bearer", )"
                                R"("expires_in": 3600, "scope": "read"})"));
    // The fetch renews the token, and the request goes out carrying it while the earlier write is
    // still held.
    auto page =
        await(client->fetchFrontpageLinks(FrontpageCategory::home, FrontpageSortOrder::best, {}));
    ASSERT_TRUE(page.ok()) << page.error().localizedDescription();
    EXPECT_EQ(service.requests("/best").back().header("Authorization"), "Bearer renewed");
    stalled->letOneGo();
    EXPECT_TRUE(mainThreadTurnsWhileStalled(3)) << "writing the renewal";
    stalled->letOneGo();
    // Both writes are recorded, the last one holding the renewed token.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return stalled->written().size() == 2; }));
    EXPECT_TRUE(stalled->written().back().contains("\"renewed\""));
}

TEST_F(StalledKeyring, RequestsWaitForTheCredentialBeingRead) {
    stalled = std::make_shared<StalledKeychain>(
        CredentialStore::storedForm(credentialExpiringIn(1h, "from-the-keyring")));
    auto client = clientOf(stalled);
    std::optional<Basalt::Result<LinkPage, RedditError>> page;
    auto request =
        client->fetchFrontpageLinks(FrontpageCategory::home, FrontpageSortOrder::best, {})
            .subscribeResult([&](auto r) { page = std::move(r); });
    EXPECT_TRUE(mainThreadTurnsWhileStalled(1));
    // No request reaches the service while the stored credential is still being read.
    EXPECT_TRUE(service.requests().empty());
    stalled->letOneGo();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return page.has_value(); }));
    ASSERT_TRUE(page->ok()) << page->error().localizedDescription();
    EXPECT_EQ(service.requests("/best").back().header("Authorization"), "Bearer from-the-keyring");
    EXPECT_TRUE(client->isSignedIn());
}

}  // namespace
