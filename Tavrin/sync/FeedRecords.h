#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Basalt/Result.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/sync/SortOrder.h"
#include "Threadwork/model/Link.h"

namespace Tavrin {

// Feeds are created on the view context, which the caller saves before using the feed. A feed
// is never changed once a post list shows it: another listing is another feed.
RedditFeed makeFrontpageFeed(FrontpageCategory category, FrontpageSortOrder sortOrder,
                             const std::shared_ptr<Graph::Context>& context);
RedditFeed makeSubredditFeed(const std::string& name, SubredditSortOrder sortOrder,
                             const std::shared_ptr<Graph::Context>& context);
// A new feed with the same four source attributes, absent ones staying absent.
RedditFeed duplicate(const RedditFeed& feed, const std::shared_ptr<Graph::Context>& context);

// Unknown stored texts read as the defaults: home, best, and hot for a subreddit.
FeedSource source(const RedditFeed& feed);
SortOrder sortOrder(const RedditFeed& feed);

// The page with the highest index, or none; a failed read of the store is an error.
Basalt::Result<std::optional<RedditPage>, Graph::StoreError> lastPage(const RedditFeed& feed);

// Appends a page with one item per link the feed does not show yet, each naming the one post
// record of its link (created or updated). Runs on the feed's context. A failed read of the
// store is an error and leaves the context as it was: a lookup that failed must not become a
// second record of a post.
Basalt::Result<Basalt::Unit, Graph::StoreError> addPage(const RedditFeed& feed,
                                                        const std::vector<Threadwork::Link>& links,
                                                        const Threadwork::Pagination& pagination);

// The one record of the link's fullname, created or updated from the link.
Basalt::Result<RedditPost, Graph::StoreError> upsertPost(
    const Threadwork::Link& link, const std::shared_ptr<Graph::Context>& context);

// The posts a feed shows, in page order.
std::vector<Graph::ObjectID> postsOfFeed(Graph::Context& context, const std::string& feedId);

// What a post list asks for next: the page after `after` (none for the first page).
struct PageRequest {
    std::optional<Threadwork::ThingId> after;
};
// The post list's rule, on the view context: the first page for a feed without pages, the
// page after the last page's cursor, and nothing once the last page has no cursor.
// A failed read of the store is an error, never "no more pages".
Basalt::Result<std::optional<PageRequest>, Graph::StoreError> nextPageRequest(
    const RedditFeed& feed);

}  // namespace Tavrin
