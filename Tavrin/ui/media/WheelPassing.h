#pragma once

class QWheelEvent;
class QWidget;

namespace Tavrin {

// Hands a wheel or trackpad event that a view does not keep to the widgets around it, nearest
// first, until one takes it (the enclosing list scrolls). Qt only walks up the parents for
// events that come from the window system; passing it on ourselves also covers events sent
// from code, and the original is marked taken so that it is never scrolled twice. Returns
// whether an enclosing widget took it.
bool passWheelToEnclosingViews(QWidget* from, QWheelEvent* event);

}  // namespace Tavrin
