/*
 * Re-sends a wheel event to each parent in turn, as a new copy placed in that parent's
 * coordinates. The walk stops at the first parent that accepts the copy, or at the top-level
 * window.
 */
#include "Tavrin/ui/media/WheelPassing.h"

#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>

namespace Tavrin {

bool passWheelToEnclosingViews(QWidget* from, QWheelEvent* event) {
    event->accept();
    const QPointF global = event->globalPosition();
    for (QWidget* enclosing = from->parentWidget(); enclosing;
         enclosing = enclosing->parentWidget()) {
        QWheelEvent copy(enclosing->mapFromGlobal(global), global, event->pixelDelta(),
                         event->angleDelta(), event->buttons(), event->modifiers(), event->phase(),
                         event->inverted(), event->source());
        // Each copy starts out ignored, so an accepted copy means that parent handled it.
        copy.ignore();
        QCoreApplication::sendEvent(enclosing, &copy);
        if (copy.isAccepted()) return true;
        // The walk never goes past the top-level widget into another window.
        if (enclosing->isWindow()) break;
    }
    return false;
}

}  // namespace Tavrin
