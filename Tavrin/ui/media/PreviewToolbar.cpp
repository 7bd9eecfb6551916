#include "Tavrin/ui/media/PreviewToolbar.h"

#include <QHBoxLayout>
#include <QPainter>

#include "Tavrin/ui/media/MediaPreviewFrames.h"

namespace Tavrin {
namespace {

// A clear bar with a hairline along its bottom.
class PlainBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor separator = palette().color(QPalette::WindowText);
        separator.setAlphaF(0.15f);
        painter.fillRect(QRect(0, height() - 1, width(), 1), separator);
    }
};

}  // namespace

PreviewToolbarButton::PreviewToolbarButton(Symbol symbol, QString toolTip, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void PreviewToolbarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = isDown() ? QColor(Qt::darkGray) : palette().color(QPalette::WindowText);
    painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QRectF box = QRectF(rect()).adjusted(6, 6, -6, -6);
    if (symbol_ == Symbol::close) {
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.bottomLeft(), box.topRight());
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
    painter.drawLine(topRight, box.center() + QPointF(1, -1));
    painter.drawLine(bottomLeft, box.center() + QPointF(-1, 1));
}

QWidget* makePreviewToolbar(const QList<QWidget*>& leftItems, QWidget* parent) {
    auto* bar = new PlainBar(parent);
    bar->setFixedHeight(MediaPreviewFrames::toolbarHeight);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 0, 8, 1);
    layout->setSpacing(4);
    for (QWidget* item : leftItems) layout->addWidget(item, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return bar;
}

}  // namespace Tavrin
