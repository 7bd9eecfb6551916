// The program's own start, as its entry point makes it, ended at its first window on screen.
#include <QApplication>
#include <cstdio>

#include "FirstWindowShown.h"
#include "Tavrin/shell/AppDelegate.h"
#include "Tavrin/shell/SingleInstance.h"
#include "TavrinConfig.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrin"));
    QApplication::setOrganizationDomain(QString::fromUtf8(TavrinConfig::bundleId));
    QApplication::setDesktopFileName(QStringLiteral("tavrin"));
    // Made before any window exists, so its filter sees the first window's expose event.
    FirstWindowShown firstWindow;

    Tavrin::SingleInstance instance(Tavrin::SingleInstance::defaultServerPath());
    // Only the primary instance goes on. Any other role ends the process with status 1 before a
    // window shows, so no figure comes from a second instance.
    if (instance.start(QString::fromLatin1(Tavrin::SingleInstance::openWindowMessage)) !=
        Tavrin::SingleInstance::Role::primary) {
        std::fprintf(stderr, "tavrin_first_window: another instance runs\n");
        return 1;
    }
    Tavrin::AppDelegate delegate(Tavrin::DependencyContainer::standard());
    // Launching makes the first window, and the filter ends the process once that window is drawn.
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
