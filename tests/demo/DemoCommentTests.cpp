/*
 * Checks the demo service's comment threads, both through the API client and through the sync
 * layer into the store. walk flattens a comment tree into comment names, expandable placeholders,
 * childless continue markers and the deepest depth. The tests use it to check three cases: a small
 * tree arrives whole, a deep thread stops at the shown depth, and the huge thread expands by
 * repeated fetches into every comment exactly once. The store fixture snapshots a post's comment
 * rows, so a test can check that expanding a placeholder puts comments where it stood.
 */
#include <deque>
#include <set>

#include "DemoFixture.h"
#include "Tavrin/presentation/FailureCause.h"
#include "Tavrin/store/RedditQueries.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/sync/FeedRecords.h"

using namespace DemoTesting;
using namespace Tavrin;
using Threadwork::Comment;
using Threadwork::SubredditSortOrder;
using Threadwork::ThingId;
using Showcase = DemoWorld::Showcase;

namespace {

// The service shows ten levels of a thread.
constexpr int shownDepth = 10;

// Result of walk: names for duplicate checks, more-nodes that list child ids, more-nodes with
// none, and the greatest depth, which stays -1 when no comment was seen.
struct Walk {
    std::set<std::string> comments;
    std::vector<const Threadwork::CommentMore*> placeholders;
    std::vector<const Threadwork::CommentMore*> continueThreads;
    int deepest = -1;
};

void walk(const std::vector<Comment>& nodes, Walk& out) {
    for (const auto& node : nodes) {
        if (const auto* more = node.more()) {
            (more->children.empty() ? out.continueThreads : out.placeholders).push_back(more);
            continue;
        }
        const auto& c = *node.value();
        // insert gives false for a name already seen, which fails the test for a comment that
        // appears twice.
        EXPECT_TRUE(out.comments.insert(c.name.rawValue()).second) << c.name.rawValue() << " twice";
        out.deepest = std::max(out.deepest, int(c.depth));
        walk(c.replies, out);
    }
}

std::vector<ThingId> asIds(const std::vector<std::string>& children) {
    std::vector<ThingId> ids;
    // Child ids come without a prefix, so the comment prefix t1_ is added; the dereference assumes
    // each id parses.
    for (const auto& child : children) ids.push_back(*ThingId::fromRawValue("t1_" + child));
    return ids;
}

class DemoComments : public DemoTest {
protected:
    DemoComments() { signIn(api); }

