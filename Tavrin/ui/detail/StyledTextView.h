#pragma once

#include <QTextBrowser>

#include "Tavrin/ui/detail/StyledTextDocument.h"

namespace Tavrin {

// A borderless, transparent, read-only text as tall as its wrapped lines: selectable and
// copyable, with links that open in the browser.
class StyledTextView : public QTextBrowser {
public:
    StyledTextView(StyledTextDocument documents, QWidget* parent = nullptr);

    // Shows what lies behind the browser, keeping the palette's colours.
    static void makeTransparent(QTextBrowser& browser);

    void setStyledText(const StyledText& text);
    const StyledText& styledText() const { return text_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void changeEvent(QEvent* event) override;

private:
    StyledTextDocument documents_;
    StyledText text_;
};

}  // namespace Tavrin
