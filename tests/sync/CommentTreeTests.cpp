/*
 * Tests how a loaded comment thread becomes stored records: one record per comment, and one
 * ordered display row per comment or "more" placeholder, each with an index and a depth. Each test
 * serves JSON from the fake service, either a recorded fixture or text built with CommentJson,
 * runs a load or placeholder expansion through sync, then reads the post's rows back with rows()
 * and compares them with Row values worked out independently. Replies can be held back with
 * parked() and released later, which lets the tests overlap a load with an expansion or with a
 * second load. A final test loads into a store whose file has been overwritten and checks that
 * nothing is written.
 */
#include <QTemporaryDir>

#include "Basalt/log/LogCapture.h"
#include "SyncFixture.h"
#include "Tavrin/sync/CommentRecords.h"
#include "Tavrin/sync/FeedRecords.h"
#include "support/CommentJson.h"
#include "support/DamagedFile.h"

using namespace Tavrin;
using namespace SyncTesting;
using TestSupport::CommentJson;
using TestSupport::Reply;
using Threadwork::ThingId;

namespace {

// One display row as the detail view reads it: a comment's fullname or the placeholder's
// children, and the depth.
struct Row {
    // Position in the post's row order; expectedRows numbers rows 0, 1, 2 in visit order.
    std::int64_t index;
    std::string comment;  // empty for a placeholder
    int depth;
    // Only a placeholder has children here; comment rows keep this empty.
    std::vector<std::string> moreChildren;
    // For expected comment rows this is 0, so the stored rows must also hold 0 for their comments.
    std::int64_t moreCount;
    // Defaulted equality compares all five fields, so a wrong index alone fails a comparison.
    friend bool operator==(const Row&, const Row&) = default;
};

// Printed in gtest messages, such as "3:t1_abc/1" for a comment row or "4:more/0[25 of 25]" for a
// placeholder.
std::ostream& operator<<(std::ostream& out, const Row& r) {
    out << r.index << ":" << (r.comment.empty() ? "more" : r.comment) << "/" << r.depth;
    if (r.comment.empty()) out << "[" << r.moreChildren.size() << " of " << r.moreCount << "]";
    return out;
}

// Null when the value is not an object; otherwise whatever find gives for the key.
const Basalt::JSON* member(const Basalt::JSON& object, const char* key) {
    return object.asObject() ? object.asObject()->find(key) : nullptr;
}

// The rows a depth-first walk of the recorded JSON gives, parents before replies.
void expectedRows(const Basalt::JSON& children, std::vector<Row>& rows) {
    // The caller must pass an array; it is dereferenced without a check.
    for (const auto& child : *children.asArray()) {
        const auto& data = *member(child, "data");
        // Depth comes from each comment's own data, not from how deep the recursion is.
        const auto depth = int(*member(data, "depth")->asNumber()->toInt64());
        // A "more" item becomes a placeholder row with its children and count, and has no replies
        // to follow.
        if (*member(child, "kind")->asString() == "more") {
            std::vector<std::string> ids;
            for (const auto& id : *member(data, "children")->asArray())
                ids.push_back(*id.asString());
            // The index is rows.size() at the time of the push, so rows are numbered in
            // depth-first order with no gaps.
            rows.push_back({std::int64_t(rows.size()), "", depth, ids,
                            *member(data, "count")->asNumber()->toInt64()});
            continue;
        }
        rows.push_back(
            {std::int64_t(rows.size()), *member(data, "name")->asString(), depth, {}, 0});
        const auto* replies = member(data, "replies");
        // Replies are followed only when they hold an object; a comment without replies has a
        // non-object there and is skipped.
        if (replies && replies->asObject())
            expectedRows(*member(*member(*replies, "data"), "children"), rows);
    }
}

class CommentTree : public SyncTest {
protected:
    // The post of the link the comments belong to (one record per link), saved in the view
    // context.
    RedditPost post(const std::string& fullname) {
        // An existing record is reused, so calling this again for the same fullname refers to the
        // same post instead of adding a second one.
        const auto found = view()->fetch(Queries::postById(fullname));
        if (!found.empty()) return RedditPost(view(), found[0]);
        auto p = insertRecord<RedditPost>(view());
        p.setId(*ThingId::fromRawValue(fullname));
        p.setCreatedAt(0);
        // Saved at once, so the post is in the store before any load for it runs.
        store.save();
        return p;
    }

