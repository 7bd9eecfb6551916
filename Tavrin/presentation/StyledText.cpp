/*
 * Builds StyledText values paragraph by paragraph and reads them back as an emptiness test or
 * plain text. A run goes into the last paragraph, unless that paragraph holds a table; then a new
 * default body paragraph starts. Tables enter only through appendParagraph or by appending another
 * StyledText. The helpers above walk the runs and table cells for isEmpty and plainText.
 */
#include "Tavrin/presentation/StyledText.h"

namespace Tavrin {
namespace {

bool showsSomething(const std::vector<StyledRun>& runs) {
    for (const auto& run : runs)
        if (run.isIcon() || !run.text.isEmpty()) return true;
    return false;
}

void appendPlainText(QString& text, const std::vector<StyledRun>& runs) {
    for (const auto& run : runs) text += run.text;
}

void appendPlainText(QString& text, const StyledTable& table) {
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        if (row > 0) text += QLatin1Char('\n');
        const auto& cells = table.rows[row].cells;
        for (std::size_t cell = 0; cell < cells.size(); ++cell) {
            if (cell > 0) text += QLatin1Char('\t');
            appendPlainText(text, cells[cell].runs);
        }
    }
}

}  // namespace

StyledText::StyledText(QString text, TextStyle style) {
    append(StyledRun{std::move(text), std::move(style), {}});
}

StyledText StyledText::icon(QString iconName, TextStyle style) {
    StyledText text;
    text.append(StyledRun{{}, std::move(style), std::move(iconName)});
    return text;
}

StyledText& StyledText::append(StyledRun run) {
    // A table paragraph takes no runs, so a run after a table opens a fresh paragraph with a
    // default style.
    if (paragraphs_.empty() || paragraphs_.back().table) paragraphs_.emplace_back();
    paragraphs_.back().runs.push_back(std::move(run));
    return *this;
}

StyledText& StyledText::append(const StyledText& other) {
    if (other.paragraphs_.empty()) return *this;
    // A table cannot join a line: it stays a paragraph of its own.
    const bool joins = !other.paragraphs_.front().table;
    if (joins)
        for (const auto& run : other.paragraphs_.front().runs) append(run);
    for (std::size_t i = joins ? 1 : 0; i < other.paragraphs_.size(); ++i)
        paragraphs_.push_back(other.paragraphs_[i]);
    return *this;
}

StyledText& StyledText::appendParagraph(StyledParagraph paragraph) {
    paragraphs_.push_back(std::move(paragraph));
    return *this;
}

bool StyledText::isEmpty() const {
    for (const auto& paragraph : paragraphs_) {
        if (showsSomething(paragraph.runs)) return false;
        // A paragraph without a table has nothing more to check.
        if (!paragraph.table) continue;
        for (const auto& row : paragraph.table->rows)
            for (const auto& cell : row.cells)
                if (showsSomething(cell.runs)) return false;
    }
    return true;
}

QString StyledText::plainText() const {
    QString text;
    for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
        if (i > 0) text += QLatin1Char('\n');
        appendPlainText(text, paragraphs_[i].runs);
        // Table rows follow the paragraph's own runs directly. For example, "a" then a 2×2 table
        // of x, y, z, w gives "a\nx\ty\nz\tw".
        if (paragraphs_[i].table) appendPlainText(text, *paragraphs_[i].table);
    }
    return text;
}

}  // namespace Tavrin
