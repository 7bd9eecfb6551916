/*
 * An open-addressing table with linear probing. A slot whose element has a negative entity is
 * empty, the capacity is a power of two starting at 16, and set grows the table before it passes
 * half full. Erasing shifts later entries back instead of leaving markers, so a probe can always
 * stop at the first empty slot.
 */
#include "Tavrin/ui/detail/MeasuredHeights.h"

#include <algorithm>
#include <utility>

namespace Tavrin {

namespace {
bool isEmpty(Graph::ObjectID element) {
    return element.entity < 0;
}
}  // namespace

std::size_t MeasuredHeights::home(Graph::ObjectID element) const {
    // Takes the hash's upper 32 bits, masked to the capacity: with 16 slots only the low 4 of
    // those bits remain.
    return std::size_t(Graph::spreadHash(element) >> 32) & mask_;
}

std::size_t MeasuredHeights::slotOf(Graph::ObjectID element) const {
    std::size_t at = home(element);
    while (!isEmpty(slots_[at].element) && slots_[at].element != element) at = (at + 1) & mask_;
    return at;
}

std::optional<MeasuredHeights::Measured> MeasuredHeights::find(Graph::ObjectID element) const {
    if (slots_.empty()) return std::nullopt;
    const Slot& slot = slots_[slotOf(element)];
    if (isEmpty(slot.element)) return std::nullopt;
    return slot.measured;
}

std::optional<MeasuredHeights::Measured> MeasuredHeights::set(Graph::ObjectID element,
                                                              Measured measured) {
    // At most half full, so that probes stay short.
    if ((size_ + 1) * 2 > slots_.size()) grow();
    Slot& slot = slots_[slotOf(element)];
    if (!isEmpty(slot.element)) return std::exchange(slot.measured, measured);
    slot = {element, measured};
    ++size_;
    return std::nullopt;
}

std::optional<MeasuredHeights::Measured> MeasuredHeights::erase(Graph::ObjectID element) {
    if (slots_.empty()) return std::nullopt;
    std::size_t hole = slotOf(element);
    if (isEmpty(slots_[hole].element)) return std::nullopt;
    const Measured erased = slots_[hole].measured;
    // Later entries of the run move back into the hole unless that would put them before
    // their home slot, so that every lookup still finds its entry before an empty slot.
    for (std::size_t next = (hole + 1) & mask_; !isEmpty(slots_[next].element);
         next = (next + 1) & mask_) {
        const std::size_t wanted = home(slots_[next].element);
        const bool staysAfterHole =
            hole <= next ? (hole < wanted && wanted <= next) : (hole < wanted || wanted <= next);
        if (staysAfterHole) continue;
        slots_[hole] = slots_[next];
        hole = next;
    }
    slots_[hole] = Slot{};
    --size_;
    return erased;
}

void MeasuredHeights::clear() {
    slots_.clear();
    mask_ = 0;
    size_ = 0;
}

void MeasuredHeights::grow() {
    const std::size_t capacity = std::max<std::size_t>(16, slots_.size() * 2);
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
    mask_ = slots_.size() - 1;
    size_ = 0;
    // Reinserting through set counts size_ up again. The new table is at most a quarter full, so
    // set does not grow it again.
    for (const Slot& slot : old)
        if (!isEmpty(slot.element)) set(slot.element, slot.measured);
}

}  // namespace Tavrin
