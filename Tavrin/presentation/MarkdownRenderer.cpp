/*
 * Parses with MarkdownDocument and lays the tree out with a new MarkdownLayout; missing
 * extensions, a failed parse or a passed bound all fail render, and renderOrPlainText then shows
 * the source unchanged in body style.
 */
#include "Tavrin/presentation/MarkdownRenderer.h"

#include "Tavrin/presentation/MarkdownDocument.h"
#include "Tavrin/presentation/MarkdownLayout.h"

namespace Tavrin {

Basalt::Result<StyledText, MarkdownError> MarkdownRenderer::render(const QString& markdown) const {
    auto document = MarkdownDocument::parse(markdown);
    if (!document) return Basalt::fail(std::move(document).error());
    return MarkdownLayout(configuration_).lay(document->root());
}

StyledText MarkdownRenderer::renderOrPlainText(const QString& markdown) const {
    auto rendered = render(markdown);
    if (rendered) return std::move(rendered).value();
    return StyledText(markdown, configuration_.body);
}

}  // namespace Tavrin
