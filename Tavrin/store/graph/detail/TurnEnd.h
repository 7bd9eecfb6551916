#pragma once

#include <functional>
#include <utility>

namespace Tavrin::Graph::detail {

// The end of a context's turn, scheduled once by the first part that needs it in the turn: a
// report waiting to be sent, a read snapshot to let go.
class TurnEnd {
public:
    explicit TurnEnd(std::function<void()> schedule) : schedule_(std::move(schedule)) {}

    // Checked on every change noted: the flag spares a call per change.
    void require() {
        if (scheduled_) return;
        scheduled_ = true;
        schedule_();
    }
    // The turn ended: the next that needs its end schedules another.
    void reached() { scheduled_ = false; }

private:
    std::function<void()> schedule_;
    bool scheduled_ = false;
};

}  // namespace Tavrin::Graph::detail
