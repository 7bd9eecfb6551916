/*
 * Keeps one entry per post: the address asked for, the picture once delivered, and the cancellable
 * handle of its load. request starts a load through the image service, and a delivery lambda later
 * fills the entry and calls the arrived callback. retain and clear prune entries, and an entry's
 * handle goes with it. A shared generation counter, read through a weak pointer, lets a delivery
 * tell whether the cache was cleared or destroyed since its load began.
 */
#include "Tavrin/ui/postlist/PostListImageCache.h"

#include "Tavrin/presentation/PostListRowSnapshot.h"

namespace Tavrin {

PostListImageCache::PostListImageCache(std::shared_ptr<ImageServiceType> imageService,
                                       Arrived arrived)
    : imageService_(std::move(imageService)), arrived_(std::move(arrived)) {}

void PostListImageCache::request(Graph::ObjectID post, const QUrl& url) {
    auto found = entries_.find(post);
    // Same post and same address means the picture is already here or loading, so nothing is
    // started twice.
    if (found != entries_.end() && found->second.url == url) return;
    // A new address replaces the old picture (and cancels its load).
    entries_.erase(post);
    entries_[post].url = url;
    // A test-data address is drawn during subscribe, before the handle is stored: the entry is
    // looked up again rather than held.
    std::weak_ptr<int> generation = generation_;
    const int current = *generation_;
    auto deliver = [this, post, url, generation, current](std::optional<QImage> image) {
        auto alive = generation.lock();
        // The weak pointer fails once the cache is gone, and the number differs after a clear;
        // either way the lambda must not touch entries_.
        if (!alive || *alive != current) return;
        auto entry = entries_.find(post);
        // A later request for this post with another address replaced the entry, so this stale
        // picture is dropped.
        if (entry == entries_.end() || entry->second.url != url) return;
        // A null image counts as a failed load, the same as an error.
        entry->second.image = image && !image->isNull() ? PresentedImage::loaded(*image)
                                                        : PostListRow::loadFailedPlaceholder();
        if (arrived_) arrived_(post);
    };
    Basalt::Cancellable load = imageService_->loadImage(url).subscribe(
        [deliver](QImage image) { deliver(std::move(image)); },
        [deliver](ImageError) { deliver(std::nullopt); });
    auto entry = entries_.find(post);
    // Only an entry still waiting for this same address takes the handle; one filled during
    // subscribe, or already replaced, does not.
    if (entry != entries_.end() && entry->second.url == url && !entry->second.image)
        entry->second.load = std::move(load);
}

void PostListImageCache::retain(
    const std::unordered_set<Graph::ObjectID, Graph::ObjectIDHash>& loading,
    const std::unordered_set<Graph::ObjectID, Graph::ObjectIDHash>& keeping) {
    std::erase_if(entries_, [&](const auto& item) {
        const auto& [post, entry] = item;
        // A waiting entry survives only inside the load window and a loaded one inside the wider
        // keep window: a post in keeping but not in loading loses its pending load yet keeps an
        // arrived picture.
        if (!entry.image) return !loading.contains(post);
        return !keeping.contains(post);
    });
}

void PostListImageCache::clear() {
    // Bumped before clearing, so deliveries already in flight see a new generation and return.
    ++*generation_;
    entries_.clear();
}

const PresentedImage* PostListImageCache::image(Graph::ObjectID post) const {
    auto found = entries_.find(post);
    if (found == entries_.end() || !found->second.image) return nullptr;
    return &*found->second.image;
}

bool PostListImageCache::isLoading(Graph::ObjectID post) const {
    auto found = entries_.find(post);
    return found != entries_.end() && !found->second.image;
}

std::size_t PostListImageCache::pictureCount() const {
    return std::size_t(std::count_if(entries_.begin(), entries_.end(), [](const auto& item) {
        return item.second.image.has_value();
    }));
}

std::size_t PostListImageCache::loadingCount() const {
    // Every entry either has a picture or is still loading, so the two counts add up to the entry
    // count.
    return entries_.size() - pictureCount();
}

}  // namespace Tavrin
