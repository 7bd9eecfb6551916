/*
 * Turns a cmark-gfm node tree into StyledText by walking it with cmark's iterator: enter and leave
 * react to each node opening and closing, and build one open paragraph at a time that endParagraph
 * moves into the finished list. Inline styles sit on a stack whose bottom is the block's own
 * style; emphasis, strong, links and strikethrough push a changed copy and pop it on exit. Quote
 * depth, the open lists and an open table are state that beginParagraph and appendText read to set
 * indentation, stripes, spacing and where text goes. A list item's prefix waits in pendingPrefix_
 * until a paragraph takes it, and every enter checks the nesting and table bounds.
 */
#include "Tavrin/presentation/MarkdownLayout.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstring>
#include <memory>

namespace Tavrin {
namespace {

// U+2028 breaks the line without starting a new paragraph, so hard breaks and code lines stay in
// one block.
const QChar lineSeparator(0x2028);

// cmark gives a null literal for nodes without text; that becomes an empty QString here.
QString literal(cmark_node* node) {
    const char* text = cmark_node_get_literal(node);
    return text ? QString::fromUtf8(text) : QString();
}

// Lines of a code or HTML block inside one paragraph, without the final newline.
QString blockLines(QString text) {
    // Only one final newline goes: "a\nb\n" becomes "a", U+2028, "b", while "a\nb\n\n" keeps one
    // trailing separator.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    text.replace(QLatin1Char('\n'), lineSeparator);
    return text;
}

// Each column's alignment from the delimiter row (":--", ":-:", "--:").
std::vector<TableAlignment> tableAlignments(cmark_node* table) {
    // Any mark other than 'c' or 'r', and every column when marks is null, stays left.
    const int columns = cmark_gfm_extensions_get_table_columns(table);
    const uint8_t* marks = cmark_gfm_extensions_get_table_alignments(table);
    std::vector<TableAlignment> alignments(std::size_t(columns), TableAlignment::left);
    for (int column = 0; marks && column < columns; ++column) {
        if (marks[column] == 'c') alignments[std::size_t(column)] = TableAlignment::center;
        if (marks[column] == 'r') alignments[std::size_t(column)] = TableAlignment::right;
    }
    return alignments;
}

// A null type string matches no name.
bool is(const char* type, const char* name) {
    return type && std::strcmp(type, name) == 0;
}

}  // namespace

// Each ENTER event goes to enter and each EXIT to leave; cmark sends leaf nodes such as text and
// code only an ENTER. A refusal drops everything laid out so far. The endParagraph after the loop
// moves a paragraph still open at the end into the result.
Basalt::Result<StyledText, MarkdownError> MarkdownLayout::lay(cmark_node* root) {
    // The deleter frees the iterator on every return, the early refusal included.
    std::unique_ptr<cmark_iter, void (*)(cmark_iter*)> iter(cmark_iter_new(root), cmark_iter_free);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        if (event == CMARK_EVENT_ENTER) {
            if (!enter(node)) return Basalt::fail(refusal());
        } else if (event == CMARK_EVENT_EXIT) {
            leave(node);
        }
    }
    endParagraph();
    StyledText text;
    for (auto& paragraph : paragraphs_) text.appendParagraph(std::move(paragraph));
    return text;
}

