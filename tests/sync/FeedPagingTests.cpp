/*
 * Drives the sync service's next-page loading against a fake HTTP service that replays listing
 * fixtures, then checks what the feed records hold. Each test registers replies for a path,
 * creates a feed on the view context and saves the store, then pages through it with loadNext.
 * loadNext first asks the same next-page rule the post list uses and only then calls loadNextPage.
 * Results are read back through shown, which lists each feed item as post id, page index and
 * position within its page, so gaps and repeats in the stored order are visible. The fake
 * service's recorded requests show which cursor each load sent.
 */
#include <SQLiteCpp/Database.h>

#include "SyncFixture.h"
#include "Tavrin/sync/FeedRecords.h"

using namespace Tavrin;
using namespace SyncTesting;
using TestSupport::Reply;
using Threadwork::ThingId;

namespace {

struct ShownPost {
    std::string id;
    int page;
    int index;
    friend bool operator==(const ShownPost&, const ShownPost&) = default;
};

std::ostream& operator<<(std::ostream& out, const ShownPost& p) {
    return out << p.id << "@" << p.page << "." << p.index;
}

// Reads data.name from a listing child's JSON; every lookup is dereferenced at once, so the child
// must carry that field, as the fixtures' links do.
std::string nameOf(const std::string& child) {
    auto json = Basalt::readJSON(child);
    return *json->asObject()->find("data")->asObject()->find("name")->asString();
}

class FeedPaging : public SyncTest {
protected:
    // Saves at once so the feed is in the store before any load names it by object ID.
    RedditFeed homeFeed() {
        auto feed = makeFrontpageFeed(FrontpageCategory::home, FrontpageSortOrder::best, view());
        store.save();
        return feed;
    }

    // The post list's query, on the view context.
    std::vector<ShownPost> shown(const RedditFeed& feed) {
        std::vector<ShownPost> out;
        // The order of rows is the order the query returns; the expected lists are written page by
        // page and, within a page, by item index.
        for (const auto& id : view()->fetch(Queries::itemsOfFeed(feed.id()))) {
            RedditFeedItem item(view(), id);
            out.push_back({RedditPost(view(), *item.post()).idRawValue(),
                           RedditPage(view(), *item.page()).index(), item.index()});
        }
        return out;
    }

