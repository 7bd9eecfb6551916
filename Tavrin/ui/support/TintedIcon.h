#pragma once

#include <QIcon>
#include <QImage>
#include <QPalette>

#include "Tavrin/presentation/NamedImages.h"

namespace Tavrin {

// Icons drawn as one-colour silhouettes in the application palette's colour, picked each time
// they are drawn: a switch to a dark palette shows at the widget's next paint, with nothing to
// rebuild. The pixmap is always the size asked for, the picture centred in it.

// A named picture fitted to the size asked for, and no larger than `maxSide` points when that
// is given. A missing name stops the program here rather than at the first paint.
QIcon tintedIcon(const NamedImages& images, const QString& name,
                 QPalette::ColorRole role = QPalette::ButtonText, qreal maxSide = 0);
// A picture already drawn (its colours are ignored, its alpha kept), never enlarged.
QIcon tintedIcon(const QImage& picture, QPalette::ColorRole role = QPalette::ButtonText);

// The colour of a tinted icon of `role` in `mode`: the highlighted text on a selected row,
// and a faded colour when disabled.
QColor tintedIconColor(const QPalette& palette, QPalette::ColorRole role, QIcon::Mode mode);

}  // namespace Tavrin
