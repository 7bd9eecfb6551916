/*
 * Tests how the post list model switches feeds: which inputs keep the feed record already shown
 * and which create and save a new one, how the fetched sort order follows from a feed's stored
 * attributes, and the order of selection outputs. Feeds are built from FeedAttributes, the raw
 * stored strings, so tests can store unreadable or mixed values. listOn saves the feed, opens a
 * list on it and records its feed output. savedAttributes reads the new feed back through a fresh
 * background context to show it reached the file.
 */
#include "Tavrin/presentation/PostListViewModel.h"
#include "WindowModelStore.h"

using namespace Tavrin;
using namespace WindowModelTesting;

namespace {

// A feed's four source attributes as stored.
struct FeedAttributes {
    // Each field is the raw stored string; nullopt means the attribute is absent, printed as "-".
    std::optional<std::string> category;
    std::optional<std::string> frontpageSort;
    std::optional<std::string> subreddit;
    std::optional<std::string> subredditSort;

    friend bool operator==(const FeedAttributes&, const FeedAttributes&) = default;
    friend std::ostream& operator<<(std::ostream& out, const FeedAttributes& a) {
        auto show = [](const std::optional<std::string>& v) { return v ? *v : "-"; };
        return out << "{" << show(a.category) << ", " << show(a.frontpageSort) << ", "
                   << show(a.subreddit) << ", " << show(a.subredditSort) << "}";
    }
};

// Read in the same field order as the struct: category, frontpage sort, subreddit, subreddit sort.
FeedAttributes attributesOf(const RedditFeed& feed) {
    return {feed.frontpageCategoryRawValue(), feed.frontpageSortOrderRawValue(), feed.subreddit(),
            feed.subredditSortOrderRawValue()};
}

// Starts as home sorted by best, then overwrites all four attributes, clearing those set to
// nullopt.
RedditFeed feedWith(const FeedAttributes& a, const std::shared_ptr<Graph::Context>& context) {
    auto feed = makeFrontpageFeed(FrontpageCategory::home, FrontpageSortOrder::best, context);
    feed.setFrontpageCategoryRawValue(a.category);
    feed.setFrontpageSortOrderRawValue(a.frontpageSort);
    feed.setSubreddit(a.subreddit);
    feed.setSubredditSortOrderRawValue(a.subredditSort);
    return feed;
}

class PostList : public StoreTest {
protected:
    // A list opened on a feed with these attributes, saved as a window saves its first feed.
    std::unique_ptr<PostListViewModel> listOn(const FeedAttributes& attributes) {
        auto feed = feedWith(attributes, view());
        store->save();
        auto list = std::make_unique<PostListViewModel>(feed, store);
        // Replaces any earlier recorder; its first value is the feed the list opened on, which the
        // counts in the tests include.
        feeds = std::make_unique<Recorded<RedditFeed>>(list->outputs().feed());
        return list;
    }

    // Needs listOn to have run first.
    std::string lastFeedId() const { return feeds->last().id(); }

    // What a fresh context reads from the file: the record was saved.
    std::optional<FeedAttributes> savedAttributes(const RedditFeed& feed) {
        auto reader = container->newBackgroundContext().value();
        std::optional<FeedAttributes> saved;
        reader->performAndWait([&] {
            // Stays nullopt when the record is not in the file.
            if (reader->exists(feed.objectID()))
                saved = attributesOf(RedditFeed(reader, feed.objectID()));
        });
        return saved;
    }

