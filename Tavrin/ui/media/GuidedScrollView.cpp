#include "Tavrin/ui/media/GuidedScrollView.h"

#include <QWheelEvent>
#include <cmath>

#include "Tavrin/ui/media/WheelPassing.h"

namespace Tavrin {
namespace {

// Trackpads report pixels; mouse wheels only angles.
QPointF deltaOf(const QWheelEvent& event) {
    if (!event.pixelDelta().isNull()) return event.pixelDelta();
    return event.angleDelta();
}

}  // namespace

GuidedScrollView::GuidedScrollView(ScrollDirection direction, QWidget* parent)
    : QScrollArea(parent), scrollDirection_(direction) {}

bool GuidedScrollView::matches(ScrollDirection direction, QPointF delta) {
    const double x = std::abs(delta.x());
    const double y = std::abs(delta.y());
    return direction == ScrollDirection::horizontal ? x > y : y > x;
}

void GuidedScrollView::wheelEvent(QWheelEvent* event) {
    const Qt::ScrollPhase phase = event->phase();
    if (phase == Qt::ScrollBegin || phase == Qt::NoScrollPhase)
        currentScrollMatches_ = matches(scrollDirection_, deltaOf(*event));
    if (currentScrollMatches_) {
        QScrollArea::wheelEvent(event);
        // Kept even at the end of the strip, so that the list does not jump mid-swipe.
        event->accept();
        return;
    }
    passWheelToEnclosingViews(this, event);
}

}  // namespace Tavrin
