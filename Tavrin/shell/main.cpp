#include <QApplication>
#include <cstdio>

#include <malloc.h>

#include "Tavrin/shell/AppDelegate.h"
#include "Tavrin/shell/SingleInstance.h"
#include "TavrinConfig.h"

int main(int argc, char* argv[]) {
    // Pictures, video frames and responses are large blocks freed in turn. glibc raises its
    // mapping threshold after each large free, so that the next such blocks land in the heap,
    // which then keeps them when freed; one arena per thread multiplies that. Large blocks go
    // back to the system when freed, and two arenas serve all threads.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_ARENA_MAX, 2);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrin"));
    QApplication::setOrganizationDomain(QString::fromUtf8(TavrinConfig::bundleId));
    QApplication::setDesktopFileName(QStringLiteral("tavrin"));

    // The one argument is the address a browser hands over (tavrin://auth/callback?...).
    const QStringList arguments = QApplication::arguments().mid(1);
    const QString message = arguments.isEmpty()
                                ? QString::fromLatin1(Tavrin::SingleInstance::openWindowMessage)
                                : arguments.first();

    Tavrin::SingleInstance instance(Tavrin::SingleInstance::defaultServerPath());
    switch (instance.start(message)) {
        case Tavrin::SingleInstance::Role::forwarded:
            return 0;
        case Tavrin::SingleInstance::Role::failed:
            std::fprintf(stderr, "Tavrin: %s\n", qPrintable(instance.error()));
            return 1;
        case Tavrin::SingleInstance::Role::primary:
            break;
    }

    Tavrin::AppDelegate delegate(Tavrin::DependencyContainer::standard());
    instance.onMessage = [&delegate](const QString& text) { delegate.handleMessage(text); };
    delegate.applicationDidFinishLaunching();
    if (!arguments.isEmpty()) delegate.handleMessage(message);
    return app.exec();
}
