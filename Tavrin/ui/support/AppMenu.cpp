/*
 * Builds a window's menu bar in a fixed left-to-right order (File, Edit, View, the window's own
 * menus, Window, Help), then copies each top-level menu's actions onto the window itself so their
 * shortcuts fire there. Each connection uses the window as its context, so it ends when the window
 * is destroyed. Program-wide commands reach the ApplicationCommands captured by reference in the
 * lambdas, so that object has to outlive the window. Edit commands are sent by slot name to
 * whatever widget has focus.
 */
#include "Tavrin/ui/support/AppMenu.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include "Tavrin/ui/support/ApplicationCommands.h"

namespace Tavrin {

namespace {

// Translations use the QMainWindow context because these free functions have no class of their
// own.
QString tr(const char* text) {
    return QMainWindow::tr(text);
}

// A null shortcut leaves the action without one, as Zoom is. The text is read as portable key text
// such as "Ctrl+N".
QAction* addAction(QMenu& menu, const QString& text, const char* shortcut = nullptr) {
    QAction* action = menu.addAction(text);
    if (shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    return action;
}

// The edit commands reach whichever field has the keyboard, when it offers them (line edits and
// text views do); elsewhere they do nothing.
void sendToFocusWidget(const char* slot) {
    // Builds a no-argument signature ("selectAll" becomes "selectAll()"). The slot is invoked only
    // when the focused widget's meta-object has a method with exactly that signature; any other
    // widget is left alone.
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    const QByteArray signature = QByteArray(slot) + "()";
    if (focus->metaObject()->indexOfMethod(signature.constData()) < 0) return;
    QMetaObject::invokeMethod(focus, slot);
}

void addFileMenu(QMainWindow& window, ApplicationCommands& commands) {
    QMenu* file = window.menuBar()->addMenu(tr("&File"));
    QObject::connect(addAction(*file, tr("New Window"), "Ctrl+N"), &QAction::triggered, &window,
                     [&commands] { commands.newWindow(); });
    QObject::connect(addAction(*file, tr("Close Window"), "Ctrl+W"), &QAction::triggered, &window,
                     [&window] { window.close(); });
    file->addSeparator();
    QAction* quit = addAction(*file, tr("Quit Tavrin"), "Ctrl+Q");
    quit->setMenuRole(QAction::QuitRole);
    QObject::connect(quit, &QAction::triggered, &window, [&commands] { commands.quit(); });
}

void addEditMenu(QMainWindow& window, ApplicationCommands& commands) {
    QMenu* edit = window.menuBar()->addMenu(tr("&Edit"));
    // Each row pairs a label with its shortcut and slot name, and a row with empty text stands for
    // a separator. The slot pointers point to string literals, so the lambdas may keep them after
    // this array is gone.
    const std::pair<QString, std::pair<const char*, const char*>> rows[] = {
        {tr("Undo"), {"Ctrl+Z", "undo"}},
        {tr("Redo"), {"Ctrl+Shift+Z", "redo"}},
        {{}, {}},
        {tr("Cut"), {"Ctrl+X", "cut"}},
        {tr("Copy"), {"Ctrl+C", "copy"}},
        {tr("Paste"), {"Ctrl+V", "paste"}},
        {{}, {}},
        {tr("Select All"), {"Ctrl+A", "selectAll"}},
    };
    for (const auto& [text, row] : rows) {
        if (text.isEmpty()) {
            edit->addSeparator();
            continue;
        }
        const char* slot = row.second;
        QObject::connect(addAction(*edit, text, row.first), &QAction::triggered, &window,
                         [slot] { sendToFocusWidget(slot); });
    }
    edit->addSeparator();
    QAction* preferences = addAction(*edit, tr("Preferences…"), "Ctrl+,");
    preferences->setMenuRole(QAction::PreferencesRole);
    QObject::connect(preferences, &QAction::triggered, &window,
                     [&commands] { commands.showPreferences(); });
}

void addViewMenu(QMainWindow& window, const WindowMenuItems& items) {
    // The own menus do not count here: a window with only own menus gets no View menu.
    if (!items.showToolbar && !items.customizeToolbar && !items.toggleSidebar) return;
    QMenu* view = window.menuBar()->addMenu(tr("&View"));
    if (items.showToolbar) view->addAction(items.showToolbar);
    if (items.customizeToolbar) view->addAction(items.customizeToolbar);
    // The separator goes before the sidebar toggle even when no toolbar entry precedes it.
    if (items.toggleSidebar) {
        view->addSeparator();
        view->addAction(items.toggleSidebar);
    }
}

void addOwnMenus(QMainWindow& window, const WindowMenuItems& items) {
    // Own menus appear in vector order, and a null action becomes a separator at its place.
    for (const auto& own : items.menus) {
        QMenu* menu = window.menuBar()->addMenu(own.title);
        for (QAction* action : own.actions) {
            if (action)
                menu->addAction(action);
            else
                menu->addSeparator();
        }
    }
}

void addWindowMenu(QMainWindow& window) {
    QMenu* menu = window.menuBar()->addMenu(tr("&Window"));
    QObject::connect(addAction(*menu, tr("Minimize"), "Ctrl+M"), &QAction::triggered, &window,
                     [&window] { window.showMinimized(); });
    QObject::connect(addAction(*menu, tr("Zoom")), &QAction::triggered, &window, [&window] {
        if (window.isMaximized())
            window.showNormal();
        else
            window.showMaximized();
    });
}

void addHelpMenu(QMainWindow& window, ApplicationCommands& commands) {
    QMenu* help = window.menuBar()->addMenu(tr("&Help"));
    QAction* about = help->addAction(tr("About Tavrin"));
    about->setMenuRole(QAction::AboutRole);
    QObject::connect(about, &QAction::triggered, &window, [&commands] { commands.showAbout(); });
    QObject::connect(help->addAction(tr("Check for Updates…")), &QAction::triggered, &window,
                     [&commands] { commands.checkForUpdates(); });
}

}  // namespace

void installAppMenu(QMainWindow& window, ApplicationCommands& commands,
                    const WindowMenuItems& items) {
    addFileMenu(window, commands);
    addEditMenu(window, commands);
    addViewMenu(window, items);
    addOwnMenus(window, items);
    addWindowMenu(window);
    addHelpMenu(window, commands);
    // The shortcuts work in the window even where the desktop shows the menu bar outside it.
    for (QAction* menuAction : window.menuBar()->actions()) {
        // Only each top-level menu's direct actions are added; submenus are not descended into.
        if (QMenu* menu = menuAction->menu()) window.addActions(menu->actions());
    }
}

QAction* menuEntryFor(QAction* focusedAction, QObject* parent) {
    // Text after a tab shows in the menu's shortcut column while the entry has no shortcut of its
    // own, so the key stays with the focused widget. For example, "Open" with Return becomes
    // "Open\tReturn".
    const QString key = focusedAction->shortcut().toString(QKeySequence::NativeText);
    auto* entry = new QAction(focusedAction->text() + QLatin1Char('\t') + key, parent);
    entry->setEnabled(focusedAction->isEnabled());
    QObject::connect(entry, &QAction::triggered, focusedAction, &QAction::trigger);
    // The entry follows the action's enabled state each time the action reports a change.
    QObject::connect(focusedAction, &QAction::changed, entry,
                     [entry, focusedAction] { entry->setEnabled(focusedAction->isEnabled()); });
    return entry;
}

QAction* findMenuAction(const QMenuBar& menuBar, const QString& menuTitle, const QString& text) {
    for (QAction* menuAction : menuBar.actions()) {
        // Titles are compared with ampersands removed from a copy, so "&File" matches "File". Only
        // the direct actions of top-level menus are searched, and the first match wins.
        if (QString(menuAction->text()).remove('&') != menuTitle || !menuAction->menu()) continue;
        for (QAction* action : menuAction->menu()->actions())
            if (QString(action->text()).remove('&') == text) return action;
    }
    return nullptr;
}

}  // namespace Tavrin
