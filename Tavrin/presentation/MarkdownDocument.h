#pragma once

#include "Basalt/Result.h"
#include "Tavrin/presentation/MarkdownRenderer.h"

#include <QString>

#include <memory>

struct cmark_node;

namespace Tavrin {

// A parsed cmark-gfm node tree (tables and strikethrough on), freed with the value.
class MarkdownDocument {
public:
    static Basalt::Result<MarkdownDocument, MarkdownError> parse(const QString& markdown);

    cmark_node* root() const { return root_.get(); }

private:
    struct Free {
        void operator()(cmark_node* node) const;
    };
    explicit MarkdownDocument(cmark_node* root) : root_(root) {}
    std::unique_ptr<cmark_node, Free> root_;
};

}  // namespace Tavrin