    // Rows come back in the order of the commentRowsOfPost query; a comment row gives the
    // comment's fullname, and a placeholder gives an empty string and its stored children, or
    // none.
    std::vector<Row> rows(const RedditPost& p) {
        std::vector<Row> out;
        for (const auto& id : view()->fetch(Queries::commentRowsOfPost(p.objectID()))) {
            RedditCommentElement row(view(), id);
            std::string comment;
            if (auto c = row.comment()) comment = RedditComment(view(), *c).idRawValue();
            out.push_back({row.index(), comment, row.depth(),
                           row.isMorePlaceholder()
                               ? row.moreChildren().value_or(std::vector<std::string>{})
                               : std::vector<std::string>{},
                           row.moreCount()});
        }
        return out;
    }

    // Ten rows: c0..c3, a placeholder at 4 for `children`, c5..c9.
    RedditPost tenRowsWithPlaceholder(const std::vector<std::string>& children) {
        std::vector<std::string> top;
        for (int i = 0; i < 10; ++i) {
            // Position 4 becomes placeholder "m4" at depth 0, its count being the number of
            // children, so ids("k", 25) gives a count of 25.
            top.push_back(i == 4
                              ? CommentJson::more("m4", 0, std::int64_t(children.size()), children)
                              : json.comment("c" + std::to_string(i), 0, "t3_45xjdr"));
        }
        service.on("/comments/45xjdr", Reply::json(200, json.comments(top)));
        auto p = post("t3_45xjdr");
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
        // returns a value.
        EXPECT_TRUE(await(sync->loadComments(p.objectID())).ok());
        return p;
    }

    // Finds the stored row whose index matches the placeholder and asks for the placeholder's
    // children as comment IDs.
    Basalt::Result<Basalt::Unit, Threadwork::RedditError> expand(const RedditPost& p,
                                                                 const Row& placeholder) {
        auto found = view()->fetch(Queries::commentRowsOfPost(p.objectID()));
        // Dereferenced without an end check, so the placeholder must be among the post's rows.
        auto id = *std::find_if(found.begin(), found.end(), [&](auto& r) {
            return RedditCommentElement(view(), r).index() == placeholder.index;
        });
        std::vector<ThingId> children;
        for (const auto& c : placeholder.moreChildren)
            children.push_back({Threadwork::ThingType::Case::comment, c});
        return await(sync->loadMoreComments(p.objectID(), id, children));
    }

    // For example, ids("k", 3) gives k0, k1 and k2.
    static std::vector<std::string> ids(const std::string& prefix, int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
        return out;
    }

