/*
 * Exercises voting against the demo world, first through the API client and then through the sync
 * layer and its store. `DemoVotes` signs in when it is constructed and reads a post back with
 * `fetchComments` to see the likes and ups the service now reports. `DemoVotesInTheStore` loads
 * the first page of a subreddit feed into the store, votes through sync, and waits for the stored
 * record to settle. The "QuietArchive" subreddit is the case the demo world refuses, which lets a
 * refused vote and an accepted one be compared.
 */
#include "DemoFixture.h"
#include "Tavrin/store/RedditQueries.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/sync/FeedRecords.h"

using namespace DemoTesting;
using namespace Tavrin;
using Threadwork::RedditError;
using Threadwork::SubredditSortOrder;
using Threadwork::ThingId;
using Threadwork::VoteAction;
using Showcase = DemoWorld::Showcase;

namespace {

class DemoVotes : public DemoTest {
protected:
    // Every test here votes as a signed-in user, so sign-in happens before any test body runs.
    DemoVotes() { signIn(api); }

    // The post as the service now shows it.
    Threadwork::Link current(const std::string& id) {
        // The post's thing id is built by prefixing "t3_" to its id; the optional from
        // `fromRawValue` is dereferenced unchecked, so the id must form a valid thing id.
        auto comments = await(api->fetchComments(*ThingId::fromRawValue("t3_" + id)));
        EXPECT_TRUE(comments.ok());
        return comments.value().link;
    }
    const Tavrin::Demo::DemoPost& firstPostOf(const char* subreddit) {
        const auto* s = service.world().subreddit(subreddit);
        // Takes the first entry of the subreddit's "new" feed, which is an index into `posts()`;
        // the subreddit pointer and the feed are dereferenced unchecked, so the name must exist in
        // the world.
        const int index =
            service.world().subredditFeed(service.world().subredditIndex(*s), "new")->front();
        return service.world().posts()[std::size_t(index)];
    }
};

TEST_F(DemoVotes, AVoteIsKeptAndShowsInTheScoreAndLikes) {
    const auto& post = showcase(Showcase::gallery);
    const auto thing = *ThingId::fromRawValue("t3_" + post.id);
    struct Step {
        VoteAction action;
        std::optional<bool> likes;
        std::int64_t delta;
    };
    // Each step is compared with the post's original ups, not the previous step's: with ups 10 the
    // three steps expect 11, 9 and 10. A likes value of nullopt means no vote at all.
    for (const auto& step :
         {Step{VoteAction::upvote, true, 1}, Step{VoteAction::downvote, false, -1},
          Step{VoteAction::unvote, std::nullopt, 0}}) {
        auto voted = await(api->vote(thing, step.action));
        ASSERT_TRUE(voted.ok()) << voted.error().localizedDescription();
        EXPECT_TRUE(voted.value().success);
        const auto shown = current(post.id);
        EXPECT_EQ(shown.likes, step.likes);
        EXPECT_EQ(shown.ups, post.ups + step.delta);
    }
}

TEST_F(DemoVotes, CommentsTakeVotesToo) {
    const auto& post = showcase(Showcase::welcome);
    // The first comment of the welcome post, voted on through its "t1_" thing id.
    const auto& comment = service.world().comments(post).comments().front();
    auto voted = await(api->vote(*ThingId::fromRawValue("t1_" + comment.id), VoteAction::upvote));
    ASSERT_TRUE(voted.ok());
    EXPECT_TRUE(voted.value().success);
}

TEST_F(DemoVotes, TheArchiveRefusesVotesWithAnErrorAndAnUnknownThingIsNotAccepted) {
    auto refused = await(api->vote(*ThingId::fromRawValue("t3_" + firstPostOf("QuietArchive").id),
                                   VoteAction::upvote));
    ASSERT_FALSE(refused.ok());
    // A refused vote comes back as a failed result whose error kind is network.
    EXPECT_EQ(refused.error().kind, RedditError::Kind::network);

    auto unknown = await(api->vote(*ThingId::fromRawValue("t3_nothere"), VoteAction::upvote));
    // An id the world does not know still gives an ok result, but with success false, for posts
    // and comments alike.
    ASSERT_TRUE(unknown.ok());
    EXPECT_FALSE(unknown.value().success);
    auto unknownComment =
        await(api->vote(*ThingId::fromRawValue("t1_zzzzzzzz"), VoteAction::upvote));
    ASSERT_TRUE(unknownComment.ok());
    EXPECT_FALSE(unknownComment.value().success);
}

class DemoVotesInTheStore : public DemoSyncTest {
protected:
    RedditPost firstStoredPost(const char* subreddit) {
        auto feed = makeSubredditFeed(subreddit, SubredditSortOrder::new_, view());
        // The new feed is saved before the sync service loads its first page.
        store.save();
        auto loaded = await(sync->loadNextPage(feed.objectID(), std::nullopt));
        EXPECT_TRUE(loaded.ok());
        // Returns the first post in the feed's order, read in the view context.
        return RedditPost(view(), postsOfFeed(*view(), feed.id()).front());
    }
    std::pair<RedditPost::VoteStatus, std::int64_t> state(const RedditPost& post) {
        return {post.voteStatus(), post.numberOfUpvotes()};
    }
};

TEST_F(DemoVotesInTheStore, AnAcceptedVoteStaysAndARefusedOneRollsBack) {
    struct Case {
        const char* subreddit;
        bool accepted;
    };
    for (const auto& c : {Case{"Landscapes", true}, Case{"QuietArchive", false}}) {
        const RedditPost post = firstStoredPost(c.subreddit);
        const auto before = state(post);
        auto voted = await(
            sync->vote(post.objectID(), VoteAction::upvote).receiveOn(Basalt::Scheduler::main()));
        EXPECT_EQ(voted.ok(), c.accepted) << c.subreddit;
        // Accepted means status up and one more upvote than before; refused means exactly the
        // state before, so any change made while voting must be undone.
        const std::pair expected =
            c.accepted ? std::pair{RedditPost::VoteStatus::up, before.second + 1} : before;
        // Polls, because the stored record can still change after the vote's result has arrived;
        // on failure the status is printed as an int together with the count.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return state(post) == expected; }))
            << c.subreddit << ": " << int(state(post).first) << " " << state(post).second;
    }
}

}  // namespace
