#pragma once

#include "Tavrin/presentation/ColorRole.h"
#include "Tavrin/presentation/StyledText.h"
#include "Tavrin/presentation/SystemFonts.h"

#include <array>
#include <optional>

namespace Tavrin {

// The fonts, colours and spacings a Markdown body is rendered with, for one text size
// adjustment. A plain value: building and using it needs no font database.
struct MarkdownStylingConfiguration {
    // Fonts and colours. Links keep the style around them with the link colour.
    std::array<TextStyle, 6> headings;  // levels 1 to 6
    TextStyle body;
    TextStyle code;
    ColorRole linkColor = ColorRole::link;
    ColorRole blockQuoteTextColor = ColorRole::secondaryLabel;
    TextStyle listItemPrefix;  // keeps the base size whatever the adjustment

    // Blocks.
    int listItemPrefixWidestDigits = 2;
    double listItemPrefixSpacing = 8;
    double listItemSpacingAbove = 4;
    double listItemSpacingBelow = 8;
    ColorRole blockQuoteStripeColor = ColorRole::secondaryLabel;
    double blockQuoteStripeThickness = 2;
    double blockQuoteStripeSpacing = 8;
    ColorRole thematicBreakColor = ColorRole::tertiaryLabel;
    double thematicBreakThickness = 1;
    double thematicBreakIndentation = 0;
    ColorRole codeBlockBackground = ColorRole::codeBackground;
    double codeBlockInset = 8;
    ColorRole tableRuleColor = ColorRole::tertiaryLabel;
    double tableRuleThickness = 1;
    double tableCellPaddingHorizontal = 6;
    double tableCellPaddingVertical = 3;
    std::optional<ColorRole> tableHeaderBackground;

    // The renderer's own spacings: the gap between blocks, and above and below headings and
    // code blocks. Body paragraphs have no spacing or indentation of their own.
    double blockSpacing = 0;
    double headingSpacingAbove = 0;
    double headingSpacingBelow = 0;
    double codeBlockSpacing = 0;

    bool operator==(const MarkdownStylingConfiguration&) const = default;
};

// The configuration for a text size adjustment in points.
MarkdownStylingConfiguration markdownStylingConfiguration(const SystemFonts& fonts,
                                                          double adjustment);

}  // namespace Tavrin
