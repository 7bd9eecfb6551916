// A process that claims to be the one instance at a given socket: the primary prints each
// message it receives; a later one forwards its message and says so.
// Usage: single_instance_probe <socket path> [message]
#include <QCoreApplication>
#include <cstdio>

#include "Tavrin/shell/SingleInstance.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) return 2;
    const QString message =
        arguments.size() > 2 ? arguments.at(2) : QString(Tavrin::SingleInstance::openWindowMessage);
    Tavrin::SingleInstance instance(arguments.at(1));
    switch (instance.start(message)) {
        case Tavrin::SingleInstance::Role::forwarded:
            std::printf("forwarded\n");
            return 0;
        case Tavrin::SingleInstance::Role::failed:
            std::printf("failed: %s\n", qPrintable(instance.error()));
            return 1;
        case Tavrin::SingleInstance::Role::primary:
            break;
    }
    instance.onMessage = [](const QString& text) {
        std::printf("received %s\n", qPrintable(text));
        std::fflush(stdout);
        if (text == QLatin1String("quit")) QCoreApplication::exit(0);
    };
    std::printf("primary\n");
    std::fflush(stdout);
    return app.exec();
}
