#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>

namespace Tavrin {

class ApplicationCommands;

// The icon in the desktop's tray, with New Window and Quit: the way back to a program whose
// last window was closed. Made only where the desktop has a tray.
class ApplicationTray {
public:
    static std::unique_ptr<ApplicationTray> makeIfAvailable(ApplicationCommands& commands);
    explicit ApplicationTray(ApplicationCommands& commands);

private:
    QMenu menu_;
    QSystemTrayIcon icon_;
};

}  // namespace Tavrin
