#pragma once

#include "Tavrin/presentation/ColorScheme.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

namespace Tavrin {

// The application's pictures by name ("arrow-up", "placeholder"...), drawn from SVG. A picture
// may have a dark variant ("<name>.dark.svg") used in the dark scheme. A cheap value to pass
// around; copies share one cache, and drawing is safe from any thread.
class NamedImages {
public:
    // The pictures compiled into the program.
    static NamedImages fromResources();
    // The SVG files of a folder (a resource path or a directory on disk).
    explicit NamedImages(const QString& folder);

    bool contains(const QString& name) const;
    // The size the artwork is drawn for, in points. The lookups below stop the program with a
    // message naming the picture when there is none of that name.
    QSizeF naturalSize(const QString& name) const;
    // At its natural size (times the pixel ratio) or at a given size in points.
    QImage image(const QString& name, ColorScheme scheme = ColorScheme::light,
                 qreal devicePixelRatio = 1) const;
    QImage image(const QString& name, QSizeF size, ColorScheme scheme = ColorScheme::light,
                 qreal devicePixelRatio = 1) const;
    // The picture's shape filled with one colour, at its natural size.
    QImage silhouette(const QString& name, const QColor& color, qreal devicePixelRatio = 1) const;

private:
    struct Store;
    std::shared_ptr<Store> store_;
};

// A copy of the image at the same size (and pixel ratio) whose every pixel keeps its alpha and
// takes the colour: the one-colour silhouette used for icons and vote buttons.
QImage tintedSilhouette(const QImage& image, const QColor& color);

}  // namespace Tavrin
