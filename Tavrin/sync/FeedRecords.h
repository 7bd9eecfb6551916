#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// The page with the highest index, or none.
std::optional<RedditPage> lastPage(const RedditFeed& feed);

// Appends a page with one post per link the feed does not show yet. Runs on the feed's
// context.
void addPage(const RedditFeed& feed, const std::vector<Threadwork::Link>& links,
             const Threadwork::Pagination& pagination);

// A new post at `index` for a link that no page of the feed holds yet; none when one does.
std::optional<RedditPost> makePost(const Threadwork::Link& link, int index,
                                   const std::string& feedId,
                                   const std::shared_ptr<Graph::Context>& context);

// What a post list asks for next: the page after `after` (none for the first page).
struct PageRequest {
    std::optional<Threadwork::ThingId> after;
};
// The post list's rule, on the view context: the first page for a feed without pages, the
// page after the last page's cursor, and nothing once the last page has no cursor.
std::optional<PageRequest> nextPageRequest(const RedditFeed& feed);

}  // namespace Tavrin
