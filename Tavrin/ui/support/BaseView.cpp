/*
 * Fills the whole widget with a colour computed from its current palette at each paint. The
 * factories give either a named application colour or the palette's window colour.
 */
#include "Tavrin/ui/support/BaseView.h"

#include <QPainter>

#include "Tavrin/presentation/NamedColors.h"

namespace Tavrin {

BaseView::BaseView(BackgroundColor backgroundColor, QWidget* parent)
    : QWidget(parent), backgroundColor_(std::move(backgroundColor)) {}

BaseView::BackgroundColor BaseView::named(const QString& colorName) {
    // The named colours are loaded once, when named() is called, and captured together with the
    // name.
    return [colors = NamedColors::fromResources(), colorName](const QPalette& palette) {
        return colors.color(colorName, colorSchemeOf(palette));
    };
}

BaseView::BackgroundColor BaseView::windowBackground() {
    return [](const QPalette& palette) { return palette.color(QPalette::Window); };
}

void BaseView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), currentBackgroundColor());
}

}  // namespace Tavrin
