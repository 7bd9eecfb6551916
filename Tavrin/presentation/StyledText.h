#pragma once

#include "Tavrin/presentation/ColorRole.h"

#include <QString>

#include <optional>
#include <vector>

namespace Tavrin {

enum class FontWeight { regular, medium, semibold, bold };

// How one run of text looks. Sizes are absolute points; the models add the user's adjustment.
struct TextStyle {
    double pointSize = 13;
    FontWeight weight = FontWeight::regular;
    bool italic = false;
    bool strikethrough = false;
    bool monospacedDigits = false;
    QString fontFamily;  // empty: the system font
    ColorRole color = ColorRole::text;
    std::optional<ColorRole> background;
    QString link;  // an address the run opens, empty when none

    bool operator==(const TextStyle&) const = default;
};

// A run is text, or an inline icon (by its resource name) drawn as a silhouette in the run's
// colour, sized to the font's cap height plus descender.
struct StyledRun {
    QString text;
    TextStyle style;
    QString iconName;

    bool isIcon() const { return !iconName.isEmpty(); }
    bool operator==(const StyledRun&) const = default;
};

enum class BlockKind { body, heading, codeBlock, thematicBreak, tableRow };

// How a paragraph sits: its kind, the quote and list nesting it is inside, and its spacings.
struct ParagraphStyle {
    BlockKind kind = BlockKind::body;
    int headingLevel = 0;     // 1-6 for headings
    int quoteDepth = 0;       // block quotes around it, each drawn as a stripe
    int listDepth = 0;        // lists around it
    QString listPrefix;       // "•", "1." ... on the first paragraph of an item
    double spacingAbove = 0;  // points
    double spacingBelow = 0;
    double indent = 0;  // points from the left edge, stripes and prefixes included
    bool tableHeader = false;
    std::vector<double> tableColumnWidths;  // in characters, for table rows

    bool operator==(const ParagraphStyle&) const = default;
};

struct StyledParagraph {
    ParagraphStyle style;
    std::vector<StyledRun> runs;

    bool operator==(const StyledParagraph&) const = default;
};

// Text with its looks, as the models hand it to the widgets: an immutable value, cheap to copy
// into a row snapshot. Widgets turn it into a QTextDocument; nothing here knows of widgets.
class StyledText {
public:
    StyledText() = default;
    // One body paragraph of one run.
    StyledText(QString text, TextStyle style);

    static StyledText icon(QString iconName, TextStyle style);

    // Appends to the last paragraph (starting one when there is none).
    StyledText& append(StyledRun run);
    StyledText& append(const StyledText& other);  // joins other's first paragraph to the last one
    StyledText& appendParagraph(StyledParagraph paragraph);

    const std::vector<StyledParagraph>& paragraphs() const { return paragraphs_; }
    bool isEmpty() const;
    // The text without looks, paragraphs joined by newlines; icons leave nothing.
    QString plainText() const;

    bool operator==(const StyledText&) const = default;

private:
    std::vector<StyledParagraph> paragraphs_;
};

}  // namespace Tavrin
