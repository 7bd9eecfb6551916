#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace TestSupport {

// A dark desktop palette. Text and button text differ, so that a picture tinted in the wrong
// role shows; so do text and highlighted text.
inline QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2e));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x20));
    palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x29));
    palette.setColor(QPalette::Text, QColor(0xdd, 0xdd, 0xe0));
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
    palette.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Highlight, QColor(0x30, 0x60, 0xc0));
    palette.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xf0));
    palette.setColor(QPalette::PlaceholderText, QColor(0x99, 0x99, 0x9e));
    return palette;
}

// Where pictures for a person to look at go; empty when TAVRIN_SHOTS_DIR is not set.
inline QString screenshotFolder() {
    return qEnvironmentVariable("TAVRIN_SHOTS_DIR");
}

// Saves the picture as <name>.png in the screenshot folder, when there is one; false when the
// file could not be written.
inline bool saveScreenshot(const QImage& image, const QString& name) {
    const QString folder = screenshotFolder();
    if (folder.isEmpty()) return true;
    QDir().mkpath(folder);
    return image.save(QDir(folder).filePath(name + ".png"));
}

// The widget as drawn, saved as well when there is a screenshot folder.
inline QImage saveScreenshot(QWidget& widget, const QString& name) {
    QImage image = widget.grab().toImage();
    saveScreenshot(image, name);
    return image;
}

// Puts the application's palette back however a test ends.
struct PaletteGuard {
    QPalette original = QApplication::palette();
    ~PaletteGuard() { QApplication::setPalette(original); }
};

// Runs body(scheme, palette) in the application's own palette as "light", then in the dark one
// as "dark", and restores the original. A fatal failure in the light run skips the dark one.
template <typename Body>
void inLightAndDark(Body body) {
    const PaletteGuard guard;
    body(QStringLiteral("light"), guard.original);
    if (::testing::Test::HasFatalFailure()) return;
    const QPalette dark = darkPalette();
    QApplication::setPalette(dark);
    body(QStringLiteral("dark"), dark);
}

}  // namespace TestSupport
