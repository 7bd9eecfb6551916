#include <QGuiApplication>
#include <QTextStream>

#include "TavrinConfig.h"
#include "demo/DemoService.h"
#include "demo/DemoVideoClip.h"

// The demo world on 127.0.0.1 at the port compiled into Tavrin, until it is stopped.
int main(int argc, char* argv[]) {
    // Pictures are drawn with fonts, which need a GUI application but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("tavrin-demo"));

    Tavrin::Demo::DemoServiceOptions options;
    options.clientId = QString::fromLatin1(TavrinConfig::demoClientId);
    options.videoDirectory = Tavrin::Demo::DemoVideoClip::standardDirectory();
    Tavrin::Demo::DemoService service(std::move(options));
    QTextStream err(stderr);
    if (!service.listen(quint16(TavrinConfig::demoPort))) {
        err << "tavrin-demo: cannot listen on 127.0.0.1:" << TavrinConfig::demoPort
            << " (is another demo running?)\n";
        return 1;
    }
    err << "tavrin-demo: serving the demo world at " << service.baseUrl() << "\n";
    err.flush();
    return app.exec();
}
