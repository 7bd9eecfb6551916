#pragma once

#include "Tavrin/presentation/ColorRole.h"
#include "Tavrin/presentation/ColorScheme.h"

#include <QImage>
#include <QString>

#include <optional>

namespace Tavrin {

class NamedImages;
class NamedColors;

// A picture the models hand to the views: one that was loaded, or one of the application's
// named pictures, possibly as a one-colour silhouette. Named ones stay names until the view
// draws them, so they follow its light or dark scheme.
class PresentedImage {
public:
    static PresentedImage loaded(QImage image) { return PresentedImage(std::move(image), {}, {}); }
    static PresentedImage named(QString name, std::optional<ColorRole> silhouette = std::nullopt) {
        return PresentedImage({}, std::move(name), silhouette);
    }

    bool isNamed() const { return !name_.isEmpty(); }
    const QImage& loadedImage() const { return loaded_; }
    const QString& name() const { return name_; }
    const std::optional<ColorRole>& silhouette() const { return silhouette_; }

    QImage draw(const NamedImages& images, const NamedColors& colors, ColorScheme scheme,
                qreal devicePixelRatio = 1) const;

    bool operator==(const PresentedImage&) const = default;

private:
    PresentedImage(QImage loaded, QString name, std::optional<ColorRole> silhouette)
        : loaded_(std::move(loaded)), name_(std::move(name)), silhouette_(silhouette) {}

    QImage loaded_;
    QString name_;
    std::optional<ColorRole> silhouette_;
};

}  // namespace Tavrin
