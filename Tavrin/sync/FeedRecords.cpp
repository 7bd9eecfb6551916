#include "Tavrin/sync/FeedRecords.h"

#include <QUuid>
#include <limits>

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
    return FrontpageSource{FrontpageCategory::home, FrontpageSortOrder::best};
}

SortOrder sortOrder(const RedditFeed& feed) {
    const auto from = source(feed);
    if (const auto* subreddit = std::get_if<SubredditSource>(&from))
        return SortOrder::subreddit(subreddit->sortOrder);
    return SortOrder::frontpage(std::get<FrontpageSource>(from).sortOrder);
}

std::optional<RedditPage> lastPage(const RedditFeed& feed) {
    const auto& context = feed.context();
    if (!context->exists(feed.objectID())) return std::nullopt;
    const auto found = context->fetch(Queries::lastPageOfFeed(feed.id()));
    if (found.empty()) return std::nullopt;
    return RedditPage(context, found.front());
}

std::optional<RedditPost> makePost(const Threadwork::Link& link, int index,
                                   const std::string& feedId,
                                   const std::shared_ptr<Graph::Context>& context) {
    // The store's reads report their own failures and answer as if nothing were there, so a
    // failed count inserts the post, as a count of 0 would.
    if (context->count(Queries::linkInFeed(link.name.rawValue(), feedId)) > 0) return std::nullopt;
    auto post = insertRecord<RedditPost>(context);
    post.setCreatedAt(recordCreationTime());
    post.setIndex(index);
    updatePost(post, link);
    return post;
}

void addPage(const RedditFeed& feed, const std::vector<Threadwork::Link>& links,
             const Threadwork::Pagination& pagination) {
    const auto& context = feed.context();
    if (!context->exists(feed.objectID())) return;
    constexpr std::size_t indexLimit = std::numeric_limits<std::int16_t>::max();
    const auto pageIndex = feed.pages().size();
    if (pageIndex > indexLimit) return;

    auto page = insertRecord<RedditPage>(context);
    page.setCreatedAt(recordCreationTime());
    page.setIndex(int(pageIndex));
    page.setAfter(pagination.after);
    page.setBefore(pagination.before);

    const std::string feedId = feed.id();
    const auto count = std::min(links.size(), indexLimit + 1);
    for (std::size_t k = 0; k < count; ++k) {
        if (auto post = makePost(links[k], int(k), feedId, context)) post->setPage(page.objectID());
    }
    // Attached after the loop: two equal links of one page are both kept.
    auto owner = feed;
    owner.addPage(page);
}

std::optional<PageRequest> nextPageRequest(const RedditFeed& feed) {
    if (feed.pages().empty()) return PageRequest{};
    const auto last = lastPage(feed);
    if (!last) return std::nullopt;
    auto after = last->after();
    if (!after) return std::nullopt;
    return PageRequest{std::move(after)};
}

}  // namespace Tavrin