    CommentJson json;
};

// The recorded thread must become 712 rows equal to the depth-first walk. It must include a
// placeholder with count 0, and the first row's comment must belong to the post.
TEST_F(CommentTree, ARecordedTreeBecomesRowsDepthFirst) {
    service.on("/comments/fo7p5b", Reply::fixture("comments-12.json"));
    auto p = post("t3_fo7p5b");
    ASSERT_TRUE(await(sync->loadComments(p.objectID())).ok());

    std::vector<Row> expected;
    auto recorded = Basalt::readJSON(TestSupport::fixture("comments-12.json"));
    // Element 1 of the recorded array holds the comment listing that is walked here.
    expectedRows(*member(*member((*recorded->asArray())[1], "data"), "children"), expected);
    ASSERT_EQ(expected.size(), 712u);
    EXPECT_EQ(rows(p), expected);
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](const Row& r) {
        return r.comment.empty() && r.moreCount == 0;
    })) << "the recording has a continue-this-thread placeholder";
    EXPECT_EQ(RedditComment(view(),
                            *RedditCommentElement(
                                 view(), view()->fetch(Queries::commentRowsOfPost(p.objectID()))[0])
                                 .comment())
                  .post(),
              p.objectID());

    // Each comment keeps its own JSON, its replies left empty: they are records of their own.
    // Stored whole, each reply's text would be stored again at every level above it. What is
    // stored reads back as a comment.
    std::size_t stored = 0;
    for (const auto& id : view()->fetch(Queries::commentRowsOfPost(p.objectID()))) {
        auto comment = RedditCommentElement(view(), id).comment();
        if (!comment) continue;
        const RedditComment record(view(), *comment);
        const auto raw = record.rawData();
        ASSERT_TRUE(raw);
        stored += std::size_t(raw->size());
        auto json = Basalt::readJSON(raw->toStdString());
        ASSERT_TRUE(json.ok() && json->asObject());
        // The stored replies member is an empty string, the same form the walk above skips.
        EXPECT_EQ(*member(*json, "replies")->asString(), "");
        const auto read = Basalt::decode<Threadwork::CommentValue>(raw->toStdString());
        ASSERT_TRUE(read.ok()) << read.error().description();
        EXPECT_EQ(read->name.rawValue(), record.idRawValue());
    }
    // The stored JSON adds up to less than the recording, which shows that replies were not stored
    // again at each level.
    EXPECT_LT(stored, TestSupport::fixture("comments-12.json").size());
}

// Expanding a placeholder of 25 children fetches 20. They take rows 4 to 23 at depth 1, a new
// placeholder for the last 5 takes row 24, and rows 5 to 9 move to 25 to 29.
TEST_F(CommentTree, TwentyOfTwentyFiveChildrenAndANewPlaceholderForTheRest) {
    const auto children = ids("k", 25);
    auto p = tenRowsWithPlaceholder(children);
    auto before = rows(p);
    ASSERT_EQ(before.size(), 10u);
    ASSERT_EQ(before[4].moreCount, 25);

    std::vector<std::string> fetched;
    for (int i = 0; i < 20; ++i) fetched.push_back(json.comment(children[i], 1, "t1_c3"));
    service.on("/api/morechildren", Reply::json(200, CommentJson::moreChildren(fetched)));
    ASSERT_TRUE(expand(p, before[4]).ok());

    const auto request = service.requests("/api/morechildren").at(0);
    // The children list may be sent in the URL query or in a form-encoded body, so both are
    // checked.
    const auto asked = request.query.hasQueryItem("children")
                           ? request.query.queryItemValue("children")
                           : QUrlQuery(QString::fromUtf8(request.body)).queryItemValue("children");
    // Only 20 of the 25 children are asked for in one request.
    EXPECT_EQ(asked.split(",").size(), 20);

    std::vector<Row> expected(before.begin(), before.begin() + 4);
    for (int i = 0; i < 20; ++i) expected.push_back({4 + i, "t1_" + children[i], 1, {}, 0});
    // The new placeholder keeps depth 0 and holds k20 to k24 with a count of 5.
    expected.push_back(
        {24, "", 0, std::vector<std::string>(children.begin() + 20, children.end()), 5});
    for (int i = 5; i < 10; ++i) {
        auto moved = before[std::size_t(i)];
        moved.index = 20 + i;
        expected.push_back(moved);
    }
    EXPECT_EQ(rows(p), expected);
}

// When all three children come back, the placeholder is gone: k0 and k2 sit at depth 1 with k1 at
// depth 2 between them, and rows 5 to 9 are expected at 8 to 12.
TEST_F(CommentTree, ThreeOfThreeChildrenLeaveNoPlaceholder) {
    const auto children = ids("k", 3);
    auto p = tenRowsWithPlaceholder(children);
    auto before = rows(p);
    service.on("/api/morechildren",
               Reply::json(200, CommentJson::moreChildren({json.comment("k0", 1, "t1_c3"),
                                                           json.comment("k1", 2, "t1_k0"),
                                                           json.comment("k2", 1, "t1_c3")})));
    ASSERT_TRUE(expand(p, before[4]).ok());
    std::vector<Row> expected(before.begin(), before.begin() + 4);
    expected.push_back({4, "t1_k0", 1, {}, 0});
    expected.push_back({5, "t1_k1", 2, {}, 0});
    expected.push_back({6, "t1_k2", 1, {}, 0});
    for (int i = 5; i < 10; ++i) {
        auto moved = before[std::size_t(i)];
        moved.index = i + 3;
        expected.push_back(moved);
    }
    EXPECT_EQ(rows(p), expected) << "no row at 7";
}

