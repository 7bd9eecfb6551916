/*
 * Draws an image scaled to cover a rectangle while keeping its proportions, cropping the overflow
 * equally on both sides, with an optional rounded clip. The setters store their value and schedule
 * a repaint. paintEvent hands the widget's rectangle to the static paint, which delegates can call
 * with their own painter. sourceRect does the crop arithmetic.
 */
#include "Tavrin/ui/support/AspectFillImageView.h"

#include <QPainter>
#include <QPainterPath>

namespace Tavrin {

AspectFillImageView::AspectFillImageView(QWidget* parent) : QWidget(parent) {}

void AspectFillImageView::setImage(const QImage& image) {
    image_ = image;
    update();
}

void AspectFillImageView::setCornerRadius(std::optional<qreal> radius) {
    cornerRadius_ = radius;
    update();
}

QRectF AspectFillImageView::sourceRect(const QSizeF& imageSize, const QSizeF& target) {
    // Scales the target's shape to fit inside the image and centres it. For example, an image of
    // 400×200 and a target of 100×100 give 200×200 at (100, 0). An empty image or target yields
    // the whole image.
    if (imageSize.isEmpty() || target.isEmpty()) return QRectF(QPointF(), imageSize);
    const QSizeF covered = target.scaled(imageSize, Qt::KeepAspectRatio);
    return QRectF(QPointF((imageSize.width() - covered.width()) / 2,
                          (imageSize.height() - covered.height()) / 2),
                  covered);
}

void AspectFillImageView::paint(QPainter& painter, const QRectF& target, const QImage& image,
                                std::optional<qreal> cornerRadius) {
    if (image.isNull() || target.isEmpty()) return;
    // Saving and restoring keeps the hints and the clip from leaking into a delegate's painter.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A radius of zero or less draws square corners. IntersectClip keeps any clip the caller
    // already set.
    if (cornerRadius && *cornerRadius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(target, *cornerRadius, *cornerRadius);
        painter.setClipPath(clip, Qt::IntersectClip);
    }
    // Source rectangles are in pixels: a high-density picture has more of them than points.
    painter.drawImage(target, image, sourceRect(QSizeF(image.size()), target.size()));
    painter.restore();
}

void AspectFillImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), image_, cornerRadius_);
}

}  // namespace Tavrin
