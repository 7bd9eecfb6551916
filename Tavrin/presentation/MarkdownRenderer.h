#pragma once

#include "Basalt/Result.h"
#include "Tavrin/presentation/MarkdownStylingConfiguration.h"
#include "Tavrin/presentation/StyledText.h"

#include <QString>

namespace Tavrin {

struct MarkdownError {
    QString message;
};

// Markdown (CommonMark with tables and strikethrough) laid out as styled text. Raw HTML is
// shown as the text it is, never interpreted. Needs no GUI: safe to run on any thread.
//
// What the widgets get: headings, body, quote, code-block, table and thematic-break
// paragraphs; quote levels with their stripes; list items with a prefix ("•", "◦", "▪" by
// depth, or "3.") on their first paragraph; tables as rows of cells with each column's
// alignment, the header row bold; hard line breaks and code lines as U+2028 inside one
// paragraph; images as their alternative text linking to the picture.
class MarkdownRenderer {
public:
    // Quotes and lists nested deeper than this are refused rather than drawn as a wall of
    // stripes and indentation.
    static constexpr int maximumNesting = 32;
    // A post may hold a table of twenty thousand cells: laying out that many would hold the GUI
    // thread for seconds. Such a text is shown as it was written.
    static constexpr int maximumTableCells = 2000;

    explicit MarkdownRenderer(MarkdownStylingConfiguration configuration)
        : configuration_(std::move(configuration)) {}

    Basalt::Result<StyledText, MarkdownError> render(const QString& markdown) const;
    // The rendering, or when that fails the text as it is in the body style.
    StyledText renderOrPlainText(const QString& markdown) const;

    const MarkdownStylingConfiguration& configuration() const { return configuration_; }

private:
    MarkdownStylingConfiguration configuration_;
};

}  // namespace Tavrin