// A placeholder answered with nothing ("continue this thread" past what the service gives)
// stays, so that the thread below it is not lost and the reader may try again.
TEST_F(CommentTree, AFailedOrEmptyExpansionEndsWithTheErrorAndKeepsThePlaceholder) {
    using Kind = Threadwork::RedditError::Kind;
    // Each case builds its thread afresh; tenRowsWithPlaceholder on the same post reloads it.
    struct Case {
        const char* what;
        Reply reply;
        Kind kind;
    };
    for (auto& c : std::vector<Case>{
             {"server error", Reply::json(500, R"({"message": "Internal Server Error"})"),
              Kind::redditIsOnFire},
             {"no comments", Reply::json(200, CommentJson::moreChildren({})), Kind::emptyAnswer},
         }) {
        auto p = tenRowsWithPlaceholder(ids("k", 3));
        auto before = rows(p);
        service.on("/api/morechildren", c.reply);
        auto outcome = expand(p, before[4]);
        ASSERT_FALSE(outcome.ok()) << c.what;
        // A 500 answer maps to redditIsOnFire, and an empty list of comments maps to emptyAnswer.
        EXPECT_EQ(outcome.error().kind, c.kind) << c.what;
        // Any late write would land during this wait, before the rows are compared.
        TestSupport::spin(50ms);
        EXPECT_EQ(rows(p), before) << c.what;
    }
}

// The thread is loaded again while a placeholder's comments load, and the row now stands for
// other children: the answer is not put in their place.
TEST_F(CommentTree, AnExpansionDoesNotReplaceAPlaceholderThatNowHoldsOthers) {
    // The expansion's reply is parked, the thread is reloaded with j0 and j1 in the same row, then
    // the reply is released. The expansion must end with a store error, and the reloaded rows must
    // stay as they are.
    auto p = tenRowsWithPlaceholder(ids("k", 3));
    const auto before = rows(p);
    service.on(
        "/api/morechildren",
        Reply::json(200, CommentJson::moreChildren({json.comment("k0", 1, "t1_c3")})).parked());
    auto found = view()->fetch(Queries::commentRowsOfPost(p.objectID()));
    std::vector<ThingId> asked;
    for (const auto& c : before[4].moreChildren)
        asked.push_back({Threadwork::ThingType::Case::comment, c});
    // found[4] is the placeholder's row ID, taken before the reload.
    auto expansion = sync->loadMoreComments(p.objectID(), found[4], asked);
    // The reload starts only once the expansion's request is held at the service.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return service.parkedCount() == 1; }, 10s));

    tenRowsWithPlaceholder(ids("j", 2));
    const auto reloaded = rows(p);
    ASSERT_EQ(reloaded[4].moreChildren, ids("j", 2));
    ASSERT_EQ(view()->fetch(Queries::commentRowsOfPost(p.objectID()))[4], found[4])
        << "the reload reuses the row";
    service.releaseParked();
    auto outcome = await(expansion);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().kind, Threadwork::RedditError::Kind::store);
    TestSupport::spin(50ms);
    EXPECT_EQ(rows(p), reloaded);
}

// The handle returned by loadMoreComments is dropped at the end of the block. The request is still
// made once, and row 4 becomes k0 with ten rows in all.
TEST_F(CommentTree, AnExpansionStartsWithoutASubscriber) {
    auto p = tenRowsWithPlaceholder(ids("k", 3));
    auto before = rows(p);
    service.on("/api/morechildren",
               Reply::json(200, CommentJson::moreChildren({json.comment("k0", 1, "t1_c3")})));
    auto found = view()->fetch(Queries::commentRowsOfPost(p.objectID()));
    {
        std::vector<ThingId> asked;
        for (const auto& c : before[4].moreChildren)
            asked.push_back({Threadwork::ThingType::Case::comment, c});
        auto dropped = sync->loadMoreComments(p.objectID(), found[4], asked);
    }
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return rows(p).size() == 10u && rows(p)[4].comment == "t1_k0"; }, 10s));
    EXPECT_EQ(service.requests("/api/morechildren").size(), 1u);
}

