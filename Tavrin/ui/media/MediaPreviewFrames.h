#pragma once

#include <QRect>
#include <QSizeF>
#include <optional>

namespace Tavrin::MediaPreviewFrames {

inline constexpr int toolbarHeight = 30;
// What the window leaves free of the screen's visible area, across and down.
inline constexpr int widthMargin = 300;
inline constexpr int heightMargin = 200;
inline constexpr double minimumMagnification = 0.1;
inline constexpr double maximumMagnification = 3.0;

// Where the window opens: over the picture it grows from, or in the middle of the visible area
// with the margins left free.
QRect initialFrame(const QRect& visible, const std::optional<QRect>& startFrame);

// The window a pinch has opened by `magnification` (0 = as it started, 1 = double): it grows
// from its lower left corner, moves left and down rather than past the right and top edges of
// the visible area, and is never larger than that area nor left of or below it.
QRect magnifiedFrame(const QRect& initial, double magnification, const QRect& visible);

// The window fitted to a picture, centred in the visible area: a landscape picture at most
// the visible width less the margin across, anything else at most the visible height less the
// margin down, in both cases with the toolbar above it.
QRect zoomedFrame(QSizeF image, const QRect& visible);

// The magnification that shows the whole picture in the area, within the allowed range.
double fitMagnification(QSizeF image, QSizeF area);

}  // namespace Tavrin::MediaPreviewFrames
