/*
 * Draws a link card by hand: a rounded clip, a background that shifts when the card is pressed,
 * then the picture area and the text line, both placed by orientation. The picture area shows the
 * preview filled and cropped, or the named placeholder at sixty percent of the area. Height
 * follows width: two line heights when horizontal, otherwise the picture's proportional height up
 * to the maximum, plus the line. A click goes to linkClicked when it is set, else to the link
 * opener.
 */
#include "Tavrin/ui/media/LinkView.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace Tavrin {
namespace {

// The picture's width in the horizontal layout, or less if the card is narrower.
constexpr qreal horizontalImageWidth = 80;
constexpr qreal lineHeight = 36;

bool isDark(const QPalette& palette) {
    return colorSchemeOf(palette) == ColorScheme::dark;
}

}  // namespace

LinkView::LinkView(Orientation orientation, qreal desiredWidth, qreal maxDesiredHeight,
                   QWidget* parent)
    : QAbstractButton(parent),
      orientation_(orientation),
      desiredWidth_(desiredWidth),
      maxDesiredHeight_(maxDesiredHeight),
      copyLinkAction_(new QAction(tr("Copy link"), this)) {
    setCursor(Qt::PointingHandCursor);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(copyLinkAction_);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(copyLinkAction_, &QAction::triggered, this, [this] { copyLink(); });
    connect(this, &QAbstractButton::clicked, this, [this] { open(); });
}

void LinkView::setOrientation(Orientation orientation) {
    orientation_ = orientation;
    updateGeometry();
    update();
}

void LinkView::setUrl(std::optional<QUrl> url) {
    url_ = std::move(url);
    updateToolTip();
    copyLinkAction_->setEnabled(url_.has_value());
    update();
}

void LinkView::setLinkOpener(LinkOpener links) {
    links_ = std::move(links);
    updateToolTip();
}

// The tool tip depends on both the address and the opener, so both setters refresh it.
void LinkView::updateToolTip() {
    if (!url_)
        setToolTip({});
    else
        setToolTip(links_ ? links_->policy().describe(*url_) : url_->toString());
}

void LinkView::setImage(QImage image) {
    image_ = std::move(image);
    updateGeometry();
    update();
}

QString LinkView::hostText() const {
    if (!url_) return {};
    QString host = url_->host();
    if (host.startsWith(QLatin1String("www."))) host.remove(0, 4);
    return host;
}

QString LinkView::pathText() const {
    return url_ ? url_->path() : QString();
}

void LinkView::copyLink() const {
    if (!url_) return;
    QGuiApplication::clipboard()->setText(url_->toString(QUrl::FullyEncoded));
}

void LinkView::open() {
    // A set linkClicked takes every click, even one with no address; the opener is used only
    // otherwise, and only when there is both an address and an opener.
    if (linkClicked) {
        linkClicked(url_);
        return;
    }
    if (url_ && links_) links_->open(*url_, this);
}

QSize LinkView::sizeHint() const {
    const int width = int(desiredWidth_);
    return {width, heightForWidth(width)};
}

int LinkView::heightForWidth(int width) const {
    // Horizontal cards ignore the width: always 72 pixels, two line heights.
    if (orientation_ == Orientation::horizontal) return int(lineHeight * 2);
    // The picture as tall as its proportions make it, within the limit, above the line.
    const QSizeF picture = image_.isNull() ? images_.naturalSize(placeholderImageName)
                                           : image_.deviceIndependentSize();
    // A 1200×600 preview at width 300 wants 150; with a maximum of 160 the cap is 124, so the
    // result is 124 + 36 = 160. An empty picture gives just 36.
    qreal imageHeight = picture.isEmpty() ? 0 : width * picture.height() / picture.width();
    imageHeight = std::min(imageHeight, maxDesiredHeight_ - lineHeight);
    // A maximum below the line's height would make the cap negative; clamping to zero keeps at
    // least the line.
    return int(std::max<qreal>(0, imageHeight) + lineHeight);
}

QRectF LinkView::imageRect() const {
    if (orientation_ == Orientation::horizontal)
        return {0, 0, std::min<qreal>(horizontalImageWidth, width()), qreal(height())};
    return {0, 0, qreal(width()), std::max<qreal>(0, height() - lineHeight)};
}

QRectF LinkView::labelRect() const {
    if (orientation_ == Orientation::horizontal) {
        const qreal left = imageRect().right() + spacing;
        // The line starts after the picture and the spacing and keeps the spacing on the right; a
        // card too narrow for that gets a zero width.
        return {left, 0, std::max<qreal>(0, width() - left - spacing), qreal(height())};
    }
    return {qreal(spacing), height() - lineHeight, std::max<qreal>(0, width() - 2.0 * spacing),
            lineHeight};
}

QColor LinkView::normalBackground() const {
    const QColor window = palette().color(QPalette::Window);
    // Dark schemes lighten the window colour and light ones darken it, so the card stands apart
    // either way.
    return isDark(palette()) ? window.lighter(135) : window.darker(106);
}

QColor LinkView::highlightedBackground() const {
    const QColor normal = normalBackground();
    return isDark(palette()) ? normal.lighter(130) : normal.darker(112);
}

void LinkView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // The clip rounds every later drawing to the card's corners, the picture included.
    painter.setClipPath(card);
    painter.fillRect(rect(), isDown() ? highlightedBackground() : normalBackground());

    const QRectF pictureArea = imageRect();
    const ColorScheme scheme = colorSchemeOf(palette());
    if (!image_.isNull()) {
        // Filled, cut to the area: a preview is a glimpse of the page, not the whole of it.
        const QSizeF size = image_.deviceIndependentSize().scaled(pictureArea.size(),
                                                                  Qt::KeepAspectRatioByExpanding);
        // save and restore keep the intersected clip from cutting the text drawn afterwards.
        painter.save();
        painter.setClipRect(pictureArea, Qt::IntersectClip);
        painter.drawImage(
            QRectF(pictureArea.center() - QPointF(size.width() / 2, size.height() / 2), size),
            image_);
        painter.restore();
    } else if (!pictureArea.isEmpty()) {
        const QSizeF natural = images_.naturalSize(placeholderImageName);
        const QSizeF size = natural.scaled(pictureArea.size() * 0.6, Qt::KeepAspectRatio);
        const QRectF place(pictureArea.center() - QPointF(size.width() / 2, size.height() / 2),
                           size);
        painter.drawImage(place,
                          images_.image(placeholderImageName, size, scheme, devicePixelRatioF()));
    }

    const QRectF line = labelRect();
    const QFontMetricsF metrics(font());
    const QString host = hostText();
    const QString elidedHost = metrics.elidedText(host, Qt::ElideRight, line.width());
    const qreal hostWidth = metrics.horizontalAdvance(elidedHost);
    painter.setPen(colors_.color(hostColorName, scheme));
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elidedHost);
    // A cut host ends the line: the path is drawn only after a host shown whole.
    if (elidedHost != host) return;
    // The path starts where the host's drawn text ends and is cut to the room that is left.
    const QRectF rest = line.adjusted(hostWidth, 0, 0, 0);
    painter.setPen(colors_.color(pathColorName, scheme));
    painter.drawText(rest, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(pathText(), Qt::ElideRight, rest.width()));
}

}  // namespace Tavrin
