#include "Tavrin/shell/AppDelegate.h"

#include <QApplication>
#include <QWidget>

#include "Tavrin/shell/ApplicationTray.h"
#include "Tavrin/shell/SingleInstance.h"
#include "Tavrin/ui/support/WindowController.h"

namespace Tavrin {

AppDelegate::AppDelegate(DependencyContainer dependencies, BrowserOpener openBrowser)
    : coordinator_(std::move(dependencies), *this, std::move(openBrowser)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    // Closing the last window leaves the program running.
    QApplication::setQuitOnLastWindowClosed(false);
    tray_ = ApplicationTray::makeIfAvailable(*this);
    // Without a tray icon a closed last window would leave a process nobody can reach.
    coordinator_.setQuitsWhenLastWindowCloses(!tray_);
    // Without an account the first window is the onboarding window whatever the keyring holds:
    // it shows at once, and the keyring (whose first read costs a key exchange with the Secret
    // Service) is read when a request first needs the credential.
    if (!coordinator_.fetchAccount()) {
        showInitialWindow();
        return;
    }
    coordinator_.dependencies()
        .redditApi()
        ->loadCredential()
        .subscribe([this](bool) { showInitialWindow(); }, nullptr)
        .store(disposables_);
}

void AppDelegate::showInitialWindow() {
    coordinator_.initialWindowController()->showWindow();
    launched_ = true;
    const QStringList pending = std::exchange(pendingMessages_, {});
    for (const QString& message : pending) handleMessage(message);
}

void AppDelegate::handleMessage(const QString& message) {
    if (!launched_) {
        pendingMessages_.append(message);
        return;
    }
    if (message == QLatin1String(SingleInstance::openWindowMessage)) {
        reopen();
        return;
    }
    coordinator_.handleCallback(message);
}

void AppDelegate::reopen() {
    const auto& controllers = coordinator_.windowControllers();
    for (auto it = controllers.rbegin(); it != controllers.rend(); ++it) {
        if ((*it)->window() && (*it)->window()->isVisible()) {
            (*it)->showWindow();
            return;
        }
    }
    coordinator_.initialWindowController()->showWindow();
}

void AppDelegate::newWindow() {
    coordinator_.newWindow(coordinator_.keyWindowController());
}

void AppDelegate::showAbout() {
    coordinator_.showAboutWindow();
}

void AppDelegate::checkForUpdates() {
    WindowController* front = coordinator_.keyWindowController();
    coordinator_.updater().checkForUpdates(front ? front->window() : nullptr);
}

void AppDelegate::showPreferences() {
    coordinator_.showPreferencesWindow();
}

void AppDelegate::signOut() {
    coordinator_.signOut();
}

void AppDelegate::quit() {
    QApplication::quit();
}

}  // namespace Tavrin
