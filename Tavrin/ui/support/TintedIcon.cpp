/*
 * Builds QIcons whose pixels are made at draw time rather than stored. Each `tintedIcon` overload
 * wraps its picture source in an `Artwork` function and gives it to the private engine. On every
 * paint or pixmap request, the engine makes a transparent canvas of the requested pixel size and
 * caps the fitting box by `maxSide_` when one is set. It then asks the artwork for a picture
 * fitted into that box, recolours it with the colour `tintedIconColor` takes from the current
 * application palette and icon mode, and centres it. The engine keeps no drawn image between
 * requests.
 */
#include "Tavrin/ui/support/TintedIcon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <functional>

namespace Tavrin {

namespace {

// Draws the picture to fit within a pixel size, black on transparent.
using Artwork = std::function<QImage(QSize fitWithin)>;

class TintedIconEngine final : public QIconEngine {
public:
    TintedIconEngine(Artwork artwork, QPalette::ColorRole role, qreal maxSide)
        : artwork_(std::move(artwork)), role_(role), maxSide_(maxSide) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1;
        // Pixels come from the device's ratio: for example, a 16x16 rect at ratio 1.5 asks for a
        // 24x24 image, which `drawImage` then maps back onto the 16x16 logical rect.
        const QSize pixels(int(std::lround(rect.width() * ratio)),
                           int(std::lround(rect.height() * ratio)));
        painter->drawImage(QRectF(rect), draw(pixels, ratio, mode));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // QIcon asks in pixels, already multiplied by the display's ratio.
        const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1;
        // `size` is already in device pixels, so the ratio only scales the `maxSide_` cap inside
        // `draw`.
        return QPixmap::fromImage(draw(size, ratio, mode));
    }

    QIconEngine* clone() const override { return new TintedIconEngine(*this); }
    QString key() const override { return QStringLiteral("TintedIconEngine"); }

private:
    QImage draw(QSize pixels, qreal ratio, QIcon::Mode mode) const {
        // `expandedTo` keeps the canvas at least 1x1, so a zero or negative request still yields a
        // valid image to return.
        QImage canvas(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QSize box = canvas.size();
        if (maxSide_ > 0) {
            // The cap is in points, turned into pixels: `maxSide_` 12 at ratio 2 gives 24, so a
            // 32x32 canvas gets its picture in a 24x24 box with 4 pixels spare on each side.
            const int side = std::max(1, int(std::lround(maxSide_ * ratio)));
            box = box.boundedTo(QSize(side, side));
        }
        // The palette is read on every draw, so a palette switch shows without rebuilding the
        // icon.
        const QImage picture = tintedSilhouette(
            artwork_(box), tintedIconColor(QGuiApplication::palette(), role_, mode));
        QPainter painter(&canvas);
        // Whole pixels: a half-pixel offset would blur the strokes.
        painter.drawImage(QPoint((canvas.width() - picture.width()) / 2,
                                 (canvas.height() - picture.height()) / 2),
                          picture);
        return canvas;
    }

    Artwork artwork_;
    QPalette::ColorRole role_;
    // Zero or less means no cap, which is what the image overload passes.
    qreal maxSide_;
};

// Scales `natural` into `box`, keeping the aspect ratio. For example, 20x10 into 16x16 gives 16x8;
// each side is kept at least 1 pixel so a thin picture never rounds to nothing.
QSize fitted(QSizeF natural, QSize box) {
    const QSizeF size = natural.scaled(QSizeF(box), Qt::KeepAspectRatio);
    return QSize(std::max(1, int(std::lround(size.width()))),
                 std::max(1, int(std::lround(size.height()))));
}

}  // namespace

QIcon tintedIcon(const NamedImages& images, const QString& name, QPalette::ColorRole role,
                 qreal maxSide) {
    const QSizeF natural = images.naturalSize(name);
    // `natural` is looked up once here, at icon creation. The lambda holds copies of `images` and
    // `name`, so the icon does not depend on the caller's objects.
    Artwork artwork = [images, name, natural](QSize box) {
        // Drawn in the light scheme at ratio 1: the colours are replaced by the tint anyway, and
        // `box` is already counted in device pixels.
        QImage drawn = images.image(name, QSizeF(fitted(natural, box)), ColorScheme::light, 1);
        // With ratio 1, the image's size counts as device pixels when the engine centres it on the
        // canvas.
        drawn.setDevicePixelRatio(1);
        return drawn;
    };
    return QIcon(new TintedIconEngine(std::move(artwork), role, maxSide));
}

QIcon tintedIcon(const QImage& picture, QPalette::ColorRole role) {
    Artwork artwork = [picture](QSize box) {
        // A picture that fits is used as is, never enlarged (10x10 in a 16x16 box stays 10x10,
        // centred). A larger one is shrunk to the fitted size, for example 40x20 to 16x8;
        // `IgnoreAspectRatio` is harmless here because `fitted` already kept the aspect.
        QImage drawn = picture.width() <= box.width() && picture.height() <= box.height()
                           ? picture
                           : picture.scaled(fitted(picture.size(), box), Qt::IgnoreAspectRatio,
                                            Qt::SmoothTransformation);
        drawn.setDevicePixelRatio(1);
        return drawn;
    };
    return QIcon(new TintedIconEngine(std::move(artwork), role, 0));
}

QColor tintedIconColor(const QPalette& palette, QPalette::ColorRole role, QIcon::Mode mode) {
    switch (mode) {
        case QIcon::Selected:
            // A selected icon ignores `role` and uses the highlighted text colour.
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        case QIcon::Disabled: {
            const QColor disabled = palette.color(QPalette::Disabled, role);
            // When the palette's disabled colour equals its active one, the active colour is used
            // at 35% opacity.
            if (disabled != palette.color(QPalette::Active, role)) return disabled;
            // A palette made without a disabled group: fade the usual colour instead.
            QColor faded = disabled;
            faded.setAlphaF(0.35f);
            return faded;
        }
        case QIcon::Normal:
        case QIcon::Active:
            break;
    }
    return palette.color(QPalette::Active, role);
}

}  // namespace Tavrin
