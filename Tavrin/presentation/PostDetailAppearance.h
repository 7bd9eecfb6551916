#pragma once

#include "Tavrin/presentation/ObservableValue.h"

namespace Tavrin {

// What the user tunes for the post detail: the text size of the post and its comments.
class PostDetailAppearance {
public:
    ObservableValue<double> textSizeAdjustment{0};  // points
};

}  // namespace Tavrin
