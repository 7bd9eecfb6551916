#pragma once

#include <QScrollArea>

namespace Tavrin {

// A scroll area that keeps only the gestures running along its own direction: a mostly
// horizontal swipe scrolls a horizontal gallery, a mostly vertical one goes on to the list
// around it. A trackpad gesture is judged once, at its start, and its later events (momentum
// included) follow that judgement; a mouse wheel step is judged on its own.
class GuidedScrollView : public QScrollArea {
    Q_OBJECT

public:
    enum class ScrollDirection { vertical, horizontal };

    explicit GuidedScrollView(ScrollDirection direction, QWidget* parent = nullptr);

    ScrollDirection scrollDirection() const { return scrollDirection_; }
    // Whether the gesture under way is this view's.
    bool currentScrollMatches() const { return currentScrollMatches_; }

    // Whether an event with these deltas runs along the direction.
    static bool matches(ScrollDirection direction, QPointF delta);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    ScrollDirection scrollDirection_;
    bool currentScrollMatches_ = false;
};

}  // namespace Tavrin
