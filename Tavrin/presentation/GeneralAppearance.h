#pragma once

#include "Tavrin/presentation/ColorRole.h"
#include "Tavrin/presentation/ObservableValue.h"

namespace Tavrin {

// The colours of an active vote button; roles, so that they follow the light or dark scheme.
class GeneralAppearance {
public:
    ObservableValue<ColorRole> upvoteButtonActiveColor{ColorRole::systemRed};
    ObservableValue<ColorRole> downvoteButtonActiveColor{ColorRole::systemIndigo};
};

}  // namespace Tavrin
