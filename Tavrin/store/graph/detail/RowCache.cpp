#include "Tavrin/store/graph/detail/RowCache.h"

#include <algorithm>

namespace Tavrin::Graph::detail {

void RowCache::forget(ObjectID object) {
    auto it = rows_.find(object);
    if (it == rows_.end()) return;
    keep(it->second);
    rows_.erase(it);
}

void RowCache::forgetTargets(const std::set<ObjectID>& deleted) {
    for (auto& [object, row] : rows_) {
        for (auto& target : row.values.toOnes) {
            if (target && deleted.count(*target)) target.reset();
        }
    }
}

bool RowCache::isReleasable(ObjectID object, const RegisteredRow& row) const {
    return row.fromStore && !row.base && !unsaved_.isChanged(object) &&
           !unsaved_.isDeleted(object) && !observers_.isObserved(object);
}

void RowCache::cacheRow(ObjectID object) {
    auto it = rows_.find(object);
    if (it == rows_.end() || it->second.cached || !isReleasable(object, it->second)) return;
    cache_.push_front(object);
    it->second.cached = cache_.begin();
}

void RowCache::offerToCache(ObjectID object) {
    cacheRow(object);
    trim();
}

void RowCache::keep(RegisteredRow& row) {
    if (!row.cached) return;
    cache_.erase(*row.cached);
    row.cached.reset();
}

void RowCache::trim() {
    // Rows whose last observer went away may be let go again.
    for (const auto& object : observers_.takeUnobserved()) cacheRow(object);
    while (cache_.size() > limit_) {
        const ObjectID oldest = cache_.back();
        cache_.pop_back();
        auto it = rows_.find(oldest);
        if (it == rows_.end()) continue;
        it->second.cached.reset();
        // Observed since it was cached: it stays, outside the cache, until unobserved.
        if (isReleasable(oldest, it->second)) rows_.erase(it);
    }
}

void RowCache::releaseCached() {
    const std::size_t limit = std::exchange(limit_, 0);
    trim();
    limit_ = limit;
}

void RowCache::setLimit(std::size_t rows) {
    // The row just read is always kept until its caller is done with it.
    limit_ = std::max<std::size_t>(1, rows);
    trim();
}

}  // namespace Tavrin::Graph::detail