// Returns whether the bounds still hold after this node; since it runs on every node, a 33rd
// nested quote or list is refused as soon as it opens.
bool MarkdownLayout::enter(cmark_node* node) {
    const auto& c = configuration_;
    switch (cmark_node_get_type(node)) {
        case CMARK_NODE_DOCUMENT:
            break;
        case CMARK_NODE_BLOCK_QUOTE:
            // A quote opening straight inside a list item first gives the item's prefix a line of
            // its own, outside the quote.
            flushPendingPrefix();
            ++quoteDepth_;
            break;
        case CMARK_NODE_LIST:
            flushPendingPrefix();
            // The start number becomes the first prefix: an ordered list starting at 3 with ')'
            // shows "3)", then "4)".
            lists_.push_back(
                List{cmark_node_get_list_type(node) == CMARK_ORDERED_LIST,
                     cmark_node_get_list_start(node),
                     cmark_node_get_list_delim(node) == CMARK_PAREN_DELIM ? ')' : '.'});
            break;
        case CMARK_NODE_ITEM:
            endParagraph();
            // The prefix is only stored here; the item's first paragraph, begun later, takes it.
            pendingPrefix_ = nextListPrefix();
            break;
        case CMARK_NODE_PARAGRAPH:
            beginParagraph(BlockKind::body, c.body);
            break;
        case CMARK_NODE_HEADING: {
            // The clamp keeps the index inside the six heading styles.
            int level = std::clamp(cmark_node_get_heading_level(node), 1, 6);
            beginParagraph(BlockKind::heading, c.headings[std::size_t(level - 1)]);
            paragraph_->style.headingLevel = level;
            break;
        }
        case CMARK_NODE_CODE_BLOCK:
            // A code block is a leaf: the whole block becomes one paragraph, its lines joined by
            // U+2028.
            emitLeaf(BlockKind::codeBlock, literal(node), c.code);
            break;
        case CMARK_NODE_HTML_BLOCK:
            // Raw HTML blocks are kept as their text in the body style.
            emitLeaf(BlockKind::body, literal(node), c.body);
            break;
        case CMARK_NODE_THEMATIC_BREAK:
            emitLeaf(BlockKind::thematicBreak, QString(), c.body);
            break;
        case CMARK_NODE_TEXT:
        case CMARK_NODE_HTML_INLINE:
            appendText(literal(node), currentStyle());
            break;
        case CMARK_NODE_SOFTBREAK:
            // A soft break becomes a space, so a source line wrapped by hand flows as one line.
            appendText(QStringLiteral(" "), currentStyle());
            break;
        case CMARK_NODE_LINEBREAK:
            appendText(QString(lineSeparator), currentStyle());
            break;
        // Inline code is a leaf, so its style is applied to the text directly rather than pushed.
        case CMARK_NODE_CODE: {
            TextStyle style = currentStyle();
            style.fontFamily = c.code.fontFamily;
            style.background = c.codeBlockBackground;
            // Inside a link the code keeps the link colour; otherwise it takes the code colour, or
            // the quote colour inside a quote.
            if (style.link.isEmpty()) style.color = blockStyle(c.code).color;
            appendText(literal(node), style);
            break;
        }
        case CMARK_NODE_EMPH: {
            TextStyle style = currentStyle();
            style.italic = true;
            pushStyle(style);
            break;
        }
        case CMARK_NODE_STRONG: {
            TextStyle style = currentStyle();
            style.weight = FontWeight::bold;
            pushStyle(style);
            break;
        }
        case CMARK_NODE_LINK:
        // An image's alternative text arrives as its children, so it is laid out like a link to
        // the picture's address.
        case CMARK_NODE_IMAGE: {
            TextStyle style = currentStyle();
            const char* url = cmark_node_get_url(node);
            const char* title = cmark_node_get_title(node);
            style.link = url ? QString::fromUtf8(url) : QString();
            style.linkTitle = title ? QString::fromUtf8(title) : QString();
            style.color = c.linkColor;
            pushStyle(style);
            // The text length at the start lets leave tell whether the link got any text.
            linkStarts_.push_back(textLength_);
            break;
        }
        default:
            enterExtension(node, cmark_node_get_type_string(node));
            break;
    }
    // With 2000 as the cell bound, a 3-column table is refused at its 667th row, which takes the
    // count from 1998 to 2001.
    return quoteDepth_ + int(lists_.size()) <= MarkdownRenderer::maximumNesting &&
           tableCells_ <= MarkdownRenderer::maximumTableCells;
}

MarkdownError MarkdownLayout::refusal() const {
    // Tables are checked first; only when they are within bounds is the nesting to blame.
    if (tableCells_ > MarkdownRenderer::maximumTableCells)
        return {QStringLiteral("tables of more than %1 cells in all")
                    .arg(MarkdownRenderer::maximumTableCells)};
    return {QStringLiteral("quotes and lists nested deeper than %1 levels")
                .arg(MarkdownRenderer::maximumNesting)};
}

void MarkdownLayout::leave(cmark_node* node) {
    switch (cmark_node_get_type(node)) {
        case CMARK_NODE_BLOCK_QUOTE:
            // Ending the paragraph before the depth drops keeps following text out of the quoted
            // paragraph.
            endParagraph();
            --quoteDepth_;
            break;
        case CMARK_NODE_LIST:
            endParagraph();
            lists_.pop_back();
            // Only the outermost list's last paragraph gets the list's spacing below; nested lists
            // ending inside it do not.
            if (lists_.empty() && !paragraphs_.empty())
                paragraphs_.back().style.spacingBelow = configuration_.listItemSpacingBelow;
            break;
        case CMARK_NODE_ITEM:
            // An item whose prefix no paragraph took (an empty item) still shows it on a line of
            // its own.
            flushPendingPrefix();
            break;
        case CMARK_NODE_PARAGRAPH:
        case CMARK_NODE_HEADING:
            endParagraph();
            break;
        case CMARK_NODE_EMPH:
        case CMARK_NODE_STRONG:
            popStyle();
            break;
        case CMARK_NODE_LINK:
        case CMARK_NODE_IMAGE: {
            // A link or picture without text shows its address, so there is something to click.
            bool described = textLength_ > linkStarts_.back();
            linkStarts_.pop_back();
            // appendText ignores an empty string, so a link with neither text nor address adds
            // nothing.
            if (!described) appendText(currentStyle().link, currentStyle());
            // The style is popped after the address is appended, so the address itself carries the
            // link.
            popStyle();
            break;
        }
        default:
            leaveExtension(cmark_node_get_type_string(node));
            break;
    }
}

