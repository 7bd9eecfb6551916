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
    QString link;       // an address the run opens, empty when none
    QString linkTitle;  // shown when the pointer rests on the link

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

enum class BlockKind { body, heading, codeBlock, thematicBreak, table };

// Where a column's cells sit, as the table's delimiter row says (none: left).
enum class TableAlignment { left, center, right };

struct StyledTableCell {
    std::vector<StyledRun> runs;

    bool operator==(const StyledTableCell&) const = default;
};

struct StyledTableRow {
    bool header = false;
    std::vector<StyledTableCell> cells;  // one per column; a row the parser left short, fewer

    bool operator==(const StyledTableRow&) const = default;
};

// A table whose columns the widgets size from their cells' measured widths, not from counts of
// characters: a wide letter is wider than the average.
struct StyledTable {
    std::vector<TableAlignment> alignments;  // one per column
    std::vector<StyledTableRow> rows;        // header rows first
    ColorRole ruleColor = ColorRole::tertiaryLabel;
    double ruleThickness = 0;
    double cellPaddingHorizontal = 0;  // points between a cell's text and its rules
    double cellPaddingVertical = 0;
    std::optional<ColorRole> headerBackground;

    int columns() const { return int(alignments.size()); }
    bool operator==(const StyledTable&) const = default;
};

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

    // Drawn by the widgets around the text: the list prefix in its own style with a gap after
    // it, the box behind code blocks, one stripe per quote level, the rule of a break.
    TextStyle listPrefixStyle;
    double listPrefixSpacing = 0;
    std::optional<ColorRole> background;
    double backgroundInset = 0;
    ColorRole stripeColor = ColorRole::secondaryLabel;
    double stripeThickness = 0;
    double stripeSpacing = 0;
    ColorRole ruleColor = ColorRole::tertiaryLabel;
    double ruleThickness = 0;

    bool operator==(const ParagraphStyle&) const = default;
};

struct StyledParagraph {
    ParagraphStyle style;
    std::vector<StyledRun> runs;
    std::optional<StyledTable> table;  // a table paragraph's cells; it has no runs of its own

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

    // Appends to the last paragraph (starting one when there is none, or it is a table).
    StyledText& append(StyledRun run);
    StyledText& append(const StyledText& other);  // joins other's first paragraph to the last one
    StyledText& appendParagraph(StyledParagraph paragraph);

    const std::vector<StyledParagraph>& paragraphs() const { return paragraphs_; }
    bool isEmpty() const;
    // The text without looks, paragraphs joined by newlines, a table's rows by newlines and its
    // cells by tabs; icons leave nothing.
    QString plainText() const;

    bool operator==(const StyledText&) const = default;

private:
    std::vector<StyledParagraph> paragraphs_;
};

}  // namespace Tavrin
