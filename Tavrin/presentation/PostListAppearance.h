#pragma once

#include "Tavrin/presentation/ObservableValue.h"

#include <optional>

namespace Tavrin {

// What the user tunes for the post list.
class PostListAppearance {
public:
    // The preview image height in points.
    enum class ImageSize { small = 40, medium = 70, large = 140 };

    // Exactly 40, 70 and 140 read; anything else is none.
    static std::optional<ImageSize> imageSize(int rawValue);
    static int rawValue(ImageSize size) { return int(size); }
    // The preview-size slider's positions: 0 small, 1 medium, any other large.
    static ImageSize imageSizeAtSliderPosition(int position);

    ObservableValue<ImageSize> previewImageSize{ImageSize::medium};
    ObservableValue<double> textSizeAdjustment{0};  // points
    ObservableValue<bool> displayVotingButtons{true};
};

}  // namespace Tavrin
