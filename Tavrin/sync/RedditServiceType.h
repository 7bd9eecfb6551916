#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Basalt/Result.h"
#include "Tavrin/store/RedditRecords.h"
#include "Threadwork/client/RedditApiServiceType.h"

namespace Tavrin {

using Threadwork::ApiSingle;

// The one writer of network data into the store. Every operation takes object identifiers
// (or a link's bare identifier) and answers with a single-shot stream.
class RedditServiceType {
public:
    virtual ~RedditServiceType() = default;

    // Fetches and stores the feed's next page. The value and the completion arrive on the main
    // thread, the page stored and saved.
    virtual ApiSingle<Threadwork::LinkPage> loadNextPage(
        Graph::ObjectID feed, std::optional<Threadwork::ThingId> after) = 0;
    // Fetches the post's comment tree into rows; delivered on the main thread.
    virtual ApiSingle<Basalt::Unit> loadComments(Graph::ObjectID post) = 0;
    // Expands a placeholder row. Starts when called, not when subscribed; delivered on the main
    // thread, with the request's error when it fails.
    virtual ApiSingle<Basalt::Unit> loadMoreComments(Graph::ObjectID post,
                                                     Graph::ObjectID placeholder,
                                                     std::vector<Threadwork::ThingId> children) = 0;
    // A new standalone post with its comment rows, as a record of the view context.
    virtual ApiSingle<RedditPost> loadPost(const std::string& id) = 0;
    // Votes as pressed; the service's answer arrives on the background context's queue.
    virtual ApiSingle<bool> vote(Graph::ObjectID post, Threadwork::VoteAction pressed) = 0;
};

// Gives the synchronisation service to whoever needs it.
class HasRedditService {
public:
    virtual ~HasRedditService() = default;
    virtual std::shared_ptr<RedditServiceType> redditService() const = 0;
};

}  // namespace Tavrin
