/*
 * Maps stored raw values and slider positions to preview image sizes; a raw value reads only on an
 * exact match, so 70 gives medium and 71 gives none.
 */
#include "Tavrin/presentation/PostListAppearance.h"

namespace Tavrin {

std::optional<PostListAppearance::ImageSize> PostListAppearance::imageSize(int rawValue) {
    for (ImageSize size : {ImageSize::small, ImageSize::medium, ImageSize::large})
        if (int(size) == rawValue) return size;
    return std::nullopt;
}

PostListAppearance::ImageSize PostListAppearance::imageSizeAtSliderPosition(int position) {
    switch (position) {
        case 0:
            return ImageSize::small;
        case 1:
            return ImageSize::medium;
        default:
            return ImageSize::large;
    }
}

}  // namespace Tavrin