    // The post list's rule, then the service: false when the rule starts nothing.
    bool loadNext(const RedditFeed& feed) {
        // The rule's answer is a result holding an optional request: an error fails the test here
        // and still returns false, and an empty request means there is no further page, so nothing
        // is fetched.
        auto request = nextPageRequest(feed);
        EXPECT_TRUE(request.ok());
        if (!request || !*request) return false;
        // The request's after cursor is absent for the first page and is passed on unchanged.
        auto loaded = await(sync->loadNextPage(feed.objectID(), (*request)->after));
        EXPECT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
        return true;
    }
};

// Three replies in turn: a fixture, a listing built here whose cursor is t3_second, then a fixture
// whose page carries no cursor.
TEST_F(FeedPaging, ThreePagesThenTheEnd) {
    const auto first = childrenOf("listing-best-02.json");
    const auto more = childrenOf("listing-best-01.json");
    const auto last = childrenOf("listing-subreddit-top-01.json");
    // Page 1 repeats page 0's third link at its own position 1.
    const std::vector<std::string> second{more[0], first[2], more[1]};
    service.on("/best", {Reply::fixture("listing-best-02.json"),
                         Reply::json(200, listing(second, "t3_second")),
                         Reply::fixture("listing-subreddit-top-01.json")});
    auto feed = homeFeed();

    ASSERT_TRUE(loadNext(feed));
    ASSERT_TRUE(loadNext(feed));
    ASSERT_TRUE(loadNext(feed));
    // The fourth call finds no cursor and sends nothing, which is why exactly three requests are
    // recorded below.
    EXPECT_FALSE(loadNext(feed)) << "the last page has no cursor";

    const auto requests = service.requests("/best");
    ASSERT_EQ(requests.size(), 3u);
    // The first request has no after; the second carries page 0's cursor, and the third carries
    // the cursor of the built listing.
    EXPECT_FALSE(requests[0].query.hasQueryItem("after"));
    EXPECT_EQ(requests[1].query.queryItemValue("after"), "t3_ikmxz9");
    EXPECT_EQ(requests[2].query.queryItemValue("after"), "t3_second");

    std::vector<ShownPost> expected;
    for (std::size_t k = 0; k < first.size(); ++k)
        expected.push_back({nameOf(first[k]), 0, int(k)});
    expected.push_back({nameOf(more[0]), 1, 0});
    expected.push_back({nameOf(more[1]), 1, 2});  // the repeated link left a gap
    for (std::size_t k = 0; k < last.size(); ++k) expected.push_back({nameOf(last[k]), 2, int(k)});
    EXPECT_EQ(shown(feed), expected);

    // All Page records sorted by index ascending: the first keeps the cursor it was fetched with,
    // the last keeps none.
    auto pages = view()->fetch({"Page", {}, {{"index"}}, std::nullopt, 0, {}});
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(RedditPage(view(), pages[0]).afterRawValue(), "t3_ikmxz9");
    EXPECT_EQ(RedditPage(view(), pages[2]).afterRawValue(), std::nullopt);
}

// Unlike a link repeated from an earlier page, a link repeated inside one page keeps both items,
// at positions 0 and 1.
TEST_F(FeedPaging, TwoEqualLinksOfOnePageAreBothKept) {
    const auto links = childrenOf("listing-best-02.json");
    service.on("/best", Reply::json(200, listing({links[0], links[0]}, std::nullopt)));
    auto feed = homeFeed();
    ASSERT_TRUE(loadNext(feed));
    EXPECT_EQ(shown(feed),
              (std::vector<ShownPost>{{nameOf(links[0]), 0, 0}, {nameOf(links[0]), 0, 1}}));
}

// Two feeds, one record: a vote or a new score shows in both.
TEST_F(FeedPaging, TheSameLinkInTwoFeedsIsStoredOnce) {
    // Both paths serve the same fixture, so each feed receives the same 25 links.
    service.on("/best", Reply::fixture("listing-best-02.json"));
    service.on("/r/pics/hot", Reply::fixture("listing-best-02.json"));
    auto home = homeFeed();
    auto pics = makeSubredditFeed("pics", SubredditSortOrder::hot, view());
    store.save();
    ASSERT_TRUE(loadNext(home));
    ASSERT_TRUE(loadNext(pics));
    const std::string link = nameOf(childrenOf("listing-best-02.json")[0]);
    // One Post record for the link though both feeds hold it; 25 posts in all, and each feed still
    // lists 25 items.
    EXPECT_EQ(view()->count({"Post", Graph::equals("idRawValue", link), {}, std::nullopt, 0, {}}),
              1u);
    EXPECT_EQ(view()->count({"Post", {}, {}, std::nullopt, 0, {}}), 25u);
    EXPECT_EQ(shown(home).size(), 25u);
    EXPECT_EQ(shown(pics).size(), 25u);
}

// Replies in turn: a page, a 500 error, then another page.
TEST_F(FeedPaging, AFailedFetchAddsNoPageAndAsksForTheSameCursorAgain) {
    service.on("/best", {Reply::fixture("listing-best-02.json"),
                         Reply::json(500, R"({"message": "Internal Server Error"})"),
                         Reply::fixture("listing-subreddit-top-01.json")});
    auto feed = homeFeed();
    ASSERT_TRUE(loadNext(feed));
    // Calls the service directly rather than through loadNext, because loadNext expects the load
    // to succeed.
    auto failed = await(sync->loadNextPage(feed.objectID(), (*nextPageRequest(feed))->after));
    ASSERT_FALSE(failed.ok());
    // A 500 reply is reported with the redditIsOnFire kind.
    EXPECT_EQ(failed.error().kind, Threadwork::RedditError::Kind::redditIsOnFire);
    // The failed load leaves the feed with the one page from the first load.
    EXPECT_EQ(feed.pages().size(), 1u);
    ASSERT_TRUE(loadNext(feed));
    const auto requests = service.requests("/best");
    ASSERT_EQ(requests.size(), 3u);
    // Since no page was added, the retry sends the first page's cursor again.
    EXPECT_EQ(requests[2].query.queryItemValue("after"), "t3_ikmxz9");
}

// Another connection to the store's file, as a damaged or meddled-with file would be.
void alterStore(const QTemporaryDir& dir, const std::string& statement) {
    // Opens the store's SQLite file by name in the test's temporary folder, on a connection
    // separate from the store's own.
    SQLite::Database db(dir.filePath("RedditStore.sqlite").toStdString(), SQLite::OPEN_READWRITE);
    db.exec(statement);
}

// A page that cannot be read is no end of the feed, and a page that cannot be numbered is not
// dropped: both are errors of the load, which the list shows with Retry.
TEST_F(FeedPaging, AFailedReadOrAPageBeyondTheRangeIsAnErrorNotTheEnd) {
    service.on("/best", Reply::fixture("listing-best-02.json"));
    auto feed = homeFeed();
    // The feed already holds every page an index can number.
    alterStore(dir,
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 32767) "
               "INSERT INTO ZPage (Z_index, Z_createdAt, ZR_feed) SELECT i, 0, " +
                   std::to_string(feed.objectID().key) + " FROM n");
    auto beyond = await(sync->loadNextPage(feed.objectID(), ThingId::fromRawValue("t3_next")));
    ASSERT_FALSE(beyond.ok());
    EXPECT_EQ(beyond.error().kind, Threadwork::RedditError::Kind::store);
    // No feed items are written when the page cannot be numbered.
    EXPECT_EQ(view()->count({"FeedItem", {}, {}, std::nullopt, 0, {}}), 0u);

