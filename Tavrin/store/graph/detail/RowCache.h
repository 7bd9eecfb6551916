#pragma once

#include <cstddef>
#include <list>
#include <set>
#include <unordered_map>
#include <utility>

#include "Tavrin/store/graph/PropertyObservers.h"
#include "Tavrin/store/graph/Value.h"
#include "Tavrin/store/graph/detail/RegisteredRow.h"
#include "Tavrin/store/graph/detail/UnsavedChanges.h"

namespace Tavrin::Graph::detail {

// The rows a context holds in memory. Those it may let go (read from the store, unchanged and
// unobserved) are cached, most recently used first, up to a limit.
class RowCache {
public:
    RowCache(const UnsavedChanges& unsaved, PropertyObservers& observers, std::size_t limit)
        : unsaved_(unsaved), observers_(observers), limit_(limit) {}

    std::size_t size() const { return rows_.size(); }
    bool contains(ObjectID object) const { return rows_.count(object) != 0; }
    RegisteredRow* find(ObjectID object) {
        auto it = rows_.find(object);
        return it == rows_.end() ? nullptr : &it->second;
    }
    const RegisteredRow* find(ObjectID object) const {
        auto it = rows_.find(object);
        return it == rows_.end() ? nullptr : &it->second;
    }
    // Throws when the row is not there.
    RegisteredRow& at(ObjectID object) { return rows_.at(object); }
    // Adds a row unless one is there; the row registered either way.
    RegisteredRow& add(ObjectID object, RegisteredRow&& row) {
        return rows_.emplace(object, std::move(row)).first->second;
    }
    // Lets go of a row, whatever its state.
    void forget(ObjectID object);
    // Empties the to-one relationships that point at the deleted objects.
    void forgetTargets(const std::set<ObjectID>& deleted);

    // Caches the row if it may be let go.
    void cacheRow(ObjectID object);
    // The same, then trims the cache.
    void offerToCache(ObjectID object);
    bool isReleasable(ObjectID object, const RegisteredRow& row) const;
    // The row was used: the last to be let go.
    void touch(RegisteredRow& row) {
        if (row.cached) cache_.splice(cache_.begin(), cache_, *row.cached);
    }
    // The row stays, outside the cache.
    void keep(RegisteredRow& row);
    void trim();
    void releaseCached();
    void setLimit(std::size_t rows);

private:
    const UnsavedChanges& unsaved_;
    PropertyObservers& observers_;
    std::unordered_map<ObjectID, RegisteredRow, ObjectIDHash> rows_;
    std::list<ObjectID> cache_;
    std::size_t limit_;
};

}  // namespace Tavrin::Graph::detail
