#include <QTimer>
#include <atomic>
#include <thread>

#include "ClientFixture.h"

using namespace Threadwork;
using namespace ClientTesting;

// The process has no usable Secret Service (see the bus file linked beside this one): keyring
// calls end within their time limit, the client counts as signed out, and the main thread keeps
// turning throughout.
// Set by the bus file: whether keyring calls hang rather than fail at once.
extern const bool keyringCallsHang;

namespace {

constexpr auto timeLimit = 300ms;
// Far above the limits of the calls below and far below the bus's own timeouts (25 s and more),
// which an unbounded wait would meet.
constexpr auto generousBound = 15s;

// Counts the main loop's turns while the test waits.
class MainLoopTurns {
public:
    MainLoopTurns() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { ++turns_; });
        timer_.start();
    }
    int count() const { return turns_; }

private:
    QTimer timer_;
    int turns_ = 0;
};

TEST(UnavailableSecretService, CallsEndWithinTheirLimitAsNoItem) {
    auto keychain = std::make_shared<SecretServiceKeychain>(timeLimit);
    std::atomic<bool> finished{false};
    std::optional<QByteArray> read = "unset";
    bool wrote = true;
    // From a thread of its own, as the client calls it.
    std::thread caller([&] {
        read = keychain->read("app.tavrin.Test", "credential");
        wrote = keychain->write("app.tavrin.Test", "credential", "data");
        finished = true;
    });
    MainLoopTurns turns;
    const bool ended = TestSupport::waitUntil([&] { return finished.load(); }, generousBound);
    caller.join();
    EXPECT_TRUE(ended) << "a keyring call outlasted its time limit";
    EXPECT_FALSE(read);
    EXPECT_FALSE(wrote);
    if (keyringCallsHang) {
        EXPECT_GT(turns.count(), 0);
    }
}

TEST(UnavailableSecretService, TheClientIsSignedOutAndTheMainLoopTurns) {
    TestSupport::FakeService fake;
    auto api = RedditApi::create("ua", std::make_shared<SecretServiceKeychain>(timeLimit),
                                 {fake.baseUrl(), fake.baseUrl(), "id", "app.tavrin.Test"});
    MainLoopTurns turns;
    std::optional<bool> signedIn;
    auto loading = api->loadCredential().subscribe([&](bool v) { signedIn = v; }, nullptr);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return signedIn.has_value(); }, generousBound));
    EXPECT_FALSE(*signedIn);
    if (keyringCallsHang) {
        EXPECT_GT(turns.count(), 0);
    }

    // A credential given now works for this session, though it cannot be stored; requests do
    // not wait for the keyring.
    api->setCredential(credentialExpiringIn(1h));
    EXPECT_TRUE(api->isSignedIn());
    std::optional<Basalt::Result<LinkPage, RedditError>> page;
    auto request =
        api->fetchFrontpageLinks(FrontpageCategory::home, FrontpageSortOrder::best, std::nullopt)
            .subscribeResult([&](auto r) { page = std::move(r); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return page.has_value(); }, generousBound));
    EXPECT_TRUE(page->ok());
}

}  // namespace
