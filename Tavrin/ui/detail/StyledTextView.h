#pragma once

#include <QTextBrowser>

#include <optional>
#include <utility>

#include "Tavrin/ui/detail/StyledTextDocument.h"
#include "Tavrin/ui/support/LinkOpener.h"

namespace Tavrin {

// A borderless, transparent, read-only text as tall as its wrapped lines: selectable and
// copyable. Its links go through the link opener, which shows where each one leads while the
// pointer rests on it; the view itself never follows a link nor loads anything a link names.
class StyledTextView : public QTextBrowser {
    Q_OBJECT

public:
    StyledTextView(StyledTextDocument documents, LinkOpener links, QWidget* parent = nullptr);

    // Shows what lies behind the browser, keeping the palette's colours.
    static void makeTransparent(QTextBrowser& browser);

    void setStyledText(const StyledText& text);
    const StyledText& styledText() const { return text_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

    // Nothing: the pictures the text shows are in its document already, and a link's target
    // is never read from disk or anywhere else.
    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void refill();

    StyledTextDocument documents_;
    LinkOpener links_;
    StyledText text_;
    mutable std::optional<std::pair<int, int>> measured_;  // a width and the height there
};

}  // namespace Tavrin
