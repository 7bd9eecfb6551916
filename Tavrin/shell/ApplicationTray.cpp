/*
 * Builds the tray icon and its menu, with each action calling into the program-wide commands
 * object, which the tray holds by reference. makeIfAvailable returns null where the desktop has no
 * tray, so callers must check the pointer before using it.
 */
#include "Tavrin/shell/ApplicationTray.h"

#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/ui/support/ApplicationCommands.h"

namespace Tavrin {

std::unique_ptr<ApplicationTray> ApplicationTray::makeIfAvailable(ApplicationCommands& commands) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return nullptr;
    return std::make_unique<ApplicationTray>(commands);
}

ApplicationTray::ApplicationTray(ApplicationCommands& commands) {
    // Each connection uses menu_ as its context, so the lambdas are dropped together with the
    // tray. The commands object must outlive the tray.
    QObject::connect(menu_.addAction(QMenu::tr("New Window")), &QAction::triggered, &menu_,
                     [&commands] { commands.newWindow(); });
    QObject::connect(menu_.addAction(QMenu::tr("Preferences…")), &QAction::triggered, &menu_,
                     [&commands] { commands.showPreferences(); });
    menu_.addSeparator();
    QObject::connect(menu_.addAction(QMenu::tr("Quit Tavrin")), &QAction::triggered, &menu_,
                     [&commands] { commands.quit(); });
    icon_.setIcon(QIcon(QPixmap::fromImage(
        NamedImages::fromResources().image(QStringLiteral("app-icon"), QSizeF(64, 64)))));
    icon_.setToolTip(QStringLiteral("Tavrin"));
    icon_.setContextMenu(&menu_);
    // Only a plain click (Trigger) opens a window. Other activation reasons, such as a double
    // click, do nothing here.
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &menu_,
                     [&commands](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger) commands.newWindow();
                     });
    icon_.show();
}

}  // namespace Tavrin
