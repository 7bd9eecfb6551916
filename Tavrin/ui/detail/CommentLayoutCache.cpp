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
    if (layout)
        withDocuments_.insert(element);
    else
        withDocuments_.erase(element);
    entry = {width, height, std::move(layout), ++clock_};
    if (withDocuments_.size() > documentsKept_) dropLeastRecentlyUsed();
}

void CommentLayoutCache::forget(Graph::ObjectID element) {
    auto found = entries_.find(element);
    if (found == entries_.end()) return;
    withDocuments_.erase(element);
    --atWidth_[found->second.width];
    entries_.erase(found);
}

void CommentLayoutCache::clear() {
    entries_.clear();
    atWidth_.clear();
    withDocuments_.clear();
}

std::size_t CommentLayoutCache::measuredCount(int width) const {
    auto found = atWidth_.find(width);
    return found == atWidth_.end() ? 0 : found->second;
}

void CommentLayoutCache::dropLeastRecentlyUsed() {
    // Only the rows holding documents, not every measured row of a long thread.
    std::vector<std::pair<std::uint64_t, Graph::ObjectID>> held;
    held.reserve(withDocuments_.size());
    for (const auto& element : withDocuments_)
        held.emplace_back(entries_.at(element).lastUse, element);
    std::sort(held.begin(), held.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // A quarter goes at once, so that the sort is paid rarely.
    const std::size_t keep = documentsKept_ * 3 / 4;
    for (std::size_t i = 0; i + keep < held.size(); ++i) {
        entries_.at(held[i].second).layout.reset();
        withDocuments_.erase(held[i].second);
    }
}

}  // namespace Tavrin
