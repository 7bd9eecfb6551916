#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "Basalt/log/Logger.h"
#include "Basalt/stream/Cancellable.h"
#include "Basalt/stream/Stream.h"
#include "Tavrin/shell/DependencyContainer.h"
#include "Tavrin/shell/Updater.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/ui/onboarding/BrowserOpener.h"
#include "Tavrin/ui/support/WindowRegistry.h"

namespace Tavrin {

class AboutWindowController;
class ApplicationCommands;
class MainWindowController;
class OnboardingWindowController;
class PreferencesWindowController;
class WindowController;

// Decides which windows the user sees: the main window when signed in, the onboarding window
// otherwise, and a main window as soon as a sign-in stores an account. Keeps every open
// window's controller alive. Everything here runs on the GUI thread.
class AppCoordinator final : public WindowRegistry {
public:
    AppCoordinator(DependencyContainer dependencies, ApplicationCommands& commands,
                   BrowserOpener openBrowser = systemBrowserOpener());
    ~AppCoordinator() override;

    const DependencyContainer& dependencies() const { return dependencies_; }

    // A main window on a new home feed when the client holds a credential and the store an
    // account; otherwise the onboarding window, the open one if there is one. The credential
    // must have been loaded (RedditApiServiceType::loadCredential) before.
    std::shared_ptr<WindowController> initialWindowController();
    // A main window on the feed `basedOn` shows, or on a new home feed. None without an account.
    std::shared_ptr<MainWindowController> newMainWindowController(
        const MainWindowController* basedOn);
    std::optional<RedditAccount> fetchAccount();
    // New Window: based on `front` when that is a main window.
    void newWindow(const WindowController* front);
    void showAboutWindow();
    // The one preferences window of the run, made on first use.
    std::shared_ptr<PreferencesWindowController> preferencesWindowController();
    void showPreferencesWindow();
    // Closes every window of the account, preferences included, deletes the stored
    // account, and shows the onboarding window. The keyring keeps the credential.
    void signOut();
    Updater& updater() { return updater_; }
    // The URL callback: hands an accepted sign-in callback to the open onboarding window.
    void handleCallback(const QString& address);

    // The controller of the active window, if it is one of ours.
    WindowController* keyWindowController() const;
    const std::vector<std::shared_ptr<WindowController>>& windowControllers() const {
        return windowControllers_;
    }
    std::shared_ptr<OnboardingWindowController> onboardingWindowController() const {
        return onboardingWindowController_.lock();
    }
    std::shared_ptr<AboutWindowController> aboutWindowController() const {
        return aboutWindowController_.lock();
    }

    void insertWindowController(std::shared_ptr<WindowController> controller) override;
    void removeWindowController(const WindowController* controller) override;
    void quitApplication() override;
    // Without a place to come back from (a tray icon), the last window closed quits.
    void setQuitsWhenLastWindowCloses(bool quits) { quitsWhenLastWindowCloses_ = quits; }

private:
    RedditFeed makeHomeFeed();
    std::shared_ptr<MainWindowController> makeMainWindow(RedditAccount account, RedditFeed feed);
    void openMainWindow(const RedditAccount& account);
    bool isAnyWindowShown() const;

    DependencyContainer dependencies_;
    ApplicationCommands& commands_;
    bool quitsWhenLastWindowCloses_ = false;
    BrowserOpener openBrowser_;
    Updater updater_;
    std::weak_ptr<AboutWindowController> aboutWindowController_;
    std::shared_ptr<PreferencesWindowController> preferencesWindowController_;
    std::weak_ptr<OnboardingWindowController> onboardingWindowController_;
    Basalt::Stream<RedditAccount> accountInserted_;
    Basalt::Stream<RedditAccount> accountDeleted_;
    std::vector<std::shared_ptr<WindowController>> windowControllers_;
    Basalt::Logger appLog_;
    Basalt::DisposeBag disposables_;
};

}  // namespace Tavrin
