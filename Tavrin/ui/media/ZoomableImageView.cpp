/*
 * Sizes the widget to the picture's size in points times the magnification and stretches the
 * picture over its whole rectangle. Zooming therefore happens by resizing the widget rather than
 * by scaling the painter.
 */
#include "Tavrin/ui/media/ZoomableImageView.h"

#include <QPainter>
#include <cmath>

namespace Tavrin {

ZoomableImageView::ZoomableImageView(QWidget* parent) : QWidget(parent) {
    // With no image yet, sizeHint is empty and the view is still made 1 by 1.
    resizeToImage();
}

void ZoomableImageView::setImage(QImage image) {
    image_ = std::move(image);
    resizeToImage();
    update();
}

QSizeF ZoomableImageView::imageSize() const {
    return image_.isNull() ? QSizeF() : image_.deviceIndependentSize();
}

void ZoomableImageView::setMagnification(double magnification) {
    magnification_ = magnification;
    resizeToImage();
    update();
}

QSize ZoomableImageView::sizeHint() const {
    const QSizeF size = imageSize() * magnification_;
    // The size is rounded to whole points: a 101 by 50 picture at 1.5 gives 151.5 by 75, which
    // rounds to 152 by 75.
    return {int(std::lround(size.width())), int(std::lround(size.height()))};
}

void ZoomableImageView::resizeToImage() {
    // Never smaller than 1 by 1, so a null or greatly shrunk picture still leaves a widget.
    resize(sizeHint().expandedTo(QSize(1, 1)));
}

void ZoomableImageView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), image_);
}

}  // namespace Tavrin
