// The anchor of the start-up figure: the smallest Qt Widgets program that shows a window.
#include <QApplication>
#include <QLabel>

#include "FirstWindowShown.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    FirstWindowShown firstWindow;
    QLabel label(QStringLiteral("Hello, world"));
    label.resize(700, 500);
    label.show();
    return app.exec();
}
