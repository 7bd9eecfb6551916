#pragma once

#include <QList>
#include <QString>
#include <vector>

class QAction;
class QMainWindow;
class QMenuBar;
class QObject;

namespace Tavrin {

class ApplicationCommands;

// What one window adds to the menu bar: its View commands and menus of its own (placed after
// View). Absent View commands are left out; a window without any has no View menu.
struct WindowMenuItems {
    struct Menu {
        QString title;
        QList<QAction*> actions;  // a null entry stands for a separator
    };

    QAction* showToolbar = nullptr;
    QAction* customizeToolbar = nullptr;
    QAction* toggleSidebar = nullptr;
    std::vector<Menu> menus;
};

// The menu bar of a window, with the desktop's conventions: File (New Window Ctrl+N, Close
// Window Ctrl+W, Quit Ctrl+Q), Edit (Undo, Redo, Cut, Copy, Paste, Select All on the focused
// field; Preferences… Ctrl+,), View, the window's own menus, Window (Minimize Ctrl+M, Zoom) and
// Help (About, Check for Updates…). The actions belong to the window; the program-wide ones go
// to `commands`.
void installAppMenu(QMainWindow& window, ApplicationCommands& commands,
                    const WindowMenuItems& items = {});

// A menu entry for an action whose shortcut works only where the focus is (a list's own keys):
// the entry shows the key and triggers the action, and does not take the key window-wide, as
// putting the action itself in the menu bar would.
QAction* menuEntryFor(QAction* focusedAction, QObject* parent);

// The action of a menu bar with that text (ampersands ignored), for tests and for callers that
// need to reach a command; null when there is none.
QAction* findMenuAction(const QMenuBar& menuBar, const QString& menuTitle, const QString& text);

}  // namespace Tavrin