    const FeedAttributes home{"home", "best", {}, {}};
    const FeedAttributes popular{"popular", "best", {}, {}};
    // A subreddit feed with no front-page attributes at all.
    const FeedAttributes rust{{}, {}, "rust", "hot"};
    std::unique_ptr<Recorded<RedditFeed>> feeds;
};

TEST_F(PostList, HomeWhileHomeIsShownKeepsTheSameFeedRecord) {
    auto list = listOn(home);
    const auto before = feedCount();
    // Asking for home while home is shown emits no feed and creates no record.
    list->inputs().showFrontpage(FrontpageCategory::home);
    EXPECT_EQ(feeds->values.size(), 1u);
    EXPECT_EQ(feedCount(), before);
}

TEST_F(PostList, AnUnreadableCategoryCountsAsHome) {
    // An unknown category counts as home, so asking for home emits no new feed.
    auto list = listOn({"frontpage-of-tomorrow", "best", {}, {}});
    list->inputs().showFrontpage(FrontpageCategory::home);
    EXPECT_EQ(feeds->values.size(), 1u);
}

TEST_F(PostList, AnotherCategoryIsANewSavedFeedSortedByBest) {
    auto list = listOn({"home", "top", {}, {}});
    // A new category starts at best, even though the shown feed was sorted by top.
    list->inputs().showFrontpage(FrontpageCategory::allPosts);
    ASSERT_EQ(feeds->values.size(), 2u);
    const FeedAttributes all{"all", "best", {}, {}};
    EXPECT_EQ(attributesOf(feeds->last()), all);
    EXPECT_EQ(savedAttributes(feeds->last()), all);
}

TEST_F(PostList, HomeFromASubredditIsANewFeed) {
    auto list = listOn(rust);
    // The new home feed has no subreddit attributes.
    list->inputs().showFrontpage(FrontpageCategory::home);
    ASSERT_EQ(feeds->values.size(), 2u);
    EXPECT_EQ(attributesOf(feeds->last()), home);
}

TEST_F(PostList, TheSameSubredditTwiceIsTwoFeedRecords) {
    auto list = listOn(home);
    const auto before = feedCount();
    list->inputs().showSubreddit("rust");
    list->inputs().showSubreddit("rust");
    ASSERT_EQ(feeds->values.size(), 3u);
    EXPECT_NE(feeds->values[1].id(), feeds->values[2].id());
    EXPECT_EQ(attributesOf(feeds->values[1]), rust);
    EXPECT_EQ(attributesOf(feeds->values[2]), rust);
    // No record is reused: each request adds one.
    EXPECT_EQ(feedCount(), before + 2);
    EXPECT_EQ(savedAttributes(feeds->values[2]), rust);
}

TEST_F(PostList, ReloadIsACopyUnderANewIdentifier) {
    // Reload copies even a mix of front-page and subreddit attributes as it is.
    const FeedAttributes odd{"popular", "rising", "rust", "new"};
    auto list = listOn(odd);
    const auto first = feeds->last();
    list->inputs().reload();
    ASSERT_EQ(feeds->values.size(), 2u);
    EXPECT_NE(lastFeedId(), first.id());
    EXPECT_FALSE(feeds->last().objectID() == first.objectID());
    EXPECT_EQ(attributesOf(feeds->last()), odd);
    // The copy is created no earlier than the feed it replaces.
    EXPECT_GE(*feeds->last().createdAt(), *first.createdAt());
    EXPECT_EQ(savedAttributes(feeds->last()), odd);
}

struct SortChange {
    FeedAttributes shown;
    SortOrder chosen;
    FeedAttributes copied;
};

// Names each table row in test output as the shown feed and the chosen order.
void PrintTo(const SortChange& c, std::ostream* out) {
    *out << c.shown << "_to_" << c.chosen.text();
}

class SortOrderChange : public PostList, public ::testing::WithParamInterface<SortChange> {};

// Sorting copies the feed under a new identifier and replaces only the chosen kind of sort.
TEST_P(SortOrderChange, CopiesTheFeedReplacingOnlyThatKindOfSort) {
    const SortChange& change = GetParam();
    auto list = listOn(change.shown);
    const auto first = lastFeedId();
    list->inputs().changeSortOrder(change.chosen);
    ASSERT_EQ(feeds->values.size(), 2u);
    EXPECT_NE(lastFeedId(), first);
    EXPECT_EQ(attributesOf(feeds->last()), change.copied);
    EXPECT_EQ(savedAttributes(feeds->last()), change.copied);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SortOrderChange,
    ::testing::Values(SortChange{{{}, {}, "rust", "hot"},
                                 SortOrder::subreddit(SubredditSortOrder::top),
                                 {{}, {}, "rust", "top"}},
                      // Whatever else the record holds is copied as it is.
                      SortChange{{"popular", {}, "rust", "hot"},
                                 SortOrder::subreddit(SubredditSortOrder::new_),
                                 {"popular", {}, "rust", "new"}},
                      SortChange{{"popular", "best", {}, {}},
                                 SortOrder::frontpage(FrontpageSortOrder::controversial),
                                 {"popular", "controversial", {}, {}}},
                      SortChange{{"all", "hot", "rust", "rising"},
                                 SortOrder::frontpage(FrontpageSortOrder::new_),
                                 {"all", "new", "rust", "rising"}}));

struct DerivedSort {
    FeedAttributes feed;
    SortOrder sortOrder;
};

void PrintTo(const DerivedSort& d, std::ostream* out) {
    *out << d.feed;
}

class SortOrderOfTheFeed : public PostList, public ::testing::WithParamInterface<DerivedSort> {};

// The list's sort order comes from the stored attributes, with defaults for unreadable or absent
// ones.
TEST_P(SortOrderOfTheFeed, IsTheOrderTheListFetches) {
    auto list = listOn(GetParam().feed);
    Recorded<SortOrder> sortOrder{list->outputs().sortOrder()};
    EXPECT_EQ(sortOrder.last(), GetParam().sortOrder);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SortOrderOfTheFeed,
    ::testing::Values(
        DerivedSort{{"popular", "top", {}, {}}, SortOrder::frontpage(FrontpageSortOrder::top)},
        DerivedSort{{"popular", "sideways", {}, {}},
                    SortOrder::frontpage(FrontpageSortOrder::best)},
        DerivedSort{{{}, {}, "rust", "rising"}, SortOrder::subreddit(SubredditSortOrder::rising)},
        DerivedSort{{{}, {}, "rust", "sideways"}, SortOrder::subreddit(SubredditSortOrder::hot)},
        DerivedSort{{{}, {}, {}, {}}, SortOrder::frontpage(FrontpageSortOrder::best)},
        // A category without its sort is no front page to fetch: the subreddit is fetched.
        DerivedSort{{"popular", {}, "rust", "new"},
                    SortOrder::subreddit(SubredditSortOrder::new_)}));

TEST_F(PostList, TheSortOrderFollowsEachNewFeed) {
    auto list = listOn(home);
    Recorded<SortOrder> sortOrder{list->outputs().sortOrder()};
    list->inputs().showSubreddit("rust");
    list->inputs().changeSortOrder(SortOrder::subreddit(SubredditSortOrder::top));
    // One order per feed: home's best, the new subreddit feed's hot, then the chosen top.
    EXPECT_EQ(sortOrder.values,
              (std::vector<SortOrder>{SortOrder::frontpage(FrontpageSortOrder::best),
                                      SortOrder::subreddit(SubredditSortOrder::hot),
                                      SortOrder::subreddit(SubredditSortOrder::top)}));
}

TEST_F(PostList, SelectionSendsThePostBeforeItsIndex) {
    auto posts = storedPosts();
    auto list = listOn(home);
    std::vector<std::string> order;
    auto postSub = list->outputs().selectedPost().subscribe([&](const auto& post) {
        order.push_back(post ? "post " + post->idRawValue() : "no post");
    });
    auto indexSub = list->outputs().selectedPostIndex().subscribe([&](const auto& index) {
        order.push_back(index ? "index " + std::to_string(*index) : "no index");
    });
    // Drops whatever the subscriptions emitted on subscribing, so only the two inputs are
    // compared.
    order.clear();
    list->inputs().selectPost(posts[1], 1);
    list->inputs().deselectPost();
    // Both selecting and deselecting send the post before its index.
    EXPECT_EQ(order, (std::vector<std::string>{"post " + posts[1].idRawValue(), "index 1",
                                               "no post", "no index"}));
}

TEST_F(PostList, CountsStartAtZero) {
    auto list = listOn(home);
    Recorded<int> count{list->outputs().numberOfPosts()};
    list->inputs().numberOfPostsChanged(25);
    // The count emits 0 before any change, then each reported count.
    EXPECT_EQ(count.values, (std::vector<int>{0, 25}));
}

}  // namespace
