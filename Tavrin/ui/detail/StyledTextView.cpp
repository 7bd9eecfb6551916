#include "Tavrin/ui/detail/StyledTextView.h"

#include <QEvent>
#include <QHelpEvent>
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

StyledTextView::StyledTextView(StyledTextDocument documents, LinkOpener links, QWidget* parent)
    : QTextBrowser(parent), documents_(std::move(documents)), links_(std::move(links)) {
    setFrameShape(QFrame::NoFrame);
    // A followed link would replace the text with whatever the link names, a local file too.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { links_.open(link, this); });
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 0, 0, 0);
    makeTransparent(*this);
    // As tall as its text at the width it is given. Not fixed at its size hint: that is the
    // height at its former width, too short once the layout narrows the view.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The header scrolls with the list; the text itself never scrolls.
    setFocusPolicy(Qt::ClickFocus);
}

void StyledTextView::setStyledText(const StyledText& text) {
    text_ = text;
    refill();
    updateGeometry();
}

void StyledTextView::refill() {
    measured_.reset();
    documents_.fill(*document(), text_, palette());
}

int StyledTextView::heightForWidth(int width) const {
    if (text_.isEmpty()) return 0;
    if (measured_ && measured_->first == width) return measured_->second;
    // Each new width lays the whole text out again (a large table takes a while): the shown
    // width is read as it is, and the last other width is remembered.
    QTextDocument* shown = document();
    const qreal before = shown->textWidth();
    if (before == width) return int(std::ceil(shown->size().height()));
    shown->setTextWidth(width);
    const int height = int(std::ceil(shown->size().height()));
    shown->setTextWidth(before);
    measured_ = {width, height};
    return height;
}

QSize StyledTextView::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

QVariant StyledTextView::loadResource(int, const QUrl&) {
    return {};
}

bool StyledTextView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString link = anchorAt(help->pos());
        if (!link.isEmpty()) {
            // The real target, not a title the writer gave the link.
            links_.showTarget(QUrl(link), help->globalPos(), viewport());
            return true;
        }
    }
    return QTextBrowser::viewportEvent(event);
}

void StyledTextView::changeEvent(QEvent* event) {
    QTextBrowser::changeEvent(event);
    // Colours are resolved per palette: a switch between light and dark fills the text anew.
    if (event->type() == QEvent::PaletteChange) refill();
    // The view hands its font to the document: heights measured with the former one are stale.
    if (event->type() == QEvent::FontChange) measured_.reset();
}

}  // namespace Tavrin
