#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>

#include "Tavrin/store/graph/ObjectIDTable.h"

namespace Tavrin {

// What a row's layout was made for: the row's identity, the generation of its content (the
// model bumps it whenever the row shows something else), the width, and a height the layout
// fits within (0: none).
struct RowKey {
    Graph::ObjectID row;
    std::uint64_t generation = 0;
    int width = 0;
    int bound = 0;

    // The identity of a row that shows no record (a header, say): the n-th of its kind.
    static Graph::ObjectID ownRow(std::int64_t n) { return {std::numeric_limits<int>::max(), n}; }
};

// The one owner of a list's row layouts: every row's height, and the laid-out texts of the
// rows used most recently, by RowKey. A row is measured when a key of it is first asked for,
// never while painting: the view lays out the rows it will paint first (prepare) and paint
// reads what was laid out (laidOut). A row whose key changed is measured again when next
// asked; nothing else lets a height go stale.
template <typename Layout>
class RowLayoutStore {
public:
    struct Measured {
        int height = 0;
        std::shared_ptr<const Layout> layout;  // null: only the height is kept
    };
    // Lays a row (by its place in the model) out at the key's width.
    using Measure = std::function<Measured(int row, const RowKey& key)>;

    RowLayoutStore(std::size_t layoutsKept, Measure measure)
        : layoutsKept_(layoutsKept), measure_(std::move(measure)) {}

    std::optional<int> knownHeight(const RowKey& key) const {
        const Entry* entry = heights_.find(key.row);
        if (!entry || !entry->holds(key)) return std::nullopt;
        return entry->height;
    }
    // Measures the row if its height is not known for this key.
    int height(int row, const RowKey& key) {
        if (auto known = knownHeight(key)) return *known;
        return measure(row, key).height;
    }
    // Lays the row out if its layout is not kept for this key.
    std::shared_ptr<const Layout> layout(int row, const RowKey& key) {
        if (auto kept = laidOut(key)) return kept;
        return measure(row, key).layout;
    }
    // What was laid out for this key, or null: all that painting reads.
    std::shared_ptr<const Layout> laidOut(const RowKey& key) const {
        auto found = layouts_.find(key.row);
        if (found == layouts_.end() || !found->second.entry.holds(key)) return nullptr;
        recentlyUsed_.splice(recentlyUsed_.begin(), recentlyUsed_, found->second.use);
        return found->second.layout;
    }

    // After the row's content changed: measured again now if it was measured at this width
    // before. Whether its height may differ (a row never measured here may).
    bool remeasure(int row, const RowKey& key) {
        const Entry* entry = heights_.find(key.row);
        if (!entry || entry->width != key.width || entry->bound != key.bound) return true;
        if (entry->holds(key)) return false;
        const int before = entry->height;
        return measure(row, key).height != before;
    }

    // A row that left the list.
    void forget(Graph::ObjectID row) {
        if (auto erased = heights_.erase(row)) --atWidth_[erased->width];
        auto found = layouts_.find(row);
        if (found == layouts_.end()) return;
        recentlyUsed_.erase(found->second.use);
        layouts_.erase(found);
    }
    // Every layout depends on something that changed for all rows (palette, text size).
    void clear() {
        heights_.clear();
        atWidth_.clear();
        layouts_.clear();
        recentlyUsed_.clear();
    }

    // Rows whose height is known at this width, whatever their generation.
    std::size_t measuredCount(int width) const {
        auto found = atWidth_.find(width);
        return found == atWidth_.end() ? 0 : found->second;
    }
    std::size_t measuredCount() const { return heights_.size(); }
    std::size_t layoutCount() const { return layouts_.size(); }

private:
    struct Entry {
        std::uint64_t generation = 0;
        int width = 0;
        int bound = 0;
        int height = 0;

        bool holds(const RowKey& key) const {
            return generation == key.generation && width == key.width && bound == key.bound;
        }
    };
    struct Kept {
        Entry entry;
        std::shared_ptr<const Layout> layout;
        std::list<Graph::ObjectID>::iterator use;
    };

    Measured measure(int row, const RowKey& key) {
        Measured measured = measure_(row, key);
        const Entry entry{key.generation, key.width, key.bound, measured.height};
        if (auto replaced = heights_.set(key.row, entry)) --atWidth_[replaced->width];
        ++atWidth_[key.width];
        keep(key.row, entry, measured.layout);
        return measured;
    }
    void keep(Graph::ObjectID row, const Entry& entry, std::shared_ptr<const Layout> layout) {
        auto found = layouts_.find(row);
        if (!layout) {
            if (found != layouts_.end()) {
                recentlyUsed_.erase(found->second.use);
                layouts_.erase(found);
            }
            return;
        }
        if (found != layouts_.end()) {
            found->second.entry = entry;
            found->second.layout = std::move(layout);
            recentlyUsed_.splice(recentlyUsed_.begin(), recentlyUsed_, found->second.use);
            return;
        }
        recentlyUsed_.push_front(row);
        layouts_.emplace(row, Kept{entry, std::move(layout), recentlyUsed_.begin()});
        while (layouts_.size() > layoutsKept_) {
            layouts_.erase(recentlyUsed_.back());
            recentlyUsed_.pop_back();
        }
    }

    std::size_t layoutsKept_;
    Measure measure_;
    Graph::ObjectIDTable<Entry> heights_;
    std::unordered_map<int, std::size_t> atWidth_;
    std::unordered_map<Graph::ObjectID, Kept, Graph::ObjectIDHash> layouts_;
    mutable std::list<Graph::ObjectID> recentlyUsed_;  // most recent first
};

}  // namespace Tavrin
