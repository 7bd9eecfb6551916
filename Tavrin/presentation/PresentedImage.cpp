/*
 * Turns a presented picture into pixels at draw time. A loaded image comes back unchanged. A named
 * one is drawn for the scheme, tinted with the role's colour when it is a silhouette.
 */
#include "Tavrin/presentation/PresentedImage.h"

#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/presentation/NamedImages.h"

namespace Tavrin {

QImage PresentedImage::draw(const NamedImages& images, const NamedColors& colors,
                            ColorScheme scheme, qreal devicePixelRatio) const {
    if (!isNamed()) return loaded_;
    if (silhouette_)
        return images.silhouette(name_, colors.color(*silhouette_, scheme), devicePixelRatio);
    return images.image(name_, scheme, devicePixelRatio);
}

}  // namespace Tavrin
