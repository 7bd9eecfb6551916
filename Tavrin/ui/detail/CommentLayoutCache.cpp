/*
 * Keeps every measured height in MeasuredHeights along with a count of heights per width, and
 * keeps laid-out documents in a map capped at documentsKept_ by a recency clock. store writes
 * both, forget removes both, and a lookup at a different width misses.
 */
#include "Tavrin/ui/detail/CommentLayoutCache.h"

#include <algorithm>
#include <vector>

namespace Tavrin {

std::optional<int> CommentLayoutCache::height(Graph::ObjectID element, int width) const {
    const auto measured = heights_.find(element);
    // A height measured at another width counts as absent, so the caller measures the row again.
    if (!measured || measured->width != width) return std::nullopt;
    return measured->height;
}

std::shared_ptr<const CommentLayout> CommentLayoutCache::layout(Graph::ObjectID element,
                                                                int width) {
    auto found = documents_.find(element);
    if (found == documents_.end() || found->second.width != width) return nullptr;
    // Each hit takes a new clock tick, which marks the entry as the most recently used.
    found->second.lastUse = ++clock_;
    return found->second.layout;
}

void CommentLayoutCache::store(Graph::ObjectID element, int width, int height,
                               std::shared_ptr<const CommentLayout> layout) {
    // Moving a row from width 300 to width 320 takes one from the count at 300 and adds one at
    // 320.
    if (const auto earlier = heights_.set(element, {width, height})) --atWidth_[earlier->width];
    ++atWidth_[width];
    // Without documents the height still stays; only the row's old documents are dropped.
    if (!layout) {
        documents_.erase(element);
        return;
    }
    documents_[element] = {width, std::move(layout), ++clock_};
    if (documents_.size() > documentsKept_) dropLeastRecentlyUsed();
}

void CommentLayoutCache::forget(Graph::ObjectID element) {
    if (const auto erased = heights_.erase(element)) --atWidth_[erased->width];
    documents_.erase(element);
}

void CommentLayoutCache::clear() {
    heights_.clear();
    atWidth_.clear();
    documents_.clear();
}

std::size_t CommentLayoutCache::measuredCount(int width) const {
    auto found = atWidth_.find(width);
    return found == atWidth_.end() ? 0 : found->second;
}

void CommentLayoutCache::dropLeastRecentlyUsed() {
    std::vector<std::pair<std::uint64_t, Graph::ObjectID>> held;
    held.reserve(documents_.size());
    for (const auto& [element, documents] : documents_)
        held.emplace_back(documents.lastUse, element);
    std::sort(held.begin(), held.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // A quarter goes at once, so that the sort is paid rarely.
    const std::size_t keep = documentsKept_ * 3 / 4;
    // With the default of 400, the 401st entry triggers this; the 101 oldest are erased, leaving
    // 300.
    for (std::size_t i = 0; i + keep < held.size(); ++i) documents_.erase(held[i].second);
}

}  // namespace Tavrin
