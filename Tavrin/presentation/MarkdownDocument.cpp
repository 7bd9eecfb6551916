#include "Tavrin/presentation/MarkdownDocument.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <mutex>

namespace Tavrin {
namespace {

struct Extensions {
    cmark_syntax_extension* table = nullptr;
    cmark_syntax_extension* strikethrough = nullptr;
};

// The registry is process-wide and filled once; after that it is only read.
const Extensions& extensions() {
    static const Extensions found = [] {
        cmark_gfm_core_extensions_ensure_registered();
        return Extensions{cmark_find_syntax_extension("table"),
                          cmark_find_syntax_extension("strikethrough")};
    }();
    return found;
}

// cmark-gfm marks the extensions' special characters in a table shared by the whole process
// while it parses inlines, and unmarks them afterwards: a parse finishing on one thread would
// switch strikethrough and tables off under a parse on another. Parses take turns; laying out
// the tree, most of the work, does not.
std::mutex parseMutex;

}  // namespace

void MarkdownDocument::Free::operator()(cmark_node* node) const {
    cmark_node_free(node);
}

Basalt::Result<MarkdownDocument, MarkdownError> MarkdownDocument::parse(const QString& markdown) {
    const Extensions& found = extensions();
    if (!found.table || !found.strikethrough)
        return Basalt::fail(MarkdownError{QStringLiteral("the Markdown extensions are missing")});
    QByteArray bytes = markdown.toUtf8();
    std::lock_guard lock(parseMutex);
    std::unique_ptr<cmark_parser, void (*)(cmark_parser*)> parser(
        cmark_parser_new(CMARK_OPT_DEFAULT), cmark_parser_free);
    if (!parser) return Basalt::fail(MarkdownError{QStringLiteral("no Markdown parser")});
    cmark_parser_attach_syntax_extension(parser.get(), found.table);
    cmark_parser_attach_syntax_extension(parser.get(), found.strikethrough);
    cmark_parser_feed(parser.get(), bytes.constData(), std::size_t(bytes.size()));
    cmark_node* root = cmark_parser_finish(parser.get());
    if (!root) return Basalt::fail(MarkdownError{QStringLiteral("the Markdown did not parse")});
    return MarkdownDocument(root);
}

}  // namespace Tavrin
