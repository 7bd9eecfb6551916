/*
 * Picks dark or light from the window colour's lightness: below 0.5 is dark, so 0.3 gives dark and
 * exactly 0.5 gives light.
 */
#include "Tavrin/presentation/ColorScheme.h"

#include <QPalette>

namespace Tavrin {

ColorScheme colorSchemeOf(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? ColorScheme::dark
                                                              : ColorScheme::light;
}

}  // namespace Tavrin
