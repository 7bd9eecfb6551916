#include "Tavrin/ui/detail/CommentLayoutCache.h"

#include <algorithm>
#include <vector>

namespace Tavrin {

std::optional<int> CommentLayoutCache::height(Graph::ObjectID element, int width) const {
    auto found = entries_.find(element);
    if (found == entries_.end() || found->second.width != width) return std::nullopt;
    return found->second.height;
}

std::shared_ptr<const CommentLayout> CommentLayoutCache::layout(Graph::ObjectID element,
                                                                int width) {
    auto found = entries_.find(element);
    if (found == entries_.end() || found->second.width != width) return nullptr;
    found->second.lastUse = ++clock_;
    return found->second.layout;
}

void CommentLayoutCache::store(Graph::ObjectID element, int width, int height,
                               std::shared_ptr<const CommentLayout> layout) {
    auto [found, added] = entries_.try_emplace(element);
    Entry& entry = found->second;
    if (!added) --atWidth_[entry.width];
    ++atWidth_[width];
    if (entry.layout && !layout) --withDocuments_;
    if (!entry.layout && layout) ++withDocuments_;
    entry = {width, height, std::move(layout), ++clock_};
    if (withDocuments_ > documentsKept_) dropLeastRecentlyUsed();
}

void CommentLayoutCache::forget(Graph::ObjectID element) {
    auto found = entries_.find(element);
    if (found == entries_.end()) return;
    if (found->second.layout) --withDocuments_;
    --atWidth_[found->second.width];
    entries_.erase(found);
}

void CommentLayoutCache::clear() {
    entries_.clear();
    atWidth_.clear();
    withDocuments_ = 0;
}

std::size_t CommentLayoutCache::measuredCount(int width) const {
    auto found = atWidth_.find(width);
    return found == atWidth_.end() ? 0 : found->second;
}

void CommentLayoutCache::dropLeastRecentlyUsed() {
    std::vector<std::pair<std::uint64_t, Entry*>> held;
    held.reserve(withDocuments_);
    for (auto& [id, entry] : entries_)
        if (entry.layout) held.emplace_back(entry.lastUse, &entry);
    std::sort(held.begin(), held.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // A quarter goes at once, so that the sort is paid rarely.
    const std::size_t keep = documentsKept_ * 3 / 4;
    for (std::size_t i = 0; i + keep < held.size(); ++i) held[i].second->layout.reset();
    withDocuments_ = std::min(held.size(), keep);
}

}  // namespace Tavrin
