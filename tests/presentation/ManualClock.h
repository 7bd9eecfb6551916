#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <utility>

#include "Basalt/stream/Scheduler.h"

namespace WindowModelTesting {

// A scheduler whose time moves only when the test says: work runs at once, timers when the
// clock is advanced past them, in the order they fall due. For the test thread only.
class ManualClock final : public Basalt::Scheduler {
public:
    void schedule(Work work) override { work(); }
    void scheduleAfter(std::chrono::milliseconds delay, Work work) override {
        timers_.emplace(std::make_pair(now_ + delay, next_++), std::move(work));
    }
    bool isCurrent() const override { return true; }

    void advance(std::chrono::milliseconds by) {
        const auto until = now_ + by;
        while (!timers_.empty() && timers_.begin()->first.first <= until) {
            auto timer = timers_.extract(timers_.begin());
            now_ = timer.key().first;
            timer.mapped()();
        }
        now_ = until;
    }

private:
    std::chrono::milliseconds now_{0};
    std::uint64_t next_ = 0;
    std::map<std::pair<std::chrono::milliseconds, std::uint64_t>, Work> timers_;
};

}  // namespace WindowModelTesting
