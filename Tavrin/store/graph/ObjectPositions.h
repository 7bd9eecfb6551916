#pragma once

#include <cstdint>
#include <vector>

#include "Tavrin/store/graph/Value.h"

namespace Tavrin::Graph {

// Where each object of a result list stands: an open-addressing table built in one pass, with no
// allocation per entry, since a live query over a long thread builds one after every change.
// An object listed twice keeps its first position.
class ObjectPositions {
public:
    ObjectPositions() = default;
    explicit ObjectPositions(const std::vector<ObjectID>& objects);

    // -1 when the object is not listed.
    int find(ObjectID object) const;
    bool contains(ObjectID object) const { return find(object) >= 0; }

private:
    struct Slot {
        ObjectID object;
        int position = -1;  // -1: empty
    };
    std::size_t slotOf(ObjectID object) const;

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

}  // namespace Tavrin::Graph
