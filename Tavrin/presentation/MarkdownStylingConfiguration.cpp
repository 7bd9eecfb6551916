/*
 * Builds the styling for one text size adjustment from the system fonts: every text style except
 * the list prefix grows by the adjustment, and the gaps between blocks scale with the resulting
 * body size.
 */
#include "Tavrin/presentation/MarkdownStylingConfiguration.h"

namespace Tavrin {
namespace {

TextStyle regular(double pointSize, ColorRole color) {
    TextStyle style;
    style.pointSize = pointSize;
    style.color = color;
    return style;
}

}  // namespace

MarkdownStylingConfiguration markdownStylingConfiguration(const SystemFonts& fonts,
                                                          double adjustment) {
    const double base = fonts.basePointSize;
    MarkdownStylingConfiguration configuration;
    // With a 13-point base and an adjustment of 2, level 1 is 26 points, level 2 is 22, levels 3
    // to 6 are 18, and body and code are 15.
    configuration.headings[0] = regular(base + 11 + adjustment, ColorRole::controlText);
    configuration.headings[1] = regular(base + 7 + adjustment, ColorRole::controlText);
    for (int level = 3; level <= 6; ++level)
        configuration.headings[level - 1] = regular(base + 3 + adjustment, ColorRole::controlText);
    configuration.body = regular(base + adjustment, ColorRole::controlText);
    configuration.code = regular(base + adjustment, ColorRole::controlText);
    configuration.code.fontFamily = fonts.codeFontFamily;
    configuration.listItemPrefix = regular(base, ColorRole::secondaryLabel);
    configuration.listItemPrefix.monospacedDigits = true;

    // A 15-point body gives a block gap of 7.5, 11.25 above headings and 3.75 below.
    const double body = configuration.body.pointSize;
    configuration.blockSpacing = body * 0.5;
    configuration.headingSpacingAbove = body * 0.75;
    configuration.headingSpacingBelow = body * 0.25;
    // Code blocks are spaced by their inset, 8 by default, whatever the text size.
    configuration.codeBlockSpacing = configuration.codeBlockInset;
    return configuration;
}

}  // namespace Tavrin
