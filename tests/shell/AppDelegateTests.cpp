/*
 * Checks what launch shows depending on whether an account is stored. The keyring holds a
 * credential that is valid for another hour. launch() optionally inserts an account, builds the
 * API over the local sign-in service and that keyring, creates the delegate and calls
 * applicationDidFinishLaunching. shown<T>() looks through the coordinator's controllers for a
 * visible window of type T.
 */
#include <gtest/gtest.h>

#include "ShellTesting.h"
#include "Tavrin/shell/AppDelegate.h"
#include "Tavrin/ui/main/MainWindowController.h"
#include "Tavrin/ui/onboarding/OnboardingWindowController.h"
#include "support/StalledKeychain.h"

using namespace Tavrin;
using namespace ShellTesting;
using TestSupport::StalledKeychain;
using TestSupport::waitUntil;

namespace {

// The launch over a keyring that answers only when the test lets it.
class Launching : public ::testing::Test {
protected:
    void launch(bool account) {
        if (account) AccountService(world.store).insertAccount();
        auto api =
            Threadwork::RedditApi::create("linux:app.tavrin.Test:v1.0.1 (by /u/tester)", keyring,
                                          {world.service.baseUrl(), world.service.baseUrl(),
                                           "testclientid00", TestSupport::testSubsystem});
        delegate = std::make_unique<AppDelegate>(containerFor(world, api),
                                                 [](const QUrl&) { return true; });
        delegate->applicationDidFinishLaunching();
    }
    template <typename T>
    T* shown() const {
        for (const auto& controller : delegate->coordinator().windowControllers()) {
            auto* typed = dynamic_cast<T*>(controller.get());
            // Only a controller whose window is visible counts, so one that exists but is hidden
            // yields nullptr.
            if (typed && typed->window()->isVisible()) return typed;
        }
        return nullptr;
    }

    // Releases any keyring call still held, so no pending call waits beyond the test.
    void TearDown() override { keyring->letAllGo(); }

    TestSupport::SignInWorld world;
    std::shared_ptr<StalledKeychain> keyring =
        std::make_shared<StalledKeychain>(Threadwork::CredentialStore::storedForm(
            {"access", Threadwork::OAuthCredential::Clock::now() + 1h, "refresh",
             "identity read mysubreddits vote"}));
    std::unique_ptr<AppDelegate> delegate;
};

// Without an account the keyring is never read. No call has started even after 100 ms of spinning,
// and onboarding is the only window.
TEST_F(Launching, WithoutAnAccountOnboardingShowsAtOnceAndTheKeyringIsLeftAlone) {
    launch(false);
    EXPECT_TRUE(delegate->hasFinishedLaunching());
    EXPECT_NE(shown<OnboardingWindowController>(), nullptr);
    TestSupport::spin(100ms);
    EXPECT_EQ(keyring->callsStarted(), 0);
    EXPECT_EQ(delegate->coordinator().windowControllers().size(), 1u);
}

// With an account, launch waits on the single keyring call: until it is released there is no
// window and launching is unfinished. Afterwards the main window appears.
TEST_F(Launching, WithAnAccountTheFirstWindowWaitsForTheKeyringThenIsTheMainWindow) {
    launch(true);
    ASSERT_TRUE(waitUntil([&] { return keyring->callsInProgress() == 1; }));
    TestSupport::spin(100ms);
    EXPECT_TRUE(delegate->coordinator().windowControllers().empty());
    EXPECT_FALSE(delegate->hasFinishedLaunching());
    keyring->letAllGo();
    EXPECT_TRUE(waitUntil([&] { return shown<MainWindowController>() != nullptr; }));
}

}  // namespace