// Extension nodes are told apart by their type string, since their node types are registered at
// run time.
void MarkdownLayout::enterExtension(cmark_node* node, const char* type) {
    if (is(type, "strikethrough")) {
        TextStyle style = currentStyle();
        style.strikethrough = true;
        pushStyle(style);
    } else if (is(type, "table")) {
        beginTable(node);
    } else if (is(type, "table_header") || is(type, "table_row")) {
        // A row is a header either by its node type or by the row flag cmark-gfm sets.
        beginTableRow(is(type, "table_header") ||
                      cmark_gfm_extensions_get_table_row_is_header(node));
    } else if (is(type, "table_cell")) {
        beginTableCell();
    }
}

void MarkdownLayout::leaveExtension(const char* type) {
    if (is(type, "strikethrough")) {
        popStyle();
    } else if (is(type, "table")) {
        // Rows and cells need no ending of their own: the next row or cell simply starts after
        // them, and the grid ends with its paragraph.
        endParagraph();
    }
}

StyledTable* MarkdownLayout::openTable() {
    // A table is open only while the current paragraph is a table paragraph.
    return paragraph_ && paragraph_->table ? &*paragraph_->table : nullptr;
}

void MarkdownLayout::beginTable(cmark_node* node) {
    // A list item's prefix cannot sit beside a grid: it takes a line of its own.
    flushPendingPrefix();
    const auto& c = configuration_;
    beginParagraph(BlockKind::table, c.body);
    StyledTable table;
    table.alignments = tableAlignments(node);
    table.ruleColor = c.tableRuleColor;
    table.ruleThickness = c.tableRuleThickness;
    table.cellPaddingHorizontal = c.tableCellPaddingHorizontal;
    table.cellPaddingVertical = c.tableCellPaddingVertical;
    table.headerBackground = c.tableHeaderBackground;
    paragraph_->table = std::move(table);
}

void MarkdownLayout::beginTableRow(bool header) {
    StyledTable* table = openTable();
    if (!table) return;
    // Every row counts as wide as the table, however few cells it has.
    tableCells_ += table->columns();
    table->rows.push_back(StyledTableRow{header, {}});
}

void MarkdownLayout::beginTableCell() {
    StyledTable* table = openTable();
    // A cell with no open table or row is ignored, and its text goes to the paragraph's runs.
    if (!table || table->rows.empty()) return;
    StyledTableRow& row = table->rows.back();
    row.cells.emplace_back();
    TextStyle style = configuration_.body;
    if (row.header) style.weight = FontWeight::bold;
    // Each cell restarts the style stack, so styles cannot run over from the previous cell.
    styles_.assign(1, blockStyle(std::move(style)));
}

std::vector<StyledRun>& MarkdownLayout::openRuns() {
    StyledTable* table = openTable();
    if (table && !table->rows.empty() && !table->rows.back().cells.empty())
        return table->rows.back().cells.back().runs;
    // Callers must have a paragraph open; appendText opens one first.
    return paragraph_->runs;
}

TextStyle MarkdownLayout::blockStyle(TextStyle style) const {
    // Inside any quote only the colour changes to the quote text colour; size, weight and font
    // stay.
    if (quoteDepth_ > 0) style.color = configuration_.blockQuoteTextColor;
    return style;
}