// Two loads of the same link give one post record in the view context, not in any feed, with 311
// rows and 199 comments. The row IDs stay the same across both loads.
TEST_F(CommentTree, LoadingAPostTwiceKeepsOneRecordOfItAndOfEachRow) {
    service.on("/comments/g7vyxy", Reply::fixture("comments-11.json"));
    auto first = await(sync->loadPost("g7vyxy"));
    ASSERT_TRUE(first.ok());
    const auto rowIds = view()->fetch(Queries::commentRowsOfPost(first->objectID()));
    auto second = await(sync->loadPost("g7vyxy"));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(first->objectID(), second->objectID());
    EXPECT_EQ(first->context(), view());
    EXPECT_EQ(first->idRawValue(), "t3_g7vyxy");
    EXPECT_TRUE(first->feedItems().empty());
    EXPECT_EQ(rows(*first).size(), 311u);
    // The same rows, not new ones: an open view keeps its place.
    EXPECT_EQ(view()->fetch(Queries::commentRowsOfPost(first->objectID())), rowIds);
    // Counts over the whole store: one post, and no row or comment doubled by the second load.
    EXPECT_EQ(view()->count({"Post", {}, {}, std::nullopt, 0, {}}), 1u);
    EXPECT_EQ(view()->count({"CommentElement", {}, {}, std::nullopt, 0, {}}), 311u);
    EXPECT_EQ(view()->count({"Comment", {}, {}, std::nullopt, 0, {}}), 199u);
}

// A second window opened while the first loads, or a refresh during a load: one request, and
// the thread is stored once.
TEST_F(CommentTree, TwoLoadsOfAThreadAtOnceStoreItOnce) {
    // Both loads start while the reply is parked; only one request reaches the service, and the
    // rows are stored once.
    service.on("/comments/g7vyxy", Reply::fixture("comments-11.json").parked());
    auto p = post("t3_g7vyxy");
    auto a = sync->loadComments(p.objectID());
    auto b = sync->loadComments(p.objectID());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return service.parkedCount() == 1; }, 10s));
    service.releaseParked();
    EXPECT_TRUE(await(a).ok());
    EXPECT_TRUE(await(b).ok());
    EXPECT_EQ(service.requests("/comments/g7vyxy").size(), 1u);
    EXPECT_EQ(rows(p).size(), 311u);

    // Loading it again stores nothing twice either.
    service.on("/comments/g7vyxy", Reply::fixture("comments-11.json"));
    ASSERT_TRUE(await(sync->loadComments(p.objectID())).ok());
    EXPECT_EQ(rows(p).size(), 311u);
    EXPECT_EQ(view()->count({"CommentElement", {}, {}, std::nullopt, 0, {}}), 311u);
    EXPECT_EQ(view()->count({"Comment", {}, {}, std::nullopt, 0, {}}), 199u);
}

