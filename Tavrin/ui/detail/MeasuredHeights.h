#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Tavrin/store/graph/Value.h"

namespace Tavrin {

// Row heights by element, each at the width it was measured at. The list asks for every row's
// height at each layout of a long thread: one open-addressing table, no node per entry, so that
// ten thousand lookups stay within a few cache misses.
class MeasuredHeights {
public:
    struct Measured {
        int width = 0;
        int height = 0;
    };

    std::optional<Measured> find(Graph::ObjectID element) const;
    // Replaces an earlier measurement; the earlier one, if any.
    std::optional<Measured> set(Graph::ObjectID element, Measured measured);
    // The measurement let go, if there was one.
    std::optional<Measured> erase(Graph::ObjectID element);
    void clear();
    std::size_t size() const { return size_; }

private:
    struct Slot {
        Graph::ObjectID element;  // entity -1: empty
        Measured measured;
    };
    std::size_t home(Graph::ObjectID element) const;
    std::size_t slotOf(Graph::ObjectID element) const;  // its slot, or the empty one ending its run
    void grow();

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

}  // namespace Tavrin
