/*
 * Draws a video's poster, fitted into the view, with a play sign centred over it, and turns a left
 * press followed by a left release inside the view into a call of the clicked callback. The sign's
 * size and place come from playSignRect, which paintEvent uses and callers can ask for.
 */
#include "Tavrin/ui/media/VideoPosterView.h"

#include <QMouseEvent>
#include <QPainter>

namespace Tavrin {
namespace {

const QString playSignName = QStringLiteral("video-play");

}  // namespace

VideoPosterView::VideoPosterView(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Play"));
}

void VideoPosterView::setPoster(QImage poster) {
    poster_ = std::move(poster);
    update();
}

QRectF VideoPosterView::playSignRect() const {
    // The sign is at most playSignSide points and never more than half the width or height: in a
    // 100 by 60 view, side is min(72, 50, 30) = 30.
    const qreal side = std::min({playSignSide, qreal(width()) * 0.5, qreal(height()) * 0.5});
    // Half the leftover space on each axis centres the sign: in that 100 by 60 view the origin is
    // (35, 15).
    return {QPointF(width() - side, height() - side) / 2, QSizeF(side, side)};
}

void VideoPosterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!poster_.isNull()) {
        // Scaled from the size in points, not pixels, so a high-density poster is not drawn larger
        // than it should be; KeepAspectRatio leaves bars that the next line splits evenly on both
        // sides.
        const QSizeF fitted =
            poster_.deviceIndependentSize().scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QPointF origin((width() - fitted.width()) / 2, (height() - fitted.height()) / 2);
        painter.drawImage(QRectF(origin, fitted), poster_);
    }
    const QRectF sign = playSignRect();
    // A view with no area gives an empty sign, and nothing more is drawn.
    if (sign.isEmpty()) return;
    // A dim disc behind the white sign keeps it legible over a light poster.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 110));
    painter.drawEllipse(sign.adjusted(2, 2, -2, -2));
    const QImage white = tintedSilhouette(
        images_.image(playSignName, sign.size(), ColorScheme::light, devicePixelRatioF()),
        QColor(255, 255, 255, 235));
    painter.drawImage(sign, white);
}

void VideoPosterView::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms the click; a press of any other button disarms it.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void VideoPosterView::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && clicked) clicked();
    event->accept();
}

}  // namespace Tavrin