// A reload whose answer changed: the comment records take the new values, rows follow the new
// order, and rows of comments no longer there go.
TEST_F(CommentTree, AReloadFollowsTheThreadAsItIsNow) {
    // The reload serves c2 edited, c0 and new c9, so rows follow the new order. The rows of c2 and
    // c0 are reused, c2's body takes the new text, and the rows of c1 and c3 go.
    std::vector<std::string> top;
    for (int i = 0; i < 4; ++i)
        top.push_back(json.comment("c" + std::to_string(i), 0, "t3_45xjdr"));
    service.on("/comments/45xjdr", Reply::json(200, json.comments(top)));
    auto p = post("t3_45xjdr");
    ASSERT_TRUE(await(sync->loadComments(p.objectID())).ok());
    const auto before = view()->fetch(Queries::commentRowsOfPost(p.objectID()));

    std::vector<std::string> now = {json.comment("c2", 0, "t3_45xjdr", {}, "edited"),
                                    json.comment("c0", 0, "t3_45xjdr"),
                                    json.comment("c9", 0, "t3_45xjdr")};
    service.on("/comments/45xjdr", Reply::json(200, json.comments(now)));
    ASSERT_TRUE(await(sync->loadComments(p.objectID())).ok());
    std::vector<std::string> shown;
    for (const auto& row : rows(p)) shown.push_back(row.comment);
    EXPECT_EQ(shown, (std::vector<std::string>{"t1_c2", "t1_c0", "t1_c9"}));
    const auto after = view()->fetch(Queries::commentRowsOfPost(p.objectID()));
    EXPECT_EQ(after[0], before[2]);
    EXPECT_EQ(after[1], before[0]);
    EXPECT_EQ(RedditComment(view(), view()->fetch(Queries::commentById("t1_c2")).at(0)).body(),
              "edited");
    EXPECT_EQ(view()->count({"CommentElement", {}, {}, std::nullopt, 0, {}}), 3u);
}

}  // namespace

namespace {

// A lookup the store cannot answer must not become a second record or overlapping rows: the
// load fails, and the context is left as it was.
TEST(StoringAnswers, AFailedLookupIsTheLoadsErrorAndWritesNothing) {
    // A store with a post, a feed and many comments is saved, reopened and then overwritten in
    // place. Storing comments and adding a feed page must both fail, leaving no pending changes
    // and no stop.
    QTemporaryDir dir;
    const std::string path = dir.filePath("RedditStore.sqlite").toStdString();
    std::vector<std::string> stops;
    Graph::ObjectID postId;
    Graph::ObjectID feedId;
    {
        RedditStore store(path, [&](const std::string& message) { stops.push_back(message); });
        auto view = store.persistentContainer()->viewContext();
        auto p = insertRecord<RedditPost>(view);
        p.setId(*ThingId::fromRawValue("t3_45xjdr"));
        postId = p.objectID();
        auto feed =
            makeFrontpageFeed(FrontpageCategory::popularPosts, FrontpageSortOrder::best, view);
        feedId = feed.objectID();
        // 2000 bodies of 200 characters add about 400,000 bytes, so the file has many pages for
        // scribbleOverPages to overwrite.
        for (int i = 0; i < 2000; ++i) {
            auto comment = insertRecord<RedditComment>(view);
            comment.setId(*ThingId::fromRawValue("t1_x" + std::to_string(i)));
            comment.setBody(std::string(200, char('a' + i % 26)));
        }
        store.save();
    }
    // Reopened before the damage, so the container opens from an intact file.
    RedditStore reopened(path, [&](const std::string& message) { stops.push_back(message); });
    ASSERT_TRUE(reopened.persistentContainer());
    TestSupport::scribbleOverPages(path);
    Basalt::LogCapture capture;
    CommentJson json;
    const QByteArray answer =
        json.comments({json.comment("c0", 0, "t3_45xjdr"), json.comment("c1", 0, "t3_45xjdr")});
    // The answer is decoded here and handed to storeComments directly, without going through the
    // service.
    const auto comments = Basalt::decode<Threadwork::Comments>(
        std::string_view(answer.constData(), std::size_t(answer.size())));
    ASSERT_TRUE(comments.ok());
    auto context = reopened.persistentContainer()->newBackgroundContext().value();
    context->performAndWait([&] {
        EXPECT_FALSE(storeComments(RedditPost(context, postId), *comments).ok());
        // A failed store leaves the context with no pending changes.
        EXPECT_FALSE(context->hasChanges());
        EXPECT_FALSE(
            addPage(RedditFeed(context, feedId), std::vector<Threadwork::Link>{comments->link}, {})
                .ok());
        EXPECT_FALSE(context->hasChanges());
    });
    // The damage is reported as each call's error, not through the store's stop callback.
    EXPECT_TRUE(stops.empty());
}

}  // namespace
