#pragma once

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QUrl>
#include <QWidget>
#include <vector>

#include "Tavrin/sync/ImageServiceType.h"

namespace MediaTesting {

// An image service whose loads the test finishes, in any order.
class ControlledImageService final : public Tavrin::ImageServiceType {
public:
    struct Load {
        QUrl url;
        Tavrin::ImageSingle::Emitter emitter;
    };

    Tavrin::ImageSingle loadImage(const QUrl& url) override {
        ++calls;
        return Tavrin::ImageSingle([this, url](Tavrin::ImageSingle::Emitter out) {
            started.push_back({url, out});
        });
    }

    int calls = 0;
    std::vector<Load> started;
};

inline QImage filledImage(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

inline QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2e));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x20));
    palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
    palette.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    return palette;
}

// Runs the body once in the light palette and once in the dark one, naming each.
template <typename Body>
void inLightAndDark(Body body) {
    const QPalette original = QApplication::palette();
    body(QStringLiteral("light"));
    QApplication::setPalette(darkPalette());
    body(QStringLiteral("dark"));
    QApplication::setPalette(original);
}

// Saves the widget as drawn where TAVRIN_SHOTS_DIR says, when it is set.
inline void shootIfAsked(QWidget& widget, const QString& name) {
    const QString folder = qEnvironmentVariable("TAVRIN_SHOTS_DIR");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    widget.grab().toImage().save(QDir(folder).filePath(name + ".png"));
}

}  // namespace MediaTesting
