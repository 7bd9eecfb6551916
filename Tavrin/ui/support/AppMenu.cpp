#include "Tavrin/ui/support/AppMenu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>

#include "Tavrin/ui/support/ApplicationCommands.h"

namespace Tavrin {

void installAppMenu(QMainWindow& window, ApplicationCommands& commands) {
    QMenu* file = window.menuBar()->addMenu(QMainWindow::tr("&File"));
    QAction* newWindow = file->addAction(QMainWindow::tr("New Window"));
    newWindow->setShortcut(QKeySequence::New);
    QObject::connect(newWindow, &QAction::triggered, &window,
                     [&commands] { commands.newWindow(); });
    QAction* closeWindow = file->addAction(QMainWindow::tr("Close Window"));
    closeWindow->setShortcut(QKeySequence::Close);
    QObject::connect(closeWindow, &QAction::triggered, &window, [&window] { window.close(); });
    file->addSeparator();
    QAction* quit = file->addAction(QMainWindow::tr("Quit Tavrin"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    QObject::connect(quit, &QAction::triggered, &window, [&commands] { commands.quit(); });

    QMenu* help = window.menuBar()->addMenu(QMainWindow::tr("&Help"));
    QAction* about = help->addAction(QMainWindow::tr("About Tavrin"));
    about->setMenuRole(QAction::AboutRole);
    QObject::connect(about, &QAction::triggered, &window, [&commands] { commands.showAbout(); });
    QAction* updates = help->addAction(QMainWindow::tr("Check for Updates…"));
    QObject::connect(updates, &QAction::triggered, &window,
                     [&commands] { commands.checkForUpdates(); });
}

}  // namespace Tavrin