void MarkdownLayout::beginParagraph(BlockKind kind, TextStyle style) {
    // Only one paragraph is open at a time: beginning one closes the last.
    endParagraph();
    const auto& c = configuration_;
    ParagraphStyle paragraph;
    paragraph.kind = kind;
    paragraph.quoteDepth = quoteDepth_;
    paragraph.listDepth = int(lists_.size());
    if (quoteDepth_ > 0) {
        paragraph.stripeColor = c.blockQuoteStripeColor;
        paragraph.stripeThickness = c.blockQuoteStripeThickness;
        paragraph.stripeSpacing = c.blockQuoteStripeSpacing;
    }
    // The prefix column fits the widest number and its delimiter in digits of the prefix font.
    const double prefixWidth =
        (c.listItemPrefixWidestDigits + 1) * 0.6 * c.listItemPrefix.pointSize;
    paragraph.indent = quoteDepth_ * (c.blockQuoteStripeThickness + c.blockQuoteStripeSpacing) +
                       double(lists_.size()) * (prefixWidth + c.listItemPrefixSpacing);

    // The first paragraph gets no space above, so the text starts at its top.
    const bool first = paragraphs_.empty();
    switch (kind) {
        case BlockKind::heading:
            paragraph.spacingAbove = first ? 0 : c.headingSpacingAbove;
            paragraph.spacingBelow = c.headingSpacingBelow;
            break;
        case BlockKind::codeBlock:
            paragraph.spacingAbove = first ? 0 : c.codeBlockSpacing;
            paragraph.spacingBelow = c.codeBlockSpacing;
            paragraph.background = c.codeBlockBackground;
            paragraph.backgroundInset = c.codeBlockInset;
            break;
        case BlockKind::thematicBreak:
            paragraph.spacingAbove = first ? 0 : c.blockSpacing;
            paragraph.ruleColor = c.thematicBreakColor;
            paragraph.ruleThickness = c.thematicBreakThickness;
            paragraph.indent += c.thematicBreakIndentation;
            break;
        case BlockKind::table:
        case BlockKind::body:
            paragraph.spacingAbove = first ? 0 : c.blockSpacing;
            break;
    }
    // A waiting prefix replaces the kind's spacing above with the list item's, and is consumed so
    // only the item's first paragraph shows it.
    if (pendingPrefix_) {
        paragraph.listPrefix = *pendingPrefix_;
        paragraph.listPrefixStyle = c.listItemPrefix;
        paragraph.listPrefixSpacing = c.listItemPrefixSpacing;
        paragraph.spacingAbove = first ? 0 : c.listItemSpacingAbove;
        pendingPrefix_.reset();
    }
    // The new paragraph starts with no runs and no table.
    paragraph_ = StyledParagraph{std::move(paragraph), {}, {}};
    styles_.assign(1, blockStyle(std::move(style)));
}

void MarkdownLayout::endParagraph() {
    // Closing nothing is a no-op, so callers may end a paragraph whenever one might be open.
    if (!paragraph_) return;
    paragraphs_.push_back(std::move(*paragraph_));
    paragraph_.reset();
}

// A list item that starts with something other than a paragraph (another list, a quote) or
// holds nothing still shows its prefix, on a line of its own.
void MarkdownLayout::flushPendingPrefix() {
    endParagraph();
    if (!pendingPrefix_) return;
    // An empty body paragraph that only carries the prefix.
    beginParagraph(BlockKind::body, configuration_.body);
    endParagraph();
}

void MarkdownLayout::emitLeaf(BlockKind kind, const QString& text, TextStyle style) {
    beginParagraph(kind, style);
    // Empty text, as for a thematic break, leaves a paragraph without runs.
    if (!text.isEmpty()) appendText(blockLines(text), currentStyle());
    endParagraph();
}

void MarkdownLayout::appendText(const QString& text, const TextStyle& style) {
    // Empty text neither adds a run nor opens a paragraph.
    if (text.isEmpty()) return;
    // Text arriving with no block open starts a body paragraph for it.
    if (!paragraph_) beginParagraph(BlockKind::body, configuration_.body);
    // textLength_ counts all text appended so far; it is only compared with linkStarts_.
    textLength_ += text.size();
    auto& runs = openRuns();
    // Adjacent text of the same style merges into one run: "a", a soft break and "b" become the
    // single run "a b". Icon runs never merge.
    if (!runs.empty() && !runs.back().isIcon() && runs.back().style == style) {
        runs.back().text += text;
        return;
    }
    runs.push_back(StyledRun{text, style, {}});
}

void MarkdownLayout::popStyle() {
    // The block's own style stays at the bottom whatever the tree looks like.
    if (styles_.size() > 1) styles_.pop_back();
}

QString MarkdownLayout::nextListPrefix() {
    // An item outside any list gets the first bullet.
    if (lists_.empty()) return QStringLiteral("•");
    List& list = lists_.back();
    if (list.ordered) return QString::number(list.next++) + QLatin1Char(list.delimiter);
    static const QString bullets[] = {QStringLiteral("•"), QStringLiteral("◦"),
                                      QStringLiteral("▪")};
    // The bullet follows depth: "•" at 1, "◦" at 2, "▪" at 3 and deeper.
    return bullets[std::min<std::size_t>(lists_.size() - 1, 2)];
}

}  // namespace Tavrin
