/*
 * Shows one image scaled to fit and centred on the media background, and reports a left click and
 * a trackpad pinch through two callbacks. Its layout height follows the image's proportions
 * through height-for-width, so the view grows or shrinks with its width. imageRect() computes the
 * drawn area, which paintEvent fills and imageRectOnScreen() maps to global coordinates. Pinches
 * arrive through event(), which sends gesture events to gestureEvent() before any other handling.
 */
#include "Tavrin/ui/media/PostDetailMediaImageView.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPinchGesture>
#include <cmath>

namespace Tavrin {

PostDetailMediaImageView::PostDetailMediaImageView(QWidget* parent)
    : BaseView(BaseView::named(backgroundColorName), parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag on the policy, layouts would not call heightForWidth() for this view.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Only where the platform sends pinches (touchpads under Wayland and X11 with XInput 2.2).
    grabGesture(Qt::PinchGesture);
}

void PostDetailMediaImageView::setImage(QImage image) {
    image_ = std::move(image);
    // A new image changes the size hint and the height for a given width, so the layout must ask
    // again.
    updateGeometry();
    update();
}

int PostDetailMediaImageView::heightForWidth(int width) const {
    if (image_.isNull() || image_.width() == 0) return 0;
    // The height keeps the image's proportions; for example, a 1200×800 image at width 600 gives
    // 600 × 800 / 1200 = 400.
    return int(std::lround(double(width) * image_.height() / image_.width()));
}

QSize PostDetailMediaImageView::sizeHint() const {
    // Without an image the hint is 400 wide and 0 tall. Otherwise it is the image's width in
    // device-independent pixels, so a 2x image asks for half its pixel width.
    const int width = image_.isNull() ? 400 : int(image_.deviceIndependentSize().width());
    return {width, heightForWidth(width)};
}

QRect PostDetailMediaImageView::imageRect() const {
    if (image_.isNull() || image_.width() == 0 || image_.height() == 0) return {};
    const QSizeF fitted =
        image_.deviceIndependentSize().scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QPointF origin((width() - fitted.width()) / 2, (height() - fitted.height()) / 2);
    // Rounds outwards to whole pixels so the drawn area covers the fitted size.
    return QRectF(origin, fitted).toAlignedRect();
}

QRect PostDetailMediaImageView::imageRectOnScreen() const {
    const QRect local = imageRect();
    // An empty local rect stays empty, so callers can tell that no picture is drawn.
    if (local.isNull()) return {};
    return QRect(mapToGlobal(local.topLeft()), local.size());
}

void PostDetailMediaImageView::paintEvent(QPaintEvent* event) {
    BaseView::paintEvent(event);
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), image_);
}

void PostDetailMediaImageView::mousePressEvent(QMouseEvent* event) {
    // A press of any other button clears the flag, so only a left press followed by a left release
    // counts as a click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void PostDetailMediaImageView::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the view cancels the click, as a button would.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click && clicked) clicked();
}

bool PostDetailMediaImageView::event(QEvent* event) {
    // Qt delivers gestures only through event(), so they are sent on from here.
    if (event->type() == QEvent::Gesture) return gestureEvent(static_cast<QGestureEvent*>(event));
    return BaseView::event(event);
}

bool PostDetailMediaImageView::gestureEvent(QGestureEvent* event) {
    auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
    // Returns false, which leaves the gesture event unhandled when it carries no pinch.
    if (!pinch) return false;
    event->accept(pinch);
    // totalScaleFactor 1.0 reports 0, 2.0 reports 1, and 0.5 reports -0.5.
    if (magnified) magnified(pinch->state(), pinch->totalScaleFactor() - 1);
    return true;
}

}  // namespace Tavrin
