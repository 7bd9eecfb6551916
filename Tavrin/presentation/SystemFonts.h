#pragma once

#include <QString>

namespace Tavrin {

// The font facts the text styles are built from, read once on the GUI thread so that styling
// and Markdown rendering can then run on any thread.
struct SystemFonts {
    static constexpr double fallbackPointSize = 13;

    double basePointSize = fallbackPointSize;  // the application font's size
    QString codeFontFamily;                    // empty: the system font

    // The application font's point size (the fallback without a GUI application or when the
    // font is sized in pixels) and "menlo" for code when the font database has it.
    static SystemFonts fromApplication();

    bool operator==(const SystemFonts&) const = default;
};

}  // namespace Tavrin
