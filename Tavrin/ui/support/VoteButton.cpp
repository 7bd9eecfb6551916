/*
 * Draws a vote arrow whose picture is worked out on each paint. `showsHighlighted` (active differs
 * from pressed) chooses between the highlight colour and the secondary label colour. `image` fits
 * the named arrow into the button's size and tints it, and `paintEvent` centres the result. The
 * setters store their value and call `update` to schedule a repaint.
 */
#include "Tavrin/ui/support/VoteButton.h"

#include <QPainter>

namespace Tavrin {

VoteButton::VoteButton(Direction direction, QWidget* parent)
    : QAbstractButton(parent), direction_(direction) {
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    // Fails early on a build without the picture rather than at the first paint.
    (void)images_.naturalSize(imageName(direction_));
}

void VoteButton::setDirection(Direction direction) {
    direction_ = direction;
    (void)images_.naturalSize(imageName(direction_));
    update();
}

void VoteButton::setActive(bool active) {
    isActive_ = active;
    update();
}

void VoteButton::setHighlightColor(Highlight highlight) {
    highlight_ = std::move(highlight);
    update();
}

QColor VoteButton::highlightColor() const {
    // A role resolves against the palette's light or dark scheme at each call; a fixed QColor is
    // returned as is.
    if (const auto* role = std::get_if<ColorRole>(&highlight_))
        return colors_.color(*role, colorSchemeOf(palette()));
    return std::get<QColor>(highlight_);
}

QString VoteButton::imageName(Direction direction) {
    return direction == Direction::up ? QStringLiteral("vote-button-up")
                                      : QStringLiteral("vote-button-down");
}

QImage VoteButton::image(const NamedImages& images, Direction direction, const QColor& color,
                         QSizeF size, qreal devicePixelRatio) {
    const QString name = imageName(direction);
    // The arrow is fitted keeping its aspect ratio: a natural 10x14 in a 20x20 button becomes
    // about 14.3x20.
    const QSizeF fitted = images.naturalSize(name).scaled(size, Qt::KeepAspectRatio);
    return tintedSilhouette(images.image(name, fitted, ColorScheme::light, devicePixelRatio),
                            color);
}

QColor VoteButton::currentColor() const {
    if (showsHighlighted()) return highlightColor();
    return colors_.color(ColorRole::secondaryLabel, colorSchemeOf(palette()));
}

QImage VoteButton::currentImage() const {
    return image(images_, direction_, currentColor(), QSizeF(size()), devicePixelRatioF());
}

void VoteButton::paintEvent(QPaintEvent*) {
    const QImage picture = currentImage();
    if (picture.isNull()) return;
    // Dividing by the image's own ratio gives its size in widget points, so the centring below is
    // done in the same units as `width()` and `height()`.
    const QSizeF points = picture.deviceIndependentSize();
    QPainter painter(this);
    painter.drawImage(QPointF((width() - points.width()) / 2, (height() - points.height()) / 2),
                      picture);
}

}  // namespace Tavrin