    Threadwork::Comments commentsOf(Showcase which) {
        auto loaded = await(api->fetchComments(*ThingId::fromRawValue("t3_" + showcase(which).id)));
        EXPECT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
        // Falls back to an empty Comments, so a failed load is reported once here and later checks
        // fail without a crash.
        return loaded.ok() ? loaded.value() : Threadwork::Comments{};
    }
};

TEST_F(DemoComments, ASmallTreeComesWholeWithItsPost) {
    const auto comments = commentsOf(Showcase::welcome);
    EXPECT_EQ(comments.link.id, showcase(Showcase::welcome).id);
    EXPECT_FALSE(comments.validate()) << comments.validate()->localizedDescription();
    Walk seen;
    walk(comments.comments, seen);
    EXPECT_EQ(seen.comments.size(), std::size_t(showcase(Showcase::welcome).commentCount));
    EXPECT_TRUE(seen.placeholders.empty());
}

TEST_F(DemoComments, ADeepThreadStopsAtTenLevelsWithContinueThisThread) {
    const auto comments = commentsOf(Showcase::deepThread);
    EXPECT_FALSE(comments.validate()) << comments.validate()->localizedDescription();
    Walk seen;
    walk(comments.comments, seen);
    // Depths count from 0, so ten shown levels end at depth 9, and the continue marker stands at
    // depth 10 with count 0.
    EXPECT_EQ(seen.deepest, shownDepth - 1);
    ASSERT_EQ(seen.continueThreads.size(), 1u);
    const auto& more = *seen.continueThreads.front();
    EXPECT_EQ(more.count, 0);
    EXPECT_EQ(more.depth, shownDepth);
    EXPECT_EQ(more.id, "_");
    EXPECT_EQ(more.name.rawValue(), "t1__");
    EXPECT_EQ(more.parent_id.type, Threadwork::ThingType::Case::comment);
}

TEST_F(DemoComments, TheHugeThreadOpensWithPlaceholdersThatExpandToEveryShownComment) {
    const auto& post = showcase(Showcase::hugeThread);
    const auto comments = commentsOf(Showcase::hugeThread);
    EXPECT_FALSE(comments.validate()) << comments.validate()->localizedDescription();
    Walk seen;
    walk(comments.comments, seen);
    EXPECT_LT(seen.comments.size(), 1000u) << "the first answer shows a part";
    ASSERT_FALSE(seen.placeholders.empty());
    const auto& lastTopLevel = comments.comments.back();
    ASSERT_TRUE(lastTopLevel.more()) << "the rest of the top level stands behind a placeholder";
    EXPECT_EQ(lastTopLevel.more()->depth, 0);

    // Expand every placeholder as the program would, twenty children a request.
    std::deque<std::vector<std::string>> pending;
    for (const auto* more : seen.placeholders) pending.push_back(more->children);
    int requests = 0;
    while (!pending.empty()) {
        auto children = std::move(pending.front());
        pending.pop_front();
        // Takes at most twenty children per request and puts the rest back at the end of the
        // queue. Placeholders found in answers are queued too, so the loop ends only when nothing
        // is left to fetch.
        const auto batchEnd =
            children.begin() + std::ptrdiff_t(std::min<std::size_t>(20, children.size()));
        std::vector<std::string> batch(children.begin(), batchEnd);
        if (batchEnd != children.end()) pending.emplace_back(batchEnd, children.end());
        auto fetched = await(api->fetchMoreComments(comments.link.name, asIds(batch)));
        ASSERT_TRUE(fetched.ok()) << fetched.error().localizedDescription();
        ASSERT_FALSE(fetched.value().empty());
        ++requests;
        Walk batchSeen;
        walk(fetched.value(), batchSeen);
        // The first child asked for must be in the answer, which ties each answer to its request.
        EXPECT_TRUE(batchSeen.comments.count("t1_" + batch.front()))
            << "answers start with what was asked";
        for (const auto& name : batchSeen.comments)
            EXPECT_TRUE(seen.comments.insert(name).second) << name << " came again";
        for (const auto* more : batchSeen.placeholders) pending.push_back(more->children);
    }
    // Every comment is now seen exactly once, and the world's stored comments for the post match
    // its declared count.
    EXPECT_EQ(seen.comments.size(), std::size_t(DemoWorld::hugeThreadComments));
    EXPECT_EQ(service.world().comments(post).size(), std::size_t(post.commentCount));
    EXPECT_GT(requests, 10);
}

TEST_F(DemoComments, MoreChildrenOfAnUnknownPostAnswersWithAnErrorAndNoComments) {
    auto fetched =
        await(api->fetchMoreComments(*ThingId::fromRawValue("t3_nothere"), asIds({"abc"})));
    ASSERT_TRUE(fetched.ok()) << fetched.error().localizedDescription();
    EXPECT_TRUE(fetched.value().empty());
    auto none = await(api->fetchComments(*ThingId::fromRawValue("t3_nothere")));
    EXPECT_FALSE(none.ok());
}

class DemoCommentsInTheStore : public DemoSyncTest {
protected:
    struct Row {
        std::int64_t index;
        bool placeholder;
        int depth;
        std::vector<std::string> children;
    };
    // Snapshot of each comment row of a post: its index, whether it is a placeholder, its depth,
    // and the children it still lists.
    std::vector<Row> rows(const RedditPost& post) {
        std::vector<Row> out;
        for (const auto& id : view()->fetch(Queries::commentRowsOfPost(post.objectID()))) {
            RedditCommentElement row(view(), id);
            out.push_back({row.index(), row.isMorePlaceholder(), row.depth(),
                           row.moreChildren().value_or(std::vector<std::string>{})});
        }
        return out;
    }
    // Linear search over the post's rows for the one with the given index, or nullopt if there is
    // none.
    std::optional<Graph::ObjectID> rowAt(const RedditPost& post, std::int64_t index) {
        for (const auto& id : view()->fetch(Queries::commentRowsOfPost(post.objectID()))) {
            if (RedditCommentElement(view(), id).index() == index) return id;
        }
        return std::nullopt;
    }
};

// A pasted address of a post the demo does not have: the screen can say "Not found" and offer
// the browser, as against the service.
TEST_F(DemoCommentsInTheStore, AnUnknownPostIsNotFound) {
    auto loaded = await(sync->loadPost("zz9zz9"));
    ASSERT_FALSE(loaded.ok());
    const auto cause = Tavrin::FailureCause::of(loaded.error());
    EXPECT_EQ(cause.kind(), Tavrin::FailureCause::Kind::notFound);
    EXPECT_EQ(cause.title(), "Not found");
    EXPECT_TRUE(cause.offers(Tavrin::FailureCause::openInBrowser));
}

TEST_F(DemoCommentsInTheStore, TheHugeThreadLoadsIntoRowsAndAPlaceholderExpandsInPlace) {
    auto loaded = await(sync->loadPost(showcase(Showcase::hugeThread).id));
    ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
    const RedditPost post = loaded.value();
    // Rows are written after the load has answered, so the test waits until some appear.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !rows(post).empty(); }));
    const auto before = rows(post);
    ASSERT_TRUE(before.back().placeholder) << "the top level ends in a placeholder";
    const Row last = before.back();
    ASSERT_GT(last.children.size(), 20u);

    auto expanded = await(
        sync->loadMoreComments(post.objectID(), *rowAt(post, last.index), asIds(last.children)));
    ASSERT_TRUE(expanded.ok()) << expanded.error().localizedDescription();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rows(post).size() > before.size(); }));
    const auto after = rows(post);
    // before.size() - 1 is where the old placeholder stood; the first fetched top-level comment
    // now stands there.
    const Row& first = after[before.size() - 1];
    EXPECT_FALSE(first.placeholder) << "fetched comments stand where the placeholder stood";
    EXPECT_EQ(first.depth, 0);
    EXPECT_TRUE(after.back().placeholder);
    EXPECT_EQ(after.back().children.size(), last.children.size() - 20)
        << "the rest waits behind a new one";
    EXPECT_TRUE(stops.empty());
}

}  // namespace
