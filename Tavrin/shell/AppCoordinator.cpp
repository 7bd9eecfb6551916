#include "Tavrin/shell/AppCoordinator.h"

#include "Tavrin/ui/support/ApplicationCommands.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>

#include "Tavrin/shell/AuthCallback.h"
#include "Tavrin/sync/AccountService.h"
#include "Tavrin/sync/FeedRecords.h"
#include "Tavrin/ui/about/AboutWindowController.h"
#include "Tavrin/ui/main/MainWindowController.h"
#include "Tavrin/ui/onboarding/OnboardingWindowController.h"
#include "Tavrin/ui/preferences/PreferencesWindowController.h"
#include "TavrinConfig.h"

namespace Tavrin {

AppCoordinator::AppCoordinator(DependencyContainer dependencies, ApplicationCommands& commands,
                               BrowserOpener openBrowser)
    : dependencies_(std::move(dependencies)),
      commands_(commands),
      openBrowser_(std::move(openBrowser)),
      accountInserted_(AccountService(dependencies_.redditStore()).accountInserted()),
      accountDeleted_(AccountService(dependencies_.redditStore()).accountDeleted()),
      appLog_(TavrinConfig::bundleId, "App") {
    accountInserted_.subscribe([this](const RedditAccount& account) { openMainWindow(account); })
        .store(disposables_);
    // Signing out is the preferences window's; nothing to do here yet.
    accountDeleted_.subscribe([](const RedditAccount&) {}).store(disposables_);
}

AppCoordinator::~AppCoordinator() {
    disposables_.cancelAll();
    preferencesWindowController_.reset();
    // The windows go before the services they show.
    auto controllers = std::move(windowControllers_);
    controllers.clear();
}

std::shared_ptr<WindowController> AppCoordinator::initialWindowController() {
    if (dependencies_.redditApi()->isSignedIn()) {
        if (auto account = fetchAccount()) return makeMainWindow(*account, makeHomeFeed());
    }
    if (auto open = onboardingWindowController_.lock()) return open;
    auto onboarding = OnboardingWindowController::create(*this, dependencies_, openBrowser_);
    onboardingWindowController_ = onboarding;
    return onboarding;
}

std::shared_ptr<MainWindowController> AppCoordinator::newMainWindowController(
    const MainWindowController* basedOn) {
    auto account = fetchAccount();
    // Without an account there is nobody to show a feed for.
    if (!account) return nullptr;
    return makeMainWindow(*account, basedOn ? basedOn->feed() : makeHomeFeed());
}

std::optional<RedditAccount> AppCoordinator::fetchAccount() {
    return AccountService(dependencies_.redditStore()).fetchAccount();
}

void AppCoordinator::newWindow(const WindowController* front) {
    auto controller = newMainWindowController(dynamic_cast<const MainWindowController*>(front));
    if (controller) {
        controller->showWindow();
        return;
    }
    // Signed out: the onboarding window is the one to show.
    if (auto onboarding = onboardingWindowController_.lock()) onboarding->showWindow();
}

void AppCoordinator::showAboutWindow() {
    auto about = aboutWindowController_.lock();
    if (!about) {
        about = AboutWindowController::create(*this, dependencies_);
        aboutWindowController_ = about;
    }
    about->showWindow();
}

std::shared_ptr<PreferencesWindowController> AppCoordinator::preferencesWindowController() {
    if (!preferencesWindowController_) {
        preferencesWindowController_ =
            PreferencesWindowController::create(*this, dependencies_, [this] { signOut(); });
    }
    return preferencesWindowController_;
}

void AppCoordinator::showPreferencesWindow() {
    preferencesWindowController()->showWindow();
}

void AppCoordinator::signOut() {
    const WindowController* onboarding = onboardingWindowController_.lock().get();
    // A copy: each closed window leaves the list (later, from the event loop).
    const auto open = windowControllers_;
    for (const auto& controller : open) {
        if (controller.get() == onboarding) continue;
        controller->close();
    }
    // Preferences only hides when closed; the next account's are a window of their own.
    if (auto preferences = std::exchange(preferencesWindowController_, nullptr)) {
        // Let go after this turn: its own question may still be on the stack.
        const WindowController* leaving = preferences.get();
        QTimer::singleShot(0, preferences.get(),
                           [this, leaving] { removeWindowController(leaving); });
    }
    // Nothing of the account stays behind: not the credential (keyring and memory; the
    // service is asked to revoke it), nor its records. Saved at once.
    dependencies_.redditApi()->signOut().subscribe([](bool) {}, nullptr).store(disposables_);
    AccountService(dependencies_.redditStore()).deleteAccountData();
    auto shown = onboardingWindowController_.lock();
    if (!shown) {
        shown = OnboardingWindowController::create(*this, dependencies_, openBrowser_);
        onboardingWindowController_ = shown;
    }
    shown->showWindow();
}

void AppCoordinator::handleCallback(const QString& address) {
    auto onboarding = onboardingWindowController_.lock();
    if (!onboarding) return;
    const auto callback = AuthCallback::parse(address);
    if (!callback) return;
    onboarding->signInViewController()->handleAuthCallback(callback->state, callback->code);
}

WindowController* AppCoordinator::keyWindowController() const {
    const QWidget* active = QApplication::activeWindow();
    if (!active) return nullptr;
    for (const auto& controller : windowControllers_) {
        if (controller->window() == active) return controller.get();
    }
    return nullptr;
}

void AppCoordinator::insertWindowController(std::shared_ptr<WindowController> controller) {
    windowControllers_.push_back(std::move(controller));
}

void AppCoordinator::removeWindowController(const WindowController* controller) {
    auto found = std::find_if(windowControllers_.begin(), windowControllers_.end(),
                              [controller](const auto& held) { return held.get() == controller; });
    if (found == windowControllers_.end()) return;
    const bool onboarding = controller == onboardingWindowController_.lock().get();
    // Out of the list before it is destroyed, so that its destruction sees a consistent list.
    auto released = std::move(*found);
    windowControllers_.erase(found);
    // Nobody signed in and the welcome closed: there is nothing else to show.
    const bool gaveUpSigningIn = onboarding && !fetchAccount();
    if (gaveUpSigningIn || (quitsWhenLastWindowCloses_ && !isAnyWindowShown())) quitApplication();
}

bool AppCoordinator::isAnyWindowShown() const {
    return std::any_of(windowControllers_.begin(), windowControllers_.end(), [](const auto& held) {
        return held->window() && held->window()->isVisible();
    });
}

void AppCoordinator::quitApplication() {
    commands_.quit();
}

RedditFeed AppCoordinator::makeHomeFeed() {
    auto store = dependencies_.redditStore();
    auto feed =
        makeFrontpageFeed(Threadwork::FrontpageCategory::home, Threadwork::FrontpageSortOrder::best,
                          store->persistentContainer()->viewContext());
    store->save();
    return feed;
}

std::shared_ptr<MainWindowController> AppCoordinator::makeMainWindow(RedditAccount account,
                                                                     RedditFeed feed) {
    return MainWindowController::create(*this, commands_, std::move(account), std::move(feed),
                                        dependencies_);
}

void AppCoordinator::openMainWindow(const RedditAccount& account) {
    makeMainWindow(account, makeHomeFeed())->showWindow();
}

}  // namespace Tavrin
