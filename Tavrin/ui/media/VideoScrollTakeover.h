#pragma once

#include <QPointF>
#include <Qt>

namespace Tavrin {

// Decides, event by event, whether a scroll gesture over the video belongs to the player (a
// sideways swipe scrubs) or to the list around it (anything vertical, and mouse wheels that
// turn vertically). A trackpad gesture is judged by its first movement and keeps that owner to
// its end, momentum included.
class VideoScrollTakeover {
public:
    enum class ScrollTarget { undecided, videoPlayer, passthrough };
    enum class Route { player, enclosingView };

    // `precise`: the event carries pixel deltas (a trackpad) rather than wheel steps.
    Route route(Qt::ScrollPhase phase, bool precise, QPointF delta);

    ScrollTarget scrollTakeover() const { return scrollTakeover_; }
    // The sideways distance the player has taken in the current gesture.
    double accumulatedScrollingDistanceX() const { return accumulatedScrollingDistanceX_; }

private:
    Route routeChange(bool precise, QPointF delta);

    ScrollTarget scrollTakeover_ = ScrollTarget::undecided;
    double accumulatedScrollingDistanceX_ = 0;
};

}  // namespace Tavrin
