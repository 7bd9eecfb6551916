#include "Tavrin/ui/media/VideoErrorView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace Tavrin {
namespace {

constexpr qreal cornerRadius = 10;
constexpr int margin = 16;

}  // namespace

VideoErrorView::VideoErrorView(QWidget* parent)
    : QWidget(parent),
      card_(new QWidget(this)),
      headline_(new QLabel(card_)),
      reason_(new QLabel(card_)),
      openInBrowser_(new QPushButton(tr("Open in Browser"), card_)) {
    QFont bold = headline_->font();
    bold.setBold(true);
    headline_->setFont(bold);
    headline_->setText(VideoPlaybackFailure::headline());
    headline_->setAlignment(Qt::AlignHCenter);
    headline_->setWordWrap(true);
    reason_->setAlignment(Qt::AlignHCenter);
    reason_->setWordWrap(true);
    // The backend's words may be long addresses: a person may want to copy them.
    reason_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    openInBrowser_->setVisible(false);
    openInBrowser_->setAutoDefault(false);

    auto* cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(20, 16, 20, 16);
    cardLayout->setSpacing(8);
    cardLayout->addWidget(headline_);
    cardLayout->addWidget(reason_);
    cardLayout->addSpacing(4);
    cardLayout->addWidget(openInBrowser_, 0, Qt::AlignHCenter);

    connect(openInBrowser_, &QPushButton::clicked, this, [this] {
        if (open_) open_();
    });
}

void VideoErrorView::setFailure(const VideoPlaybackFailure& failure) {
    reason_->setText(failure.reason());
    placeCard();
}

void VideoErrorView::setOpenInBrowser(std::function<void()> open) {
    open_ = std::move(open);
    openInBrowser_->setVisible(bool(open_));
    placeCard();
}

void VideoErrorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCard();
}

void VideoErrorView::placeCard() {
    // As wide as it may be in a narrow pane, and as tall as its wrapped lines make it.
    const int across = std::max(1, std::min(cardWidth, width() - 2 * margin));
    const int down = card_->layout()->heightForWidth(across);
    card_->setGeometry((width() - across) / 2, std::max(0, (height() - down) / 2), across, down);
}

void VideoErrorView::paintEvent(QPaintEvent*) {
    // Only the card: the media background around it stays as it is.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(card_->geometry()), cornerRadius, cornerRadius);
    painter.fillPath(card, palette().color(QPalette::Window));
}

}  // namespace Tavrin
