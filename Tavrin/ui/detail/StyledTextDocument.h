#pragma once

#include <QPalette>
#include <memory>

#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/presentation/StyledText.h"

class QTextDocument;
class QObject;

namespace Tavrin {

// Turns styled text into a QTextDocument for one palette: fonts and colours per run, links as
// anchors, inline icons as silhouettes in the run's colour, headings, code boxes, quotes, list
// prefixes, and tables as QTextTables whose columns the document sizes from their cells. A
// cheap value; safe on the GUI thread.
class StyledTextDocument {
public:
    StyledTextDocument(NamedColors colors, NamedImages images)
        : colors_(std::move(colors)), images_(std::move(images)) {}

    // A document laid out at `width` points (no margin of its own).
    std::unique_ptr<QTextDocument> make(const StyledText& text, const QPalette& palette,
                                        qreal width) const;
    // Fills `document` in place (for a text browser that owns its document).
    void fill(QTextDocument& document, const StyledText& text, const QPalette& palette) const;

private:
    NamedColors colors_;
    NamedImages images_;
};

}  // namespace Tavrin
