/*
 * Tests AppCoordinator, which picks the first window from credential and account state and keeps a
 * registry of window controllers. It also reuses single-instance windows, routes sign-in callbacks
 * to onboarding, applies a quit policy and tears down account windows on sign out. The fixture
 * prepares a SignInWorld for a Launch and builds a coordinator whose opener records addresses
 * instead of opening them. Commands counts quit requests. closeAndWait proves a controller was
 * released by the coordinator: the test drops its own reference, then spins until a weak pointer
 * expires.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QUrlQuery>
#include <map>

#include "Basalt/log/LogCapture.h"
#include "ShellTesting.h"
#include "Tavrin/store/RedditQueries.h"
#include "Tavrin/sync/FeedRecords.h"
#include "Tavrin/ui/about/AboutWindowController.h"
#include "Tavrin/ui/main/MainSplitViewController.h"
#include "Tavrin/ui/main/MainWindowController.h"
#include "Tavrin/ui/onboarding/OnboardingWindowController.h"
#include "Tavrin/ui/postlist/PostListModel.h"
#include "Tavrin/ui/postlist/PostListViewController.h"
#include "Tavrin/ui/preferences/GeneralPreferenceViewController.h"
#include "Tavrin/ui/preferences/PreferencesWindowController.h"
#include "TavrinConfig.h"

using namespace Tavrin;
using namespace ShellTesting;
using TestSupport::waitUntil;

namespace {

// The error text the sign-in page shows when a callback's state isn't the one it sent.
const QString unexpectedState = "Internal error, got unexpected state.";

class Coordinator : public ::testing::Test {
protected:
    // The opener reports success and keeps each address, so tests can read the state the sign-in
    // request carried.
    void start(Launch launch) {
        prepare(world, launch);
        coordinator = std::make_unique<AppCoordinator>(containerFor(world), commands,
                                                       [this](const QUrl& address) {
                                                           opened.push_back(address);
                                                           return true;
                                                       });
    }

    // Returns a weak pointer to the registry's own shared_ptr for a raw controller, or an empty
    // one if it isn't registered. A test can then lock it for closeAndWait without holding it
    // longer.
    std::weak_ptr<WindowController> registryEntry(const WindowController* controller) const {
        for (const auto& held : coordinator->windowControllers())
            if (held.get() == controller) return held;
        return {};
    }
    template <typename T>
    std::vector<T*> open() const {
        std::vector<T*> found;
        for (const auto& controller : coordinator->windowControllers())
            if (auto* typed = dynamic_cast<T*>(controller.get())) found.push_back(typed);
        return found;
    }
    // The launch feed: home category and best order by their raw stored values, with no subreddit.
    static bool isHomeBest(const RedditFeed& feed) {
        return feed.frontpageCategoryRawValue() == "home" &&
               feed.frontpageSortOrderRawValue() == "best" && !feed.subreddit();
    }
    std::size_t storedFeeds() {
        return world.store->persistentContainer()->viewContext()->count(
            {"Feed", {}, {}, {}, 0, {}});
    }
    // Closes a window as its user would, and waits for its controller to go.
    void closeAndWait(std::shared_ptr<WindowController> controller) {
        // The parameter is the only reference the caller passes in, and it is reset here. Once the
        // caller has given up its own copy, weak expires only when the coordinator drops its
        // registry entry.
        std::weak_ptr<WindowController> weak = controller;
        controller->close();
        controller.reset();
        ASSERT_TRUE(waitUntil([&] { return weak.expired(); }));
    }

    TestSupport::SignInWorld world;
    Commands commands;
    std::vector<QUrl> opened;
    std::unique_ptr<AppCoordinator> coordinator;
};

// Each case uses a fresh world and a coordinator without the recording opener. Only credential
// plus account gives a main window, and its home/best feed is already saved. Any other combination
// gives the onboarding controller, which the coordinator also reports as current.
TEST_F(Coordinator, LaunchShowsTheMainWindowOnlyWithCredentialAndAccount) {
    const std::pair<Launch, bool> cases[] = {
        {{false, false}, false},
        {{true, false}, false},
        {{false, true}, false},
        {{true, true}, true},
    };
    for (const auto& [launch, main] : cases) {
        TestSupport::SignInWorld fresh;
        prepare(fresh, launch);
        AppCoordinator shell(containerFor(fresh), commands);
        auto initial = shell.initialWindowController();
        SCOPED_TRACE(testing::Message()
                     << "credential " << launch.credential << ", account " << launch.account);
        if (!main) {
            EXPECT_TRUE(dynamic_cast<OnboardingWindowController*>(initial.get()));
            EXPECT_EQ(shell.onboardingWindowController(), initial);
            continue;
        }
        auto* window = dynamic_cast<MainWindowController*>(initial.get());
        ASSERT_TRUE(window);
        EXPECT_TRUE(isHomeBest(window->feed()));
        EXPECT_FALSE(window->feed().context()->hasChanges());
    }
}

// A second request returns the same controller. After it closes, a new onboarding controller
// replaces it, with still only one registered.
TEST_F(Coordinator, TheOpenOnboardingWindowIsReusedAndANewOneFollowsAClosedOne) {
    start({});
    auto first = coordinator->initialWindowController();
    EXPECT_EQ(coordinator->initialWindowController(), first);
    EXPECT_EQ(open<OnboardingWindowController>().size(), 1u);
    closeAndWait(std::exchange(first, nullptr));
    auto second = coordinator->initialWindowController();
    EXPECT_TRUE(dynamic_cast<OnboardingWindowController*>(second.get()));
    EXPECT_EQ(open<OnboardingWindowController>().size(), 1u);
}

// Counts traced: launch makes feed 1. A window based on the main window in front shares its feed,
// so there is still 1 feed. A null front and the About window each add a new home feed, giving 4
// main windows and 3 stored feeds.
TEST_F(Coordinator, EveryMainWindowGetsItsOwnHomeFeedUnlessBasedOnTheOneInFront) {
    start({true, true});
    auto launched =
        std::dynamic_pointer_cast<MainWindowController>(coordinator->initialWindowController());
    ASSERT_TRUE(launched);
    EXPECT_EQ(storedFeeds(), 1u);

    coordinator->newWindow(launched.get());
    auto mains = open<MainWindowController>();
    ASSERT_EQ(mains.size(), 2u);
    EXPECT_EQ(mains[1]->feed().objectID(), launched->feed().objectID());
    EXPECT_EQ(storedFeeds(), 1u);

    // Nothing in front, or a window that shows no feed: a new home feed.
    auto about = (coordinator->showAboutWindow(), coordinator->aboutWindowController());
    for (const WindowController* front : {static_cast<const WindowController*>(nullptr),
                                          static_cast<const WindowController*>(about.get())}) {
        coordinator->newWindow(front);
        auto newest = open<MainWindowController>().back();
        EXPECT_NE(newest->feed().objectID(), launched->feed().objectID());
        EXPECT_TRUE(isHomeBest(newest->feed()));
        EXPECT_FALSE(newest->feed().context()->hasChanges());
    }
    EXPECT_EQ(open<MainWindowController>().size(), 4u);
    EXPECT_EQ(storedFeeds(), 3u);
}

// With a credential but no account no main window can be made, and newMainWindowController returns
// null.
TEST_F(Coordinator, NewWindowWithoutAnAccountOpensNoMainWindow) {
    start({true, false});
    auto onboarding = coordinator->initialWindowController();
    coordinator->newWindow(nullptr);
    EXPECT_TRUE(open<MainWindowController>().empty());
    EXPECT_EQ(coordinator->newMainWindowController(nullptr), nullptr);
}

TEST_F(Coordinator, ClosingTheLastWindowLeavesTheProgramRunning) {
    start({true, true});
    // Qt's own quit-on-last-window is switched off, so only the coordinator's policy decides; the
    // 50 ms spin leaves time for a queued quit to show.
    QApplication::setQuitOnLastWindowClosed(false);
    auto window = coordinator->initialWindowController();
    window->showWindow();
    bool quitting = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quitting = true; });
    closeAndWait(std::exchange(window, nullptr));
    TestSupport::spin(std::chrono::milliseconds(50));
    EXPECT_FALSE(quitting);
    EXPECT_TRUE(coordinator->windowControllers().empty());
}

// Without a tray icon nothing could bring a window back: the last one closed quits. With one,
// the program stays (above).
TEST_F(Coordinator, WithoutATrayTheLastWindowClosedQuits) {
    // Closing the first of two main windows asks for no quit; a single quit follows when the
    // second one closes.
    start({true, true});
    coordinator->setQuitsWhenLastWindowCloses(true);
    auto first = coordinator->initialWindowController();
    first->showWindow();
    coordinator->newWindow(first.get());
    auto mains = open<MainWindowController>();
    ASSERT_EQ(mains.size(), 2u);
    closeAndWait(std::exchange(first, nullptr));
    EXPECT_EQ(commands.quits, 0) << "another window is still open";
    // registryEntry yields the coordinator's own pointer, so after closeAndWait drops it the test
    // holds nothing.
    closeAndWait(registryEntry(open<MainWindowController>().at(0)).lock());
    EXPECT_EQ(commands.quits, 1);
}

// The welcome window can be closed, and Ctrl+Q there quits; closed before anyone signed in,
// the program has nothing else to show and quits.
TEST_F(Coordinator, ClosingOnboardingQuitsAndItsKeysWork) {
    // Ctrl+Q goes through Commands and counts one quit. Closing the window itself and releasing
    // the controller counts a second.
    start({});
    auto onboarding = coordinator->initialWindowController();
    onboarding->showWindow();
    QWidget* window = onboarding->window();
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    std::map<QString, QAction*> keys;
    // Shortcut text is mapped to its action, so both Quit and Close must be registered on the
    // window itself.
    for (QAction* action : window->actions()) keys[action->shortcut().toString()] = action;
    ASSERT_TRUE(keys.count("Ctrl+Q"));
    ASSERT_TRUE(keys.count("Ctrl+W"));
    keys["Ctrl+Q"]->trigger();
    EXPECT_EQ(commands.quits, 1);

    EXPECT_TRUE(window->close()) << "as its title bar's button closes it";
    std::weak_ptr<WindowController> weak = onboarding;
    onboarding.reset();
    ASSERT_TRUE(waitUntil([&] { return weak.expired(); }));
    EXPECT_EQ(commands.quits, 2);
}

TEST_F(Coordinator, AboutIsReusedWhileOpen) {
    start({});
    coordinator->showAboutWindow();
    auto about = coordinator->aboutWindowController();
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->window()->isVisible());
    coordinator->showAboutWindow();
    EXPECT_EQ(coordinator->aboutWindowController(), about);
    EXPECT_EQ(open<AboutWindowController>().size(), 1u);
    EXPECT_EQ(about->viewController()->appNameLabel()->text(), "Tavrin");
    // The label pairs the configured short version with the build number in parentheses.
    EXPECT_EQ(about->viewController()->appVersionLabel()->text(), "Version 1.0 (1)");

    closeAndWait(std::exchange(about, nullptr));
    EXPECT_FALSE(coordinator->aboutWindowController());
    coordinator->showAboutWindow();
    EXPECT_TRUE(coordinator->aboutWindowController());
    EXPECT_EQ(open<AboutWindowController>().size(), 1u);
}

// The page first sends a request, so a real state exists. Each malformed or incomplete address
// must stop before reaching the page, which would otherwise set an error, and no token request may
// go out within 50 ms.
TEST_F(Coordinator, CallbacksThatDoNotMatchAreIgnored) {
    start({});
    auto onboarding = std::dynamic_pointer_cast<OnboardingWindowController>(
        coordinator->initialWindowController());
    SignInViewController& signIn = *onboarding->signInViewController();
    signIn.sendSignInRequest();
    const QString state = QUrlQuery(opened.at(0)).queryItemValue("state");
    for (const QString& address : std::vector<QString>{
             "tavrinx://auth/callback?state=" + state + "&code=c",
             "TAVRIN://auth/callback?state=" + state + "&code=c",
             "tavrin://AUTH/callback?state=" + state + "&code=c",
             "tavrin://auth/callbacks?state=" + state + "&code=c",
             QString("tavrin://auth/callback?code=c"), "tavrin://auth/callback?state=" + state,
             QString("not an address at all"), QString()}) {
        coordinator->handleCallback(address);
        EXPECT_FALSE(signIn.errorMessage()) << address.toStdString();
    }
    TestSupport::spin(std::chrono::milliseconds(50));
    EXPECT_TRUE(world.service.requests("/api/v1/access_token").empty());

    // A matching one reaches the page (which refuses a state it did not make).
    coordinator->handleCallback("tavrin://auth/callback?state=other&code=c");
    EXPECT_EQ(signIn.errorMessage(), unexpectedState);
}

// Only the onboarding page takes callbacks. With just the main window open there is no token
// request and no new window.
TEST_F(Coordinator, ACallbackWithoutAnOnboardingWindowIsIgnored) {
    start({true, true});
    auto main = coordinator->initialWindowController();
    coordinator->handleCallback("tavrin://auth/callback?state=s&code=c");
    TestSupport::spin(std::chrono::milliseconds(50));
    EXPECT_TRUE(world.service.requests("/api/v1/access_token").empty());
    EXPECT_EQ(coordinator->windowControllers().size(), 1u);
}

// The callback carries the state from the recorded sign-in address. The test drops its reference,
// so weak expiry shows the coordinator closed and released onboarding. The code is exchanged with
// the local service; the API is then signed in and a visible home/best main window loads its first
// page.
TEST_F(Coordinator, SignInThroughTheCallbackOpensTheMainWindowAndClosesOnboarding) {
    start({});
    auto onboarding = std::dynamic_pointer_cast<OnboardingWindowController>(
        coordinator->initialWindowController());
    onboarding->showWindow();
    onboarding->signInViewController()->sendSignInRequest();
    const QString state = QUrlQuery(opened.at(0)).queryItemValue("state");
    std::weak_ptr<OnboardingWindowController> weak = onboarding;
    onboarding.reset();

    coordinator->handleCallback("tavrin://auth/callback?state=" + state + "&code=abc");
    ASSERT_TRUE(waitUntil([&] { return weak.expired() && !open<MainWindowController>().empty(); }));
    auto mains = open<MainWindowController>();
    ASSERT_EQ(mains.size(), 1u);
    EXPECT_TRUE(mains[0]->window()->isVisible());
    EXPECT_TRUE(isHomeBest(mains[0]->feed()));
    EXPECT_FALSE(coordinator->onboardingWindowController());
    EXPECT_TRUE(world.api->isSignedIn());
    // The new window fills its list with the home feed's first page.
    PostListViewController* list = mains[0]->mainSplitViewController()->postListColumn().view;
    EXPECT_TRUE(waitUntil([&] { return list->model().rowCount() > 0; }));
}

// Two accounts saved at once trigger the move to a main window a single time. The extra spin lets
// any second reaction happen before counting.
TEST_F(Coordinator, TwoAccountsInOneSaveOpenOneMainWindow) {
    start({true, false});
    auto onboarding = coordinator->initialWindowController();
    auto view = world.store->persistentContainer()->viewContext();
    insertRecord<RedditAccount>(view);
    insertRecord<RedditAccount>(view);
    world.store->save();
    ASSERT_TRUE(waitUntil([&] { return !open<MainWindowController>().empty(); }));
    TestSupport::spin(std::chrono::milliseconds(100));
    EXPECT_EQ(open<MainWindowController>().size(), 1u);
}

TEST_F(Coordinator, AClosedWindowsControllerIsDestroyed) {
    start({true, true});
    // The capture exists before the window closes, so it catches the deinit line logged under the
    // bundle id's App category with the controller's identity.
    Basalt::LogCapture capture;
    auto main = coordinator->initialWindowController();
    main->showWindow();
    const std::string identity = main->objectIdentity();
    closeAndWait(std::exchange(main, nullptr));
    EXPECT_TRUE(coordinator->windowControllers().empty());
    const auto lines = capture.messages(std::string(TavrinConfig::bundleId) + ".App");
    EXPECT_NE(
        std::find(lines.begin(), lines.end(),
                  "Window memory management debug: MainWindowController[" + identity + "].deinit"),
        lines.end());
}

// Collects weak pointers to every window: the first main window, all main windows through the
// registry, About and Preferences. Signing out through the General pane and its confirmation must
// expire all of them and leave a visible onboarding with no account.
TEST_F(Coordinator, SignOutClosesEveryWindowOfTheAccountAndShowsOnboarding) {
    start({true, true});
    auto first = coordinator->initialWindowController();
    first->showWindow();
    coordinator->newWindow(first.get());
    coordinator->showAboutWindow();
    coordinator->showPreferencesWindow();
    auto preferences = coordinator->preferencesWindowController();
    std::vector<std::weak_ptr<WindowController>> content{first};
    for (auto* main : open<MainWindowController>()) content.push_back(registryEntry(main));
    content.push_back(coordinator->aboutWindowController());
    first.reset();

    content.push_back(preferences);

    // The General pane's button is the way a user signs out, once they confirm.
    preferences->generalPane()->signOutButton()->click();
    for (QAbstractButton* button : preferences->generalPane()->signOutConfirmation()->buttons()) {
        // Only the button titled Sign Out confirms; the other buttons are left alone.
        if (button->text() == "Sign Out") button->click();
    }
    // Dropped so the test's own reference doesn't keep Preferences alive.
    preferences.reset();
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(content.begin(), content.end(),
                           [](const auto& weak) { return weak.expired(); });
    })) << "every window of the account closes, preferences included";
    EXPECT_TRUE(open<MainWindowController>().empty());
    EXPECT_TRUE(open<PreferencesWindowController>().empty());
    auto onboarding = coordinator->onboardingWindowController();
    ASSERT_TRUE(onboarding);
    EXPECT_TRUE(onboarding->window()->isVisible());
    EXPECT_FALSE(coordinator->fetchAccount());
    EXPECT_EQ(world.storedAccounts(), 0u);
    EXPECT_FALSE(world.api->isSignedIn());

    // Preferences is one window at a time.
    coordinator->showPreferencesWindow();
    EXPECT_EQ(open<PreferencesWindowController>().size(), 1u);
}

// The next start, or the next person at the machine, must not be signed in as the one who left.
TEST_F(Coordinator, SignOutLeavesNoSecretAndNothingOfTheAccount) {
    // Distinct token strings, so the store files can be searched for them byte by byte afterwards.
    const std::string access = "access-4f1c77e0";
    const std::string refresh = "refresh-9b2ed015";
    world.keychain->write(TestSupport::testSubsystem, "credential",
                          Threadwork::CredentialStore::storedForm(
                              {access, Threadwork::OAuthCredential::Clock::now() + 1h, refresh,
                               "identity read mysubreddits vote"}));
    // The local service accepts the revoke with 204 and no body.
    world.service.on("/api/v1/revoke_token", TestSupport::Reply{204, {}, {}});
    // Launch prepares only the account; the API is signed in from the keychain entry written
    // above.
    start({false, true});
    ASSERT_TRUE(world.api->isSignedIn());
    auto view = world.store->persistentContainer()->viewContext();
    // What belongs to the account: its home feed, a vote, a subscription.
    auto home = makeFrontpageFeed(FrontpageCategory::home, FrontpageSortOrder::best, view);
    auto popular =
        makeFrontpageFeed(FrontpageCategory::popularPosts, FrontpageSortOrder::best, view);
    auto page = insertRecord<RedditPage>(view);
    page.setCreatedAt(0);
    home.addPage(page);
    auto post = insertRecord<RedditPost>(view);
    post.setId(*Threadwork::ThingId::fromRawValue("t3_voted"));
    post.setVoteStatus(RedditPost::VoteStatus::up);
    auto item = insertRecord<RedditFeedItem>(view);
    item.setPost(post.objectID());
    page.addItem(item);
    auto subreddit = insertRecord<RedditSubreddit>(view);
    subreddit.setName("linux");
    coordinator->fetchAccount()->addSubscribedSubreddit(subreddit);
    world.store->save();

    // Sign out sends the refresh token, not the access token, to revoke_token. It clears the
    // credential from the API and the keychain and deletes the home feed, pages, items and
    // subscribed subreddit. The popular feed survives, and the post's vote resets to neutral.
    coordinator->signOut();
    ASSERT_TRUE(waitUntil([&] { return !world.service.requests("/api/v1/revoke_token").empty(); }));
    const auto revoke = world.service.requests("/api/v1/revoke_token").front();
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(revoke.body)).queryItemValue("token").toStdString(),
              refresh);
    EXPECT_FALSE(world.api->isSignedIn());
    EXPECT_FALSE(world.api->credential());
    EXPECT_TRUE(waitUntil([&] {
        return !world.keychain->read(TestSupport::testSubsystem, "credential").has_value();
    }));
    EXPECT_EQ(world.storedAccounts(), 0u);
    EXPECT_EQ(view->count({"Feed", {}, {}, {}, 0, {}}), 1u);
    EXPECT_TRUE(view->exists(popular.objectID()));
    EXPECT_EQ(view->count({"Page", {}, {}, {}, 0, {}}), 0u);
    EXPECT_EQ(view->count({"FeedItem", {}, {}, {}, 0, {}}), 0u);
    EXPECT_EQ(view->count({"Subreddit", {}, {}, {}, 0, {}}), 0u);
    EXPECT_EQ(post.voteStatus(), RedditPost::VoteStatus::neutral);
    // Nor in the store's files, whatever they hold.
    for (const auto& name : QDir(world.dir.path()).entryList(QDir::Files)) {
        QFile file(world.dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains(QByteArray::fromStdString(access))) << name.toStdString();
        EXPECT_FALSE(bytes.contains(QByteArray::fromStdString(refresh))) << name.toStdString();
    }
}

// The account is deleted behind the coordinator's back, with a 50 ms spin for the change to
// arrive. Sign out must still close the main window and show onboarding, and a second sign out
// reuses that same window.
TEST_F(Coordinator, SignOutWithoutAStoredAccountStillShowsOnboarding) {
    start({true, true});
    auto main = coordinator->initialWindowController();
    std::weak_ptr<WindowController> weak = main;
    main.reset();
    AccountService(world.store).deleteAccount();
    TestSupport::spin(50ms);
    coordinator->signOut();
    ASSERT_TRUE(waitUntil([&] { return weak.expired(); }));
    auto onboarding = coordinator->onboardingWindowController();
    ASSERT_TRUE(onboarding);
    EXPECT_TRUE(onboarding->window()->isVisible());
    // Again, with onboarding already open: the same window.
    coordinator->signOut();
    EXPECT_EQ(coordinator->onboardingWindowController(), onboarding);
    EXPECT_EQ(open<OnboardingWindowController>().size(), 1u);
}

TEST_F(Coordinator, CheckForUpdatesPointsToThePackageManager) {
    start({});
    coordinator->updater().checkForUpdates(nullptr);
    // QPointer goes null if the box is destroyed, so the ASSERT proves the notice still exists. A
    // second check while it is open returns the same notice.
    QPointer<QMessageBox> notice = coordinator->updater().notice();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains("package manager"));
    // Asked again while open: the same notice.
    coordinator->updater().checkForUpdates(nullptr);
    EXPECT_EQ(coordinator->updater().notice(), notice.data());
    // Closed so the visible notice doesn't outlast the test.
    notice->close();
}

}  // namespace
