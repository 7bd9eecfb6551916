#pragma once

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "Basalt/stream/Cancellable.h"
#include "Tavrin/presentation/PresentedImage.h"
#include "Tavrin/store/graph/Value.h"
#include "Tavrin/sync/ImageServiceType.h"

namespace Tavrin {

// The preview pictures of the rows near the viewport, by post. Loads only what it is asked for,
// and forgets (cancelling the load, or dropping the picture) what the list no longer keeps
// near. A failed load shows the "could not load" placeholder. Use on the GUI thread.
class PostListImageCache {
public:
    using Arrived = std::function<void(Graph::ObjectID)>;

    PostListImageCache(std::shared_ptr<ImageServiceType> imageService, Arrived arrived);

    // Starts a load unless the picture of that address is here or on its way.
    void request(Graph::ObjectID post, const QUrl& url);
    // Cancels loads of posts outside `loading` and drops pictures of posts outside `keeping`.
    void retain(const std::unordered_set<Graph::ObjectID, Graph::ObjectIDHash>& loading,
                const std::unordered_set<Graph::ObjectID, Graph::ObjectIDHash>& keeping);
    void clear();

    // The picture, once it arrived.
    const PresentedImage* image(Graph::ObjectID post) const;
    bool isLoading(Graph::ObjectID post) const;
    std::size_t pictureCount() const;
    std::size_t loadingCount() const;

private:
    struct Entry {
        QUrl url;
        std::optional<PresentedImage> image;
        Basalt::Cancellable load;
    };

    std::shared_ptr<ImageServiceType> imageService_;
    Arrived arrived_;
    std::unordered_map<Graph::ObjectID, Entry, Graph::ObjectIDHash> entries_;
    // Bumped by every clear, so that a delivery for a forgotten entry is dropped.
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace Tavrin
