/*
 * Lays out a fixed-height bar of widgets: left items, a stretch, then right items, rebuilt from
 * both lists whenever either is replaced. Painting fills the background and a one-pixel bottom
 * line, with colours looked up by name against the palette's colour scheme. A left press on the
 * bar itself hands the drag to the window system, which moves the window.
 */
#include "Tavrin/ui/support/MiniToolbar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace Tavrin {

MiniToolbar::MiniToolbar(QWidget* parent) : QWidget(parent), stack_(new QHBoxLayout(this)) {
    stack_->setContentsMargins(8, 5, 8, 5);
    stack_->setSpacing(6);
    setFixedHeight(toolbarHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Fails early on a build without the colour rather than at the first paint.
    (void)backgroundColor();
    rebuild();
}

void MiniToolbar::setLeftItems(const QList<QWidget*>& items) {
    // Views missing from the new list are deleted later; the ones kept are added again by rebuild.
    for (QWidget* old : left_)
        if (!items.contains(old)) old->deleteLater();
    left_ = items;
    rebuild();
}

void MiniToolbar::setRightItems(const QList<QWidget*>& items) {
    for (QWidget* old : right_)
        if (!items.contains(old)) old->deleteLater();
    right_ = items;
    rebuild();
}

void MiniToolbar::rebuild() {
    while (QLayoutItem* item = stack_->takeAt(0)) delete item;
    for (QWidget* view : left_) stack_->addWidget(view, 0, Qt::AlignVCenter);
    // The stretch pushes the right items to the far edge.
    stack_->addStretch(1);
    for (QWidget* view : right_) stack_->addWidget(view, 0, Qt::AlignVCenter);
}

void MiniToolbar::setContentLeadingInset(int inset) {
    QMargins margins = stack_->contentsMargins();
    margins.setLeft(inset);
    stack_->setContentsMargins(margins);
}

int MiniToolbar::contentLeadingInset() const {
    return stack_->contentsMargins().left();
}

QColor MiniToolbar::backgroundColor() const {
    return colors_.color(QStringLiteral("toolbar-background-color"), colorSchemeOf(palette()));
}

QColor MiniToolbar::separatorColor() const {
    return colors_.color(QStringLiteral("separator-color"), colorSchemeOf(palette()));
}

QSize MiniToolbar::sizeHint() const {
    return {QWidget::sizeHint().width(), toolbarHeight};
}

void MiniToolbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
    painter.fillRect(QRect(0, height() - 1, width(), 1), separatorColor());
}

void MiniToolbar::mousePressEvent(QMouseEvent* event) {
    QWindow* handle = window()->windowHandle();
    // If the platform cannot start a move, the press goes on to the base class.
    if (event->button() == Qt::LeftButton && handle && handle->startSystemMove()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace Tavrin
