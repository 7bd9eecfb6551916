#include "Tavrin/ui/detail/StyledTextDocument.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <QTextOption>

#include "Tavrin/ui/detail/StyledTextWriter.h"

namespace Tavrin {

std::unique_ptr<QTextDocument> StyledTextDocument::make(const StyledText& text,
                                                        const QPalette& palette,
                                                        qreal width) const {
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    fill(*document, text, palette);
    document->setTextWidth(width);
    return document;
}

void StyledTextDocument::fill(QTextDocument& document, const StyledText& text,
                              const QPalette& palette) const {
    document.clear();
    document.setDocumentMargin(0);
    document.setDefaultFont(QGuiApplication::font());
    // A table too wide for the text wraps its cells at word boundaries and, when a word is
    // wider than its column, anywhere: only in this mode does the table layout fall back so.
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    StyledTextWriter writer(document, palette, colors_, images_);
    for (const StyledParagraph& paragraph : text.paragraphs()) writer.write(paragraph);
}

}  // namespace Tavrin
