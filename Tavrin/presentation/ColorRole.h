#pragma once

namespace Tavrin {

// Colours the presentation asks for by role; the named-colour table gives each a light and a
// dark value, chosen from the active palette when a widget paints.
enum class ColorRole {
    text,            // default text
    controlText,     // body, headings, code
    secondaryLabel,  // subtitles, quote text and stripe, list prefixes
    tertiaryLabel,   // thematic breaks
    link,            // links and "more" rows
    codeBackground,  // the box behind code
    white,           // silhouettes drawn over pictures
    systemRed,
    systemIndigo,
    systemGray,
    systemBrown,
    systemTeal,
    systemPurple,
    systemOrange,
    systemGreen,
    systemYellow,
    systemBlue,
    systemPink,
};

}  // namespace Tavrin
