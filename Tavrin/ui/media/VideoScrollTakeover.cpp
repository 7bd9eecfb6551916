/*
 * Routes each scroll event either to the player or to the enclosing list, and keeps per-gesture
 * state: which target owns the current gesture and how far it has moved sideways for the player.
 * route must see every event of a gesture in order, because ScrollBegin resets both values and
 * routeChange fixes the owner on the first update.
 */
#include "Tavrin/ui/media/VideoScrollTakeover.h"

#include <cmath>

namespace Tavrin {

VideoScrollTakeover::Route VideoScrollTakeover::route(Qt::ScrollPhase phase, bool precise,
                                                      QPointF delta) {
    switch (phase) {
        case Qt::ScrollBegin:
            scrollTakeover_ = ScrollTarget::undecided;
            accumulatedScrollingDistanceX_ = 0;
            // Begin carries no decision yet and is routed to the player; the first update chooses
            // the owner.
            return Route::player;
        case Qt::ScrollUpdate:
            return routeChange(precise, delta);
        case Qt::NoScrollPhase:
            // A wheel step stands alone: judging it by an earlier trackpad gesture would keep
            // a vertical wheel from ever reaching the list after one sideways swipe.
            scrollTakeover_ = std::abs(delta.x()) > std::abs(delta.y()) ? ScrollTarget::videoPlayer
                                                                        : ScrollTarget::passthrough;
            if (scrollTakeover_ == ScrollTarget::videoPlayer)
                accumulatedScrollingDistanceX_ += delta.x();
            break;
        case Qt::ScrollEnd:
        // End and momentum add no distance and keep whatever owner the gesture already has.
        case Qt::ScrollMomentum:
            break;
    }
    return scrollTakeover_ == ScrollTarget::videoPlayer ? Route::player : Route::enclosingView;
}

VideoScrollTakeover::Route VideoScrollTakeover::routeChange(bool precise, QPointF delta) {
    if (scrollTakeover_ == ScrollTarget::undecided)
        scrollTakeover_ =
            (!precise || delta.y() != 0) ? ScrollTarget::passthrough : ScrollTarget::videoPlayer;
    if (scrollTakeover_ == ScrollTarget::passthrough) return Route::enclosingView;
    accumulatedScrollingDistanceX_ += delta.x();
    return Route::player;
}

}  // namespace Tavrin
