#pragma once

#include <QPalette>
#include <QTextCursor>
#include <QTextTableFormat>

#include "Tavrin/presentation/ColorScheme.h"
#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/presentation/StyledText.h"

class QTextDocument;
class QTextTable;
class QTextTableCell;

namespace Tavrin {

// Writes styled paragraphs into an empty QTextDocument for one palette, one after the other:
// blocks for text, a QTextTable for a table. Lives for one fill.
class StyledTextWriter {
public:
    StyledTextWriter(QTextDocument& document, const QPalette& palette, const NamedColors& colors,
                     const NamedImages& images);

    void write(const StyledParagraph& paragraph);

private:
    void writeText(const StyledParagraph& paragraph);
    void writeTable(const ParagraphStyle& style, const StyledTable& table);
    void writeCell(QTextTable& grid, const StyledTable& table, int row, int column);
    QTextTableFormat tableFormat(const ParagraphStyle& style, const StyledTable& table) const;
    void writeRuns(QTextCursor& cursor, const std::vector<StyledRun>& runs);
    void writeIcon(QTextCursor& cursor, const StyledRun& run, const QTextCharFormat& format);
    void writeListPrefix(const ParagraphStyle& style);
    QTextCharFormat charFormat(const TextStyle& style) const;
    QTextBlockFormat blockFormat(const ParagraphStyle& style) const;

    QTextDocument& document_;
    QPalette palette_;
    ColorScheme scheme_;
    const NamedColors& colors_;
    const NamedImages& images_;
    QTextCursor cursor_;
    // The cursor's block holds nothing yet: the document's first, or the one after a table.
    bool blockUnused_ = true;
    QTextTable* tableAbove_ = nullptr;  // the table just written, until the next paragraph
};

}  // namespace Tavrin
