#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "Basalt/stream/Cancellable.h"
#include "Tavrin/shell/AppCoordinator.h"
#include "Tavrin/ui/support/ApplicationCommands.h"

namespace Tavrin {

class ApplicationTray;

// The program's answers to the desktop: launching, the callback addresses the browser hands
// over, a second start, and the program-wide commands of the menus and the tray.
class AppDelegate final : public ApplicationCommands {
public:
    explicit AppDelegate(DependencyContainer dependencies,
                         BrowserOpener openBrowser = systemBrowserOpener());
    ~AppDelegate() override;

    AppCoordinator& coordinator() { return coordinator_; }

    // Reads the credential (off the GUI thread), then shows the first window in front; the
    // messages that arrived meanwhile are handled after it.
    void applicationDidFinishLaunching();
    bool hasFinishedLaunching() const { return launched_; }
    // A message of a later start (SingleInstance): a callback address, or a wish for a window.
    void handleMessage(const QString& message);

    void newWindow() override;
    void showAbout() override;
    void checkForUpdates() override;
    void showPreferences() override;
    void signOut() override;
    void quit() override;

private:
    void showInitialWindow();
    void reopen();

    AppCoordinator coordinator_;
    Basalt::DisposeBag disposables_;
    std::unique_ptr<ApplicationTray> tray_;
    bool launched_ = false;
    QStringList pendingMessages_;
};

}  // namespace Tavrin
