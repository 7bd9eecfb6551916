/*
 * Computes the preview window's screen geometry: where it opens, how a pinch grows it, how it fits
 * a picture, and which magnification fits a picture to an area. Each function takes the visible
 * area from its caller and reads the margins, toolbar height and magnification range from the
 * header's constants.
 */
#include "Tavrin/ui/media/MediaPreviewFrames.h"

#include <algorithm>
#include <cmath>

namespace Tavrin::MediaPreviewFrames {
namespace {

// Puts a rectangle of the given size with its centre on the area's centre, rounding to integers
// only at the end; e.g. 400×300 in 0,0,1000,800 lands at 300,250.
QRect centred(QSizeF size, const QRect& visible) {
    const QPointF centre = QRectF(visible).center();
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(),
                  size.height())
        .toRect();
}

}  // namespace

QRect initialFrame(const QRect& visible, const std::optional<QRect>& startFrame) {
    // A start frame is used only if valid; otherwise the area less the margins is centred, so
    // 1280×800 gives 980×600 at 150,100.
    if (startFrame && startFrame->isValid()) return *startFrame;
    return centred(QSizeF(visible.width() - widthMargin, visible.height() - heightMargin), visible);
}

QRect magnifiedFrame(const QRect& initial, double magnification, const QRect& visible) {
    const QRectF area(visible);
    // Grows by 1 + magnification, so 0 keeps the size and 1 doubles it, with the lower left corner
    // as the anchor.
    double width = initial.width() * (1 + magnification);
    double height = initial.height() * (1 + magnification);
    double left = initial.x();
    double bottom = initial.y() + double(initial.height());
    // Overflow past the right edge shifts the window left by that much; e.g. left 900, width 600,
    // right edge 1280 gives left 680.
    if (left + width > area.right()) left -= left + width - area.right();
    // In Qt y grows downward, so a top above the area's top moves the bottom down by the excess.
    if (bottom - height < area.top()) bottom += area.top() - (bottom - height);
    width = std::min(width, area.width());
    height = std::min(height, area.height());
    // A window wider than the area was shifted to a negative left above, so it is pinned to the
    // area's left edge here.
    left = std::max(left, area.left());
    // Moving down past the top edge may have taken a window clipped to the area's height
    // below its bottom edge.
    bottom = std::min(bottom, area.bottom());
    // The top is rebuilt from the bottom so the lower edge stays the anchor.
    return QRectF(left, bottom - height, width, height).toRect();
}

QRect zoomedFrame(QSizeF image, const QRect& visible) {
    // An empty image also avoids dividing by a zero height below.
    if (image.isEmpty()) return initialFrame(visible, std::nullopt);
    const double aspect = image.width() / image.height();
    QSizeF size;
    if (image.width() > image.height()) {
        // Capped by the image's own width too, so a small picture is not enlarged; 2000×1000 in
        // 1280 wide gives 980×520.
        const double width = std::min<double>(visible.width() - widthMargin, image.width());
        size = QSizeF(width, width / aspect + toolbarHeight);
    } else {
        // The picture, not the toolbar above it, sets the width.
        const double pictureHeight =
            std::min<double>(visible.height() - heightMargin, image.height());
        // E.g. 600×1200 in 800 high: height 600, width 300, frame 300×630.
        size = QSizeF(aspect * pictureHeight, pictureHeight + toolbarHeight);
    }
    return centred(size, visible);
}

double fitMagnification(QSizeF image, QSizeF area) {
    if (image.isEmpty() || area.isEmpty()) return 1;
    // The smaller ratio fits both ways; 2000×1000 in 1000×800 gives min(0.5, 0.8) = 0.5.
    const double fit = std::min(area.width() / image.width(), area.height() / image.height());
    return std::clamp(fit, minimumMagnification, maximumMagnification);
}

}  // namespace Tavrin::MediaPreviewFrames