    // With the page table renamed, reading the feed's pages fails.
    alterStore(dir, "ALTER TABLE ZPage RENAME TO ZGone");
    TestSupport::spin(20ms);  // the view's read snapshot ends with its turn
    // The failed read surfaces as an error result, not as an empty request that would mean the end
    // of the feed.
    auto next = nextPageRequest(feed);
    EXPECT_FALSE(next.ok()) << "read as the end of the feed";
}

// Which listing a feed's stored texts fetch, unknown texts reading as the defaults.
TEST_F(FeedPaging, TheFeedsSourceChoosesTheListing) {
    // Raw texts as a feed stores them; an unset field stays null in the record.
    struct Case {
        std::optional<std::string> category, frontpageSort, subreddit, subredditSort;
        QString path;
    };
    // Unknown texts read as defaults: popular with sideways fetches best, the unknown category
    // elsewhere reads as the home page, and upwards reads as hot; the last case, a subreddit
    // without its sort order, fetches /best.
    const std::vector<Case> cases{
        {"popular", "sideways", {}, {}, "/r/popular/best"},
        {"all", "top", {}, {}, "/r/all/top"},
        {"elsewhere", "new", {}, {}, "/new"},
        {{}, {}, {}, {}, "/best"},
        {{}, {}, "pics", "rising", "/r/pics/rising"},
        {{}, {}, "pics", "upwards", "/r/pics/hot"},
        {{}, "top", "pics", {}, "/best"},
    };
    for (const auto& c : cases) {
        // Cleared so that requests()[0] is this case's request only.
        service.clearRequests();
        service.on(c.path, Reply::fixture("listing-subreddit-top-01.json"));
        auto feed = insertRecord<RedditFeed>(view());
        // An id built from the path keeps the feeds of the cases distinct.
        feed.setId("feed-" + c.path.toStdString());
        feed.setCreatedAt(0);
        feed.setFrontpageCategoryRawValue(c.category);
        feed.setFrontpageSortOrderRawValue(c.frontpageSort);
        feed.setSubreddit(c.subreddit);
        feed.setSubredditSortOrderRawValue(c.subredditSort);
        store.save();
        // No cursor: the first page of the feed.
        auto loaded = await(sync->loadNextPage(feed.objectID(), std::nullopt));
        EXPECT_TRUE(loaded.ok()) << c.path.toStdString();
        ASSERT_EQ(service.requests().size(), 1u) << c.path.toStdString();
        EXPECT_EQ(service.requests()[0].path, c.path);
    }
}

// The copy gets a fresh 36-character id and the same subreddit fields, with the frontpage fields
// left null as in the source.
TEST_F(FeedPaging, ADuplicateCopiesTheSourceAsItIs) {
    auto feed = makeSubredditFeed("pics", SubredditSortOrder::top, view());
    auto copy = duplicate(feed, view());
    EXPECT_NE(copy.id(), feed.id());
    EXPECT_EQ(copy.id().size(), 36u);
    EXPECT_EQ(copy.subreddit(), "pics");
    EXPECT_EQ(copy.subredditSortOrderRawValue(), "top");
    EXPECT_EQ(copy.frontpageCategoryRawValue(), std::nullopt);
    EXPECT_EQ(copy.frontpageSortOrderRawValue(), std::nullopt);
    EXPECT_EQ(sortOrder(copy), SortOrder::subreddit(SubredditSortOrder::top));
    auto home = makeFrontpageFeed(FrontpageCategory::allPosts, FrontpageSortOrder::new_, view());
    // The category allPosts is stored as the raw text all.
    EXPECT_EQ(home.frontpageCategoryRawValue(), "all");
    EXPECT_EQ(sortOrder(home), SortOrder::frontpage(FrontpageSortOrder::new_));
    EXPECT_EQ(sortOrder(home).text(), "new");
}

}  // namespace
