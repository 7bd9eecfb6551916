/*
 * Provides the preview window's toolbar and its line-icon buttons. makePreviewToolbar() builds a
 * mini toolbar that paints only its bottom separator and takes the given widgets as left-side
 * items. Each PreviewToolbarButton draws one of four symbols with antialiased round-capped strokes
 * inside a box inset 5 points from its edges.
 */
#include "Tavrin/ui/media/PreviewToolbar.h"

#include <QPainter>

#include "Tavrin/ui/support/MiniToolbar.h"

namespace Tavrin {
namespace {

// The shared bar, clear: the window's backdrop shows through above the separator.
class ClearMiniToolbar : public MiniToolbar {
public:
    using MiniToolbar::MiniToolbar;

protected:
    // Replaces the whole painting, leaving the bar transparent except for a one-pixel line in its
    // bottom row.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), separatorColor());
    }
};

}  // namespace

PreviewToolbarButton::PreviewToolbarButton(Symbol symbol, QString toolTip, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
    // The button has no text, so the tooltip also serves as its accessible name.
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    // Clicking it does not take keyboard focus away from the content.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void PreviewToolbarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ink = isDown() ? QColor(Qt::darkGray) : palette().color(QPalette::WindowText);
    // Disabled buttons draw the same shape at 30% opacity.
    if (!isEnabled()) ink.setAlphaF(0.3f);
    painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // With the 20×20 size hint, the box is 10×10 at (5, 5).
    const QRectF box = QRectF(rect()).adjusted(5, 5, -5, -5);
    if (symbol_ == Symbol::close) {
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.bottomLeft(), box.topRight());
        return;
    }
    if (symbol_ == Symbol::previousPage || symbol_ == Symbol::nextPage) {
        // A chevron pointing the way the pages go.
        const qreal reach = box.width() * 0.3;
        const QPointF centre = box.center();
        const qreal towards = symbol_ == Symbol::nextPage ? 1 : -1;
        painter.drawPolyline(QPolygonF{centre + QPointF(-towards * reach / 2, -box.height() / 2),
                                       centre + QPointF(towards * reach, 0),
                                       centre + QPointF(-towards * reach / 2, box.height() / 2)});
        return;
    }
    // Two corners pointing outwards.
    const qreal arm = box.width() * 0.45;
    const QPointF topRight = box.topRight();
    const QPointF bottomLeft = box.bottomLeft();
    painter.drawPolyline(
        QPolygonF{topRight + QPointF(-arm, 0), topRight, topRight + QPointF(0, arm)});
    painter.drawPolyline(
        QPolygonF{bottomLeft + QPointF(0, -arm), bottomLeft, bottomLeft + QPointF(arm, 0)});
    // The diagonals stop one point short of the centre, so the two strokes do not meet.
    painter.drawLine(topRight, box.center() + QPointF(1, -1));
    painter.drawLine(bottomLeft, box.center() + QPointF(-1, 1));
}

QWidget* makePreviewToolbar(const QList<QWidget*>& leftItems, QWidget* parent) {
    // The parent owns the bar.
    auto* bar = new ClearMiniToolbar(parent);
    bar->setLeftItems(leftItems);
    return bar;
}

}  // namespace Tavrin
