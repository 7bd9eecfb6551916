/*
 * Draws named SVG pictures into cached images. Each NamedImages holds a shared Store: read caches
 * each file's raw bytes by file name, naturalSize caches the light artwork's default size by
 * picture name, and image caches drawn QImages by a key of name, scheme, pixel size and ratio. One
 * mutex guards all three caches but is released while an SVG is parsed and drawn, so two threads
 * may draw the same key at once; QHash::insert then keeps the later copy. silhouette and
 * tintedSilhouette turn a drawn picture into a one-colour shape.
 */
#include "Tavrin/presentation/NamedImages.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <mutex>

namespace Tavrin {

namespace {

// The dark variant of "arrow" is "arrow.dark.svg" and the light one "arrow.svg".
QString fileName(const QString& name, ColorScheme scheme) {
    return scheme == ColorScheme::dark ? name + QStringLiteral(".dark.svg")
                                       : name + QStringLiteral(".svg");
}

}  // namespace

struct NamedImages::Store {
    QString folder;
    std::mutex mutex;
    QHash<QString, QByteArray> svgs;  // by file name, read on first use
    QHash<QString, QImage> drawn;     // by file name, pixel size and ratio
    // By name: every laid-out text with an icon asks, and parsing the SVG each time adds up.
    QHash<QString, QSizeF> naturalSizes;

    // The SVG of a picture in the scheme, falling back to its light artwork; empty when absent.
    QByteArray svg(const QString& name, ColorScheme scheme) {
        // An absent dark file reads as empty bytes, which is what sends the lookup on to the light
        // artwork.
        if (scheme == ColorScheme::dark) {
            QByteArray dark = read(fileName(name, ColorScheme::dark));
            if (!dark.isEmpty()) return dark;
        }
        return read(fileName(name, ColorScheme::light));
    }

    // Misses are cached too: a failed open stores an empty array, so later lookups of that file
    // never touch the file system. svg calls this twice, and each call locks on its own; the mutex
    // is not recursive, so this must never run while the lock is held.
    QByteArray read(const QString& file) {
        std::lock_guard lock(mutex);
        auto it = svgs.constFind(file);
        if (it != svgs.constEnd()) return *it;
        QFile source(QDir(folder).filePath(file));
        QByteArray bytes = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
        svgs.insert(file, bytes);
        return bytes;
    }

    // qFatal ends the program, so callers of required never see empty bytes.
    QByteArray required(const QString& name, ColorScheme scheme) {
        QByteArray bytes = svg(name, scheme);
        if (bytes.isEmpty())
            qFatal("No picture named \"%s\" among the program's images (%s)", qPrintable(name),
                   qPrintable(folder));
        return bytes;
    }
};

NamedImages NamedImages::fromResources() {
    return NamedImages(QStringLiteral(":/tavrin/images"));
}

NamedImages::NamedImages(const QString& folder) : store_(std::make_shared<Store>()) {
    store_->folder = folder;
}

// Only the light artwork is checked: a picture with nothing but a ".dark.svg" file counts as
// absent.
bool NamedImages::contains(const QString& name) const {
    return !store_->svg(name, ColorScheme::light).isEmpty();
}

// The lock covers only the cache lookup; it must be released before required runs, because read
// takes the same non-recursive mutex.
QSizeF NamedImages::naturalSize(const QString& name) const {
    {
        std::lock_guard lock(store_->mutex);
        auto it = store_->naturalSizes.constFind(name);
        if (it != store_->naturalSizes.constEnd()) return *it;
    }
    // The natural size always comes from the light artwork, even when the dark one is drawn.
    QSvgRenderer renderer(store_->required(name, ColorScheme::light));
    if (!renderer.isValid()) qFatal("The picture \"%s\" is not a readable SVG", qPrintable(name));
    const QSizeF size = renderer.defaultSize();
    std::lock_guard lock(store_->mutex);
    store_->naturalSizes.insert(name, size);
    return size;
}

QImage NamedImages::image(const QString& name, ColorScheme scheme, qreal devicePixelRatio) const {
    return image(name, naturalSize(name), scheme, devicePixelRatio);
}

QImage NamedImages::image(const QString& name, QSizeF size, ColorScheme scheme,
                          qreal devicePixelRatio) const {
    // Points times ratio, rounded: 16.4 x 10 points at ratio 1.5 gives 24.6 and 15, so 25 x 15
    // pixels. Each side is at least 1 pixel, so a zero or tiny size still gives a non-null image.
    QSize pixels(std::max(1, int(std::lround(size.width() * devicePixelRatio))),
                 std::max(1, int(std::lround(size.height() * devicePixelRatio))));
    // The ratio is part of the key because two ratios can round to the same pixel count, yet each
    // image carries its own device pixel ratio.
    QString key = QStringLiteral("%1|%2|%3x%4|%5")
                      .arg(name)
                      .arg(int(scheme))
                      .arg(pixels.width())
                      .arg(pixels.height())
                      .arg(devicePixelRatio);
    {
        std::lock_guard lock(store_->mutex);
        auto it = store_->drawn.constFind(key);
        if (it != store_->drawn.constEnd()) return *it;
    }
    QSvgRenderer renderer(store_->required(name, scheme));
    if (!renderer.isValid()) qFatal("The picture \"%s\" is not a readable SVG", qPrintable(name));
    QImage drawn(pixels, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        // The painter lives in its own scope so it finishes drawing before the image is tagged and
        // cached.
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    // With the ratio set, the image reports its size in points (pixels divided by the ratio).
    drawn.setDevicePixelRatio(devicePixelRatio);
    std::lock_guard lock(store_->mutex);
    store_->drawn.insert(key, drawn);
    return drawn;
}

QImage NamedImages::silhouette(const QString& name, const QColor& color,
                               qreal devicePixelRatio) const {
    // Only alpha survives the tint, so the light artwork serves every scheme.
    return tintedSilhouette(image(name, ColorScheme::light, devicePixelRatio), color);
}

QImage tintedSilhouette(const QImage& image, const QColor& color) {
    QImage tinted(image.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.setDevicePixelRatio(image.devicePixelRatio());
    tinted.fill(Qt::transparent);
    // A null source gives a null result; painting on a null image is skipped.
    if (tinted.isNull()) return tinted;
    QPainter painter(&tinted);
    painter.drawImage(0, 0, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // SourceIn keeps each pixel's alpha and replaces its colour: a pixel at half alpha becomes the
    // colour at half opacity, and a transparent one stays transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), color);
    return tinted;
}

}  // namespace Tavrin
