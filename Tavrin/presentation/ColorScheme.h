#pragma once

class QPalette;

namespace Tavrin {

// Which of a named resource's two values applies.
enum class ColorScheme { light, dark };

// Dark when the palette's window colour is dark.
ColorScheme colorSchemeOf(const QPalette& palette);

}  // namespace Tavrin
