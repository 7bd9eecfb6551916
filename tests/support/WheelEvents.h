#pragma once

#include <QPoint>
#include <QWheelEvent>
#include <QWidget>

namespace TestSupport {

// A wheel or trackpad event at the middle of the widget.
inline QWheelEvent wheel(QWidget& at, QPoint pixels, QPoint angle, Qt::ScrollPhase phase) {
    const QPointF inside(at.width() / 2.0, at.height() / 2.0);
    return QWheelEvent(inside, at.mapToGlobal(inside), pixels, angle, Qt::NoButton, Qt::NoModifier,
                       phase, false);
}

}  // namespace TestSupport
