#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace Basalt {

// A hash table of linear probing in one array: no node per entry, so that ten thousand lookups
// in a row stay within a few cache misses. At most half full, so that probes stay short.
// Traits name the key that marks an empty slot and spread the keys:
//   static Key empty();  static bool isEmpty(const Key&);  static std::size_t hash(const Key&);
template <typename Key, typename Value, typename Traits>
class OpenTable {
public:
    OpenTable() = default;

    // Room for this many entries without growing.
    void reserve(std::size_t entries) {
        if (entries * 2 > slots_.size())
            rebuild(std::bit_ceil(std::max<std::size_t>(16, entries * 2)));
    }

    const Value* find(const Key& key) const {
        if (slots_.empty()) return nullptr;
        const Slot& slot = slots_[slotOf(key)];
        return Traits::isEmpty(slot.key) ? nullptr : &slot.value;
    }
    Value* find(const Key& key) { return const_cast<Value*>(std::as_const(*this).find(key)); }

    // Inserts or replaces; the value replaced, if any.
    std::optional<Value> set(const Key& key, Value value) {
        reserve(size_ + 1);
        Slot& slot = slots_[slotOf(key)];
        if (!Traits::isEmpty(slot.key)) return std::exchange(slot.value, std::move(value));
        slot = {key, std::move(value)};
        ++size_;
        return std::nullopt;
    }

    // Inserts unless the key is there already; whether it did.
    bool insert(const Key& key, Value value) {
        reserve(size_ + 1);
        Slot& slot = slots_[slotOf(key)];
        if (!Traits::isEmpty(slot.key)) return false;
        slot = {key, std::move(value)};
        ++size_;
        return true;
    }

    // The value let go, if there was one.
    std::optional<Value> erase(const Key& key) {
        if (slots_.empty()) return std::nullopt;
        std::size_t hole = slotOf(key);
        if (Traits::isEmpty(slots_[hole].key)) return std::nullopt;
        std::optional<Value> erased = std::move(slots_[hole].value);
        // Later entries of the run move back into the hole unless that would put them before
        // their home slot, so that every lookup still finds its entry before an empty slot.
        for (std::size_t next = (hole + 1) & mask_; !Traits::isEmpty(slots_[next].key);
             next = (next + 1) & mask_) {
            const std::size_t wanted = home(slots_[next].key);
            const bool staysAfterHole = hole <= next ? (hole < wanted && wanted <= next)
                                                     : (hole < wanted || wanted <= next);
            if (staysAfterHole) continue;
            slots_[hole] = std::move(slots_[next]);
            hole = next;
        }
        slots_[hole] = Slot{};
        --size_;
        return erased;
    }

    void clear() {
        slots_.clear();
        mask_ = 0;
        size_ = 0;
    }
    std::size_t size() const { return size_; }

    template <typename Visit>
    void forEach(const Visit& visit) const {
        for (const Slot& slot : slots_)
            if (!Traits::isEmpty(slot.key)) visit(slot.key, slot.value);
    }

private:
    struct Slot {
        Key key = Traits::empty();
        Value value{};
    };
    std::size_t home(const Key& key) const { return Traits::hash(key) & mask_; }
    // The key's slot, or the empty one ending its run.
    std::size_t slotOf(const Key& key) const {
        std::size_t at = home(key);
        while (!Traits::isEmpty(slots_[at].key) && !(slots_[at].key == key)) at = (at + 1) & mask_;
        return at;
    }
    void rebuild(std::size_t capacity) {
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
        mask_ = capacity - 1;
        for (Slot& slot : old)
            if (!Traits::isEmpty(slot.key)) slots_[slotOf(slot.key)] = std::move(slot);
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

}  // namespace Basalt
