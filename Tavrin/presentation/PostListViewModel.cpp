/*
 * Holds the shown feed, the selection and the post count as subjects, and swaps feeds on request.
 * Every feed change goes through showNewFeed: a new feed record is made in the store's view
 * context, the store is saved, and only then is the feed sent. Reloading and changing the sort
 * order duplicate the current feed rather than editing it.
 */
#include "Tavrin/presentation/PostListViewModel.h"

#include "Tavrin/sync/FeedRecords.h"

namespace Tavrin {

PostListViewModel::PostListViewModel(RedditFeed feed, std::shared_ptr<RedditStoreType> redditStore)
    : redditStore_(std::move(redditStore)), feed_(std::move(feed)) {}

void PostListViewModel::showNewFeed(
    const std::function<RedditFeed(const std::shared_ptr<Graph::Context>&)>& make) {
    RedditFeed feed = make(redditStore_->persistentContainer()->viewContext());
    redditStore_->save();
    feed_.send(feed);
}

void PostListViewModel::showFrontpage(FrontpageCategory category) {
    // Asking for the frontpage category already shown does nothing; any other source, including a
    // different category, gets a new feed sorted by best.
    const FeedSource shown = source(feed_.value());
    if (const auto* frontpage = std::get_if<FrontpageSource>(&shown);
        frontpage && frontpage->category == category)
        return;
    showNewFeed([category](const auto& context) {
        return makeFrontpageFeed(category, FrontpageSortOrder::best, context);
    });
}

void PostListViewModel::showSubreddit(const std::string& name) {
    // Capturing name by reference is fine because make runs inside showNewFeed, before this call
    // returns.
    showNewFeed([&name](const auto& context) {
        return makeSubredditFeed(name, SubredditSortOrder::hot, context);
    });
}

void PostListViewModel::reload() {
    showNewFeed(
        [current = feed_.value()](const auto& context) { return duplicate(current, context); });
}

void PostListViewModel::changeSortOrder(const SortOrder& sortOrder) {
    showNewFeed([current = feed_.value(), &sortOrder](const auto& context) {
        RedditFeed copy = duplicate(current, context);
        // Only the order of the matching kind is set; when neither is present, the copy keeps the
        // current order.
        if (const auto* order = sortOrder.frontpageOrder())
            copy.setFrontpageSortOrderRawValue(rawValue(*order));
        else if (const auto* order = sortOrder.subredditOrder())
            copy.setSubredditSortOrderRawValue(rawValue(*order));
        return copy;
    });
}

void PostListViewModel::selectPost(const RedditPost& post, int index) {
    // The post is sent before its index here and in deselectPost.
    selectedPost_.send(post);
    selectedPostIndex_.send(index);
}

void PostListViewModel::deselectPost() {
    selectedPost_.send(std::nullopt);
    selectedPostIndex_.send(std::nullopt);
}

void PostListViewModel::numberOfPostsChanged(int count) {
    numberOfPosts_.send(count);
}

Basalt::Stream<SortOrder> PostListViewModel::sortOrder() const {
    // The order of what the list fetches, so the menu and the posts agree.
    return feed_.stream().map([](const RedditFeed& feed) { return Tavrin::sortOrder(feed); });
}

}  // namespace Tavrin
