/*
 * Creates feed records and fills them with pages of feed items, each item pointing at the one post
 * record of its link. A new feed gets a random uppercase UUID and a creation time. Its stored
 * source attributes are read back as a FeedSource, with defaults for any text that does not parse.
 * addPage and upsertPost look posts up by fullname before inserting, and addPage does every lookup
 * before its first write, so a failed read leaves the context unchanged. nextPageRequest reads the
 * last page's cursor to decide whether the post list loads another page, and from where.
 */
#include "Tavrin/sync/FeedRecords.h"

#include <QUuid>
#include <limits>
#include <map>

#include "Tavrin/store/RedditQueries.h"
#include "Tavrin/sync/PostRecords.h"

namespace Tavrin {
namespace {

RedditFeed newFeed(const std::shared_ptr<Graph::Context>& context) {
    auto feed = insertRecord<RedditFeed>(context);
    feed.setId(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
    feed.setCreatedAt(recordCreationTime());
    return feed;
}

// The record `existing` names (or a new one), filled from the link.
RedditPost storePost(const Threadwork::Link& link, std::optional<Graph::ObjectID> existing,
                     const std::shared_ptr<Graph::Context>& context) {
    // A new post record starts at index 0 with a creation time. An existing one keeps both and
    // only takes the link's fields.
    RedditPost post = existing ? RedditPost(context, *existing) : insertRecord<RedditPost>(context);
    if (!existing) {
        post.setCreatedAt(recordCreationTime());
        post.setIndex(0);
    }
    updatePost(post, link);
    return post;
}

}  // namespace

RedditFeed makeFrontpageFeed(FrontpageCategory category, FrontpageSortOrder sortOrder,
                             const std::shared_ptr<Graph::Context>& context) {
    auto feed = newFeed(context);
    feed.setFrontpageCategoryRawValue(rawValue(category));
    feed.setFrontpageSortOrderRawValue(rawValue(sortOrder));
    return feed;
}

RedditFeed makeSubredditFeed(const std::string& name, SubredditSortOrder sortOrder,
                             const std::shared_ptr<Graph::Context>& context) {
    auto feed = newFeed(context);
    feed.setSubreddit(name);
    feed.setSubredditSortOrderRawValue(rawValue(sortOrder));
    return feed;
}

// The four source attributes are copied as they are, absent values included; the copy gets its own
// ID and creation time.
RedditFeed duplicate(const RedditFeed& feed, const std::shared_ptr<Graph::Context>& context) {
    auto copy = newFeed(context);
    copy.setFrontpageCategoryRawValue(feed.frontpageCategoryRawValue());
    copy.setFrontpageSortOrderRawValue(feed.frontpageSortOrderRawValue());
    copy.setSubreddit(feed.subreddit());
    copy.setSubredditSortOrderRawValue(feed.subredditSortOrderRawValue());
    return copy;
}

FeedSource source(const RedditFeed& feed) {
    const auto category = feed.frontpageCategoryRawValue();
    const auto frontpageSort = feed.frontpageSortOrderRawValue();
    // The frontpage pair wins when both pairs are set, and a pair with one half missing is
    // skipped. A stored text that does not parse takes the default of its own kind.
    if (category && frontpageSort) {
        return FrontpageSource{
            frontpageCategory(*category).value_or(FrontpageCategory::home),
            frontpageSortOrder(*frontpageSort).value_or(FrontpageSortOrder::best)};
    }
    const auto name = feed.subreddit();
    const auto subredditSort = feed.subredditSortOrderRawValue();
    if (name && subredditSort) {
        return SubredditSource{
            *name, subredditSortOrder(*subredditSort).value_or(SubredditSortOrder::hot)};
    }
    // When neither pair is complete, the feed reads as home sorted by best.
    return FrontpageSource{FrontpageCategory::home, FrontpageSortOrder::best};
}

SortOrder sortOrder(const RedditFeed& feed) {
    const auto from = source(feed);
    if (const auto* subreddit = std::get_if<SubredditSource>(&from))
        return SortOrder::subreddit(subreddit->sortOrder);
    return SortOrder::frontpage(std::get<FrontpageSource>(from).sortOrder);
}

Basalt::Result<std::optional<RedditPage>, Graph::StoreError> lastPage(const RedditFeed& feed) {
    const auto& context = feed.context();
    // A feed that is no longer in the context has no last page, rather than an error.
    if (!context->exists(feed.objectID())) return std::optional<RedditPage>();
    auto found = context->tryFetch(Queries::lastPageOfFeed(feed.id()));
    if (!found) return Basalt::fail(std::move(found).error());
    if (found->empty()) return std::optional<RedditPage>();
    return std::optional(RedditPage(context, found->front()));
}

Basalt::Result<RedditPost, Graph::StoreError> upsertPost(
    const Threadwork::Link& link, const std::shared_ptr<Graph::Context>& context) {
    auto found = context->tryFetch(Queries::postById(link.name.rawValue()));
    if (!found) return Basalt::fail(std::move(found).error());
    // A matching record is updated; with none, a new one is inserted. When there are several
    // matches, the first is used.
    return storePost(link, found->empty() ? std::nullopt : std::optional(found->front()), context);
}

Basalt::Result<Basalt::Unit, Graph::StoreError> addPage(const RedditFeed& feed,
                                                        const std::vector<Threadwork::Link>& links,
                                                        const Threadwork::Pagination& pagination) {
    const auto& context = feed.context();
    const auto failuresBefore = context->readFailures();
    // A false from exists() counts as a failure only when the read-failure counter moved.
    // Otherwise the feed is gone and there is nothing to add.
    if (!context->exists(feed.objectID())) {
        if (context->readFailures() != failuresBefore)
            return Basalt::fail(Graph::StoreError{"reading the feed failed"});
        return Basalt::Unit{};
    }
    // The limit is 32767, the largest int16, and both page and item indices stay within it. A feed
    // that already holds 32768 pages gets no more, and at most 32768 links of one page are stored.
    constexpr std::size_t indexLimit = std::numeric_limits<std::int16_t>::max();
    const auto pageIndex = feed.pages().size();
    if (pageIndex > indexLimit)
        return Basalt::fail(Graph::StoreError{"the feed holds as many pages as it can"});

    // Every lookup first, so that a failed one leaves the context as it was.
    const std::string feedId = feed.id();
    const auto count = std::min(links.size(), indexLimit + 1);
    std::vector<std::optional<Graph::ObjectID>> stored(count);
    // shown is read before any item of this page exists, so a link that appears twice on this page
    // counts as not shown both times.
    std::vector<bool> shown(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::string fullname = links[k].name.rawValue();
        auto inFeed = context->tryFetch(Queries::linkInFeed(fullname, feedId));
        if (!inFeed) return Basalt::fail(std::move(inFeed).error());
        // A link already in one of the feed's pages gets no item here, though its post is still
        // looked up.
        shown[k] = !inFeed->empty();
        auto found = context->tryFetch(Queries::postById(fullname));
        if (!found) return Basalt::fail(std::move(found).error());
        if (!found->empty()) stored[k] = found->front();
    }
    if (context->readFailures() != failuresBefore)
        return Basalt::fail(Graph::StoreError{"reading the feed's pages failed"});

    auto page = insertRecord<RedditPage>(context);
    page.setCreatedAt(recordCreationTime());
    // The new page follows the existing ones: a feed with two pages gives this one index 2.
    page.setIndex(int(pageIndex));
    page.setAfter(pagination.after);
    page.setBefore(pagination.before);
    // A link twice on one page: one record, two items.
    std::map<std::string, Graph::ObjectID> storedHere;
    for (std::size_t k = 0; k < count; ++k) {
        if (shown[k]) continue;
        const std::string fullname = links[k].name.rawValue();
        if (auto here = storedHere.find(fullname); here != storedHere.end())
            stored[k] = here->second;
        const RedditPost post = storePost(links[k], stored[k], context);
        storedHere.emplace(fullname, post.objectID());
        auto item = insertRecord<RedditFeedItem>(context);
        // The item index is the link's position in the response, so skipped links leave gaps: for
        // links a, b, c with b already shown, the items get indices 0 and 2.
        item.setIndex(int(k));
        item.setPost(post.objectID());
        item.setPage(page.objectID());
    }
    // The page is attached to the feed last, after all of its items exist.
    auto owner = feed;
    owner.addPage(page);
    return Basalt::Unit{};
}

std::vector<Graph::ObjectID> postsOfFeed(Graph::Context& context, const std::string& feedId) {
    std::vector<Graph::ObjectID> posts;
    for (const auto& id : context.fetch(Queries::itemsOfFeed(feedId))) {
        // Items without a post are skipped; the order is the query's order.
        if (auto post = context.toOne(id, "post")) posts.push_back(*post);
    }
    return posts;
}

Basalt::Result<std::optional<PageRequest>, Graph::StoreError> nextPageRequest(
    const RedditFeed& feed) {
    // A failed read is not the end of the feed: the list says it failed, with Retry.
    auto last = lastPage(feed);
    if (!last) return Basalt::fail(std::move(last).error());
    // A feed with no pages asks for the first page, which has no cursor.
    if (!*last) return std::optional(PageRequest{});
    auto after = (*last)->after();
    // A last page without an after cursor means the listing has ended, so there is no request.
    if (!after) return std::optional<PageRequest>();
    return std::optional(PageRequest{std::move(after)});
}

}  // namespace Tavrin
