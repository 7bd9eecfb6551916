#pragma once

#include "Basalt/Result.h"
#include "Tavrin/presentation/MarkdownRenderer.h"

#include <optional>
#include <vector>

struct cmark_node;

namespace Tavrin {

// Walks a cmark-gfm node tree (iteratively: a deep tree cannot exhaust the stack) and builds
// the styled paragraphs. One layout per rendering.
class MarkdownLayout {
public:
    explicit MarkdownLayout(const MarkdownStylingConfiguration& configuration)
        : configuration_(configuration), styles_{configuration.body} {}

    Basalt::Result<StyledText, MarkdownError> lay(cmark_node* root);

private:
    struct List {
        bool ordered = false;
        int next = 1;
        char delimiter = '.';
    };

    // False once the text passes a bound of the renderer; refusal() says which.
    bool enter(cmark_node* node);
    MarkdownError refusal() const;
    void leave(cmark_node* node);
    void enterExtension(cmark_node* node, const char* type);
    void leaveExtension(const char* type);
    void beginTable(cmark_node* node);
    void beginTableRow(bool header);
    void beginTableCell();
    StyledTable* openTable();
    // Where text goes: the open table cell's runs, or the paragraph's.
    std::vector<StyledRun>& openRuns();

    void beginParagraph(BlockKind kind, TextStyle style);
    void flushPendingPrefix();
    void endParagraph();
    void emitLeaf(BlockKind kind, const QString& text, TextStyle style);
    void appendText(const QString& text, const TextStyle& style);
    void pushStyle(TextStyle style) { styles_.push_back(std::move(style)); }
    void popStyle();
    const TextStyle& currentStyle() const { return styles_.back(); }
    TextStyle blockStyle(TextStyle style) const;
    QString nextListPrefix();

    const MarkdownStylingConfiguration& configuration_;
    std::vector<StyledParagraph> paragraphs_;
    std::optional<StyledParagraph> paragraph_;
    std::vector<TextStyle> styles_;  // the open inline styles, the block's own at the bottom
    std::vector<List> lists_;
    std::optional<QString> pendingPrefix_;  // the list item's prefix, until its first paragraph
    std::vector<qsizetype> linkStarts_;     // text length when each open link or image began
    qsizetype textLength_ = 0;
    int quoteDepth_ = 0;
    int tableCells_ = 0;
};

}  // namespace Tavrin
