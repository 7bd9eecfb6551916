/*
 * Draws an indeterminate spinner of twelve spokes. A timer firing every 80 ms advances the leading
 * spoke and repaints, and painting draws nothing while the timer is stopped. The widget starts
 * hidden, so callers must show it as well as start it.
 */
#include "Tavrin/ui/support/ProgressIndicatorView.h"

#include <QPainter>
#include <QtMath>

namespace Tavrin {
namespace {

constexpr int spokes = 12;
constexpr int stepMilliseconds = 80;

}  // namespace

ProgressIndicatorView::ProgressIndicatorView(QWidget* parent) : QWidget(parent) {
    // Presses pass through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setInterval(stepMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % spokes;
        update();
    });
    hide();
}

void ProgressIndicatorView::applySquareSize() {
    setFixedSize(squareSide, squareSide);
}

void ProgressIndicatorView::startAnimation() {
    timer_.start();
    update();
}

void ProgressIndicatorView::stopAnimation() {
    timer_.stop();
    update();
}

void ProgressIndicatorView::paintEvent(QPaintEvent*) {
    if (!isAnimating()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QColor color = palette().color(QPalette::WindowText);
    QPen pen(color, qMax<qreal>(1.5, side / 10), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the current step is the darkest; the ones behind it fade.
        const int age = (step_ - i + spokes) % spokes;
        // Alpha falls from 1.0 at age 0 to 0.25 at age 11.
        color.setAlphaF(1.0 - 0.75 * age / (spokes - 1));
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        painter.rotate(360.0 * i / spokes);
        // At 20 px a spoke runs from 5 to 9 px out from the centre and is 2 px wide.
        painter.drawLine(QPointF(0, -side * 0.25), QPointF(0, -side * 0.45));
        painter.restore();
    }
}

}  // namespace Tavrin
