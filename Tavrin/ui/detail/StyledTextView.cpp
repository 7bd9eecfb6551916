#include "Tavrin/ui/detail/StyledTextView.h"

#include <QEvent>
#include <QTextDocument>

#include <cmath>

namespace Tavrin {

void StyledTextView::makeTransparent(QTextBrowser& browser) {
    // Through the palette's base only: a style sheet would also clear the window colour, which
    // tells the light scheme from the dark one.
    QPalette palette = browser.palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    browser.setPalette(palette);
    browser.viewport()->setAutoFillBackground(false);
}

StyledTextView::StyledTextView(StyledTextDocument documents, QWidget* parent)
    : QTextBrowser(parent), documents_(std::move(documents)) {
    setFrameShape(QFrame::NoFrame);
    setOpenExternalLinks(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 0, 0, 0);
    makeTransparent(*this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The header scrolls with the list; the text itself never scrolls.
    setFocusPolicy(Qt::ClickFocus);
}

void StyledTextView::setStyledText(const StyledText& text) {
    text_ = text;
    documents_.fill(*document(), text_, palette());
    updateGeometry();
}

int StyledTextView::heightForWidth(int width) const {
    if (text_.isEmpty()) return 0;
    QTextDocument* shown = document();
    const qreal before = shown->textWidth();
    shown->setTextWidth(width);
    const int height = int(std::ceil(shown->size().height()));
    shown->setTextWidth(before);
    return height;
}

QSize StyledTextView::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

void StyledTextView::changeEvent(QEvent* event) {
    QTextBrowser::changeEvent(event);
    // Colours are resolved per palette: a switch between light and dark fills the text anew.
    if (event->type() == QEvent::PaletteChange) documents_.fill(*document(), text_, palette());
}

}  // namespace Tavrin
