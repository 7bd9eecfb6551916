#include "Tavrin/ui/detail/StyledTextWriter.h"

#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <cmath>

#include "Tavrin/ui/postlist/StyledTextLayout.h"

namespace Tavrin {

namespace {

// A transparent gap of a given width, for the space between a list prefix and its text.
const QUrl spacerUrl(QStringLiteral("tavrin-spacer:"));

Qt::Alignment qtAlignment(TableAlignment alignment) {
    switch (alignment) {
        case TableAlignment::left:
            return Qt::AlignLeft;
        case TableAlignment::center:
            return Qt::AlignHCenter;
        case TableAlignment::right:
            return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

int headerRows(const StyledTable& table) {
    int count = 0;
    while (count < int(table.rows.size()) && table.rows[std::size_t(count)].header) ++count;
    return count;
}

// A list prefix hangs in a slot wide enough for the widest number, a gap after it included.
struct PrefixSlot {
    qreal prefixWidth = 0;
    qreal width = 0;
};

PrefixSlot prefixSlot(const ParagraphStyle& style) {
    const QFontMetricsF metrics(StyledTextLayout::font(style.listPrefixStyle));
    const qreal prefixWidth = metrics.horizontalAdvance(style.listPrefix);
    return {prefixWidth,
            std::max(prefixWidth, metrics.horizontalAdvance("00.")) + style.listPrefixSpacing};
}

}  // namespace

StyledTextWriter::StyledTextWriter(QTextDocument& document, const QPalette& palette,
                                   const NamedColors& colors, const NamedImages& images)
    : document_(document),
      palette_(palette),
      scheme_(colorSchemeOf(palette)),
      colors_(colors),
      images_(images),
      cursor_(&document) {
    if (document_.resource(QTextDocument::ImageResource, spacerUrl).isNull()) {
        QImage spacer(1, 1, QImage::Format_ARGB32_Premultiplied);
        spacer.fill(Qt::transparent);
        document_.addResource(QTextDocument::ImageResource, spacerUrl, spacer);
    }
}

void StyledTextWriter::write(const StyledParagraph& paragraph) {
    if (paragraph.table)
        writeTable(paragraph.style, *paragraph.table);
    else
        writeText(paragraph);
}

void StyledTextWriter::writeText(const StyledParagraph& paragraph) {
    QTextBlockFormat block = blockFormat(paragraph.style);
    if (tableAbove_) {
        // The layout drops the top margin of the block after a table: the table keeps the gap.
        QTextTableFormat format = tableAbove_->format();
        format.setBottomMargin(format.bottomMargin() + block.topMargin());
        tableAbove_->setFormat(format);
        block.setTopMargin(0);
        tableAbove_ = nullptr;
    }
    if (blockUnused_)
        cursor_.setBlockFormat(block);
    else
        cursor_.insertBlock(block);
    blockUnused_ = false;
    writeListPrefix(paragraph.style);
    writeRuns(cursor_, paragraph.runs);
}

void StyledTextWriter::writeTable(const ParagraphStyle& style, const StyledTable& table) {
    int columns = table.columns();
    for (const StyledTableRow& row : table.rows) columns = std::max(columns, int(row.cells.size()));
    if (table.rows.empty() || columns == 0) return;

    // Without a width of its own the table is as wide as its content, up to the text's width;
    // past it, Qt wraps cells at word boundaries and, when that is not enough, anywhere.
    QTextTable* grid =
        cursor_.insertTable(int(table.rows.size()), columns, tableFormat(style, table));
    for (int row = 0; row < grid->rows(); ++row)
        for (int column = 0; column < columns; ++column) writeCell(*grid, table, row, column);

    // A document holds a block after every table: the next paragraph goes there.
    cursor_ = grid->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    blockUnused_ = true;
    tableAbove_ = grid;
}

QTextTableFormat StyledTextWriter::tableFormat(const ParagraphStyle& style,
                                               const StyledTable& table) const {
    QTextTableFormat format;
    format.setBorder(table.ruleThickness);
    format.setBorderBrush(colors_.color(table.ruleColor, palette_));
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    // Each cell draws its own frame; a spacing of minus the rule lays neighbours' frames over
    // each other, one rule between two cells. Collapsed borders draw the same at twice the
    // layout time of a large table.
    format.setCellSpacing(-table.ruleThickness);
    format.setCellPadding(table.cellPaddingVertical);
    format.setMargin(0);
    format.setTopMargin(style.spacingAbove);
    format.setBottomMargin(style.spacingBelow);
    format.setLeftMargin(style.indent);
    format.setAlignment(Qt::AlignLeft);
    format.setHeaderRowCount(headerRows(table));
    return format;
}

void StyledTextWriter::writeCell(QTextTable& grid, const StyledTable& table, int row, int column) {
    const StyledTableRow& cells = table.rows[std::size_t(row)];
    QTextTableCell cell = grid.cellAt(row, column);
    // A format of a cell's own costs a large table's layout dearly: only a header's background.
    if (cells.header && table.headerBackground) {
        QTextTableCellFormat format;
        format.setBackground(colors_.color(*table.headerBackground, palette_));
        cell.setFormat(format);
    }
    QTextCursor cursor = cell.firstCursorPosition();
    QTextBlockFormat block;
    const auto alignment = std::size_t(column) < table.alignments.size()
                               ? table.alignments[std::size_t(column)]
                               : TableAlignment::left;
    block.setAlignment(qtAlignment(alignment));
    // The table pads cells alike on every side; the text's margins widen that sideways.
    const double sideways = std::max(0.0, table.cellPaddingHorizontal - table.cellPaddingVertical);
    block.setLeftMargin(sideways);
    block.setRightMargin(sideways);
    cursor.setBlockFormat(block);
    if (std::size_t(column) < cells.cells.size())
        writeRuns(cursor, cells.cells[std::size_t(column)].runs);
}

void StyledTextWriter::writeListPrefix(const ParagraphStyle& style) {
    if (style.listPrefix.isEmpty()) return;
    const PrefixSlot slot = prefixSlot(style);
    cursor_.insertText(style.listPrefix, charFormat(style.listPrefixStyle));
    QTextImageFormat gap;
    gap.setName(spacerUrl.toString());
    gap.setWidth(slot.width - slot.prefixWidth);
    gap.setHeight(1);
    cursor_.insertImage(gap);
}

void StyledTextWriter::writeRuns(QTextCursor& cursor, const std::vector<StyledRun>& runs) {
    for (const StyledRun& run : runs) {
        const QTextCharFormat format = charFormat(run.style);
        if (run.isIcon())
            writeIcon(cursor, run, format);
        else
            cursor.insertText(run.text, format);
    }
}

void StyledTextWriter::writeIcon(QTextCursor& cursor, const StyledRun& run,
                                 const QTextCharFormat& format) {
    if (!images_.contains(run.iconName)) return;
    const qreal pixelRatio = 2;  // icons stay sharp on high-density screens
    const QFontMetricsF metrics(format.font());
    const qreal height = metrics.capHeight() + std::abs(metrics.descent());
    const QSizeF natural = images_.naturalSize(run.iconName);
    const qreal width = natural.height() > 0 ? height * natural.width() / natural.height() : height;
    const QColor color = colors_.color(run.style.color, palette_);
    const QString name = QStringLiteral("tavrin-icon:%1/%2/%3")
                             .arg(run.iconName, color.name(QColor::HexArgb))
                             .arg(height, 0, 'f', 1);
    if (document_.resource(QTextDocument::ImageResource, QUrl(name)).isNull()) {
        const QImage picture =
            images_.image(run.iconName, QSizeF(width, height), scheme_, pixelRatio);
        document_.addResource(QTextDocument::ImageResource, QUrl(name),
                              tintedSilhouette(picture, color));
    }
    QTextImageFormat image;
    image.merge(format);
    image.setName(name);
    image.setWidth(width);
    image.setHeight(height);
    cursor.insertImage(image);
}

QTextCharFormat StyledTextWriter::charFormat(const TextStyle& style) const {
    QTextCharFormat format = StyledTextLayout::charFormat(style, scheme_, colors_);
    if (!style.link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(style.link);
        if (!style.linkTitle.isEmpty()) format.setToolTip(style.linkTitle);
    }
    return format;
}

QTextBlockFormat StyledTextWriter::blockFormat(const ParagraphStyle& style) const {
    QTextBlockFormat block;
    block.setTopMargin(style.spacingAbove);
    block.setBottomMargin(style.spacingBelow);
    block.setLeftMargin(style.indent);
    if (style.background) {
        block.setBackground(colors_.color(*style.background, palette_));
        block.setLeftMargin(style.indent + style.backgroundInset);
        block.setRightMargin(style.backgroundInset);
    }
    if (style.kind == BlockKind::thematicBreak) {
        block.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                          QTextLength(QTextLength::PercentageLength, 100));
    }
    if (!style.listPrefix.isEmpty()) {
        const qreal slot = prefixSlot(style).width;
        // The prefix hangs in the indentation, which is at least as wide as its slot.
        block.setLeftMargin(std::max<qreal>(block.leftMargin(), slot));
        block.setTextIndent(-slot);
    }
    return block;
}

}  // namespace Tavrin
