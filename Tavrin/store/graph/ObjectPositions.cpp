#include "Tavrin/store/graph/ObjectPositions.h"

#include <bit>

namespace Tavrin::Graph {

ObjectPositions::ObjectPositions(const std::vector<ObjectID>& objects) {
    // At most half full, so that probes stay short.
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(8, objects.size() * 2));
    slots_.resize(capacity);
    mask_ = capacity - 1;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        for (std::size_t at = slotOf(objects[i]);; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (slot.position < 0) {
                slot = {objects[i], int(i)};
                break;
            }
            if (slot.object == objects[i]) break;
        }
    }
}

int ObjectPositions::find(ObjectID object) const {
    if (slots_.empty()) return -1;
    for (std::size_t at = slotOf(object);; at = (at + 1) & mask_) {
        const Slot& slot = slots_[at];
        if (slot.position < 0) return -1;
        if (slot.object == object) return slot.position;
    }
}

std::size_t ObjectPositions::slotOf(ObjectID object) const {
    return std::size_t(spreadHash(object) >> 32) & mask_;
}

}  // namespace Tavrin::Graph
