/*
 * Tests voting on posts. It first checks the pure rules that turn a pressed button and the post's
 * current vote into the action sent and the change to its score. It then runs RedditService::vote
 * end to end. An accepted vote stays in both the view context and the store file, while a refused
 * or failed vote is put back to the old status and count. Other cases hold the reply back in the
 * fake service, to test a vote that outlives its subscriber, a feed page stored while a vote is
 * pending, and a sign-out before the answer.
 */
#include <atomic>

#include "SyncFixture.h"
#include "Tavrin/sync/AccountService.h"
#include "Tavrin/sync/FeedRecords.h"
#include "Tavrin/sync/Voting.h"

using namespace Tavrin;
using namespace SyncTesting;
using TestSupport::Reply;
using Threadwork::ThingId;
using Threadwork::VoteAction;
using Status = RedditPost::VoteStatus;

namespace {

// Pressing the direction that is already set sends unvote. The delta is the move from the old vote
// to the new one. For example, upvote on a down vote sends upvote and scores +2: +1 for removing
// the down vote and +1 for adding the up vote.
TEST(VoteRules, PressingTheSetDirectionWithdrawsTheVote) {
    struct Case {
        VoteAction pressed;
        Status status;
        VoteAction sent;
        std::int64_t delta;
    };
    Basalt::Logger log(subsystem, "App");
    for (const auto& c : std::vector<Case>{
             {VoteAction::upvote, Status::neutral, VoteAction::upvote, 1},
             {VoteAction::upvote, Status::up, VoteAction::unvote, -1},
             {VoteAction::upvote, Status::down, VoteAction::upvote, 2},
             {VoteAction::downvote, Status::neutral, VoteAction::downvote, -1},
             {VoteAction::downvote, Status::up, VoteAction::downvote, -2},
             {VoteAction::downvote, Status::down, VoteAction::unvote, 1},
             {VoteAction::unvote, Status::up, VoteAction::unvote, -1},
             {VoteAction::unvote, Status::down, VoteAction::unvote, 1},
         }) {
        // The delta is computed from the action actually sent, not from the button pressed.
        const auto sent = effectiveAction(c.pressed, c.status);
        EXPECT_EQ(sent, c.sent) << caseName(c.pressed) << " on " << caseName(c.status);
        EXPECT_EQ(scoreDelta(sent, c.status, log), c.delta)
            << caseName(c.pressed) << " on " << caseName(c.status);
    }
}

class Voting : public SyncTest {
protected:
    // Each call makes and saves a post with the given status and count, and a new fullname such as
    // t3_ikj8u0, then t3_ikj8u1.
    RedditPost post(Status status, std::int64_t upvotes) {
        // A post of its own for each case: one record per fullname.
        auto p = insertRecord<RedditPost>(view());
        p.setId(*ThingId::fromRawValue("t3_ikj8u" + std::to_string(posts_++)));
        p.setCreatedAt(0);
        p.setVoteStatus(status);
        p.setNumberOfUpvotes(upvotes);
        store.save();
        return p;
    }
    // The answer, brought to the test's thread (it arrives on the background queue).
    Basalt::Result<bool, Threadwork::RedditError> vote(const RedditPost& p, VoteAction pressed) {
        // await waits up to the fixture's 20 seconds for the answer.
        return await(sync->vote(p.objectID(), pressed).receiveOn(Basalt::Scheduler::main()));
    }
    int posts_ = 0;
    // What the store file holds, read by a context of its own.
    std::pair<Status, std::int64_t> saved(const RedditPost& p) {
        // A separate context reads from the persistent store, so changes held only in the view
        // context do not show. Comparing its values with the view's tells a saved change from one
        // that exists only in memory.
        auto reader = container->newBackgroundContext().value();
        std::pair<Status, std::int64_t> out;
        // performAndWait runs the read on the reader's own queue and returns only when the read is
        // done.
        reader->performAndWait([&] {
            RedditPost fresh(reader, p.objectID());
            out = {fresh.voteStatus(), fresh.numberOfUpvotes()};
        });
        return out;
    }
};

TEST_F(Voting, AcceptedVotesStayAndAreSaved) {
    struct Case {
        Status from;
        VoteAction pressed;
        Status to;
        std::int64_t upvotes;
        const char* sent;
    };
    // The count starts at 11 when the post is already up, otherwise at 10. Up followed by upvote
    // becomes unvote: 11 − 1 = 10, with dir "0". Down followed by downvote becomes unvote: 10 + 1
    // = 11.
    for (const auto& c : std::vector<Case>{
             {Status::neutral, VoteAction::upvote, Status::up, 11, "1"},
             {Status::up, VoteAction::upvote, Status::neutral, 10, "0"},
             {Status::neutral, VoteAction::downvote, Status::down, 9, "-1"},
             {Status::up, VoteAction::downvote, Status::down, 9, "-1"},
             {Status::down, VoteAction::upvote, Status::up, 12, "1"},
             {Status::down, VoteAction::downvote, Status::neutral, 11, "0"},
         }) {
        // Cleared so the check sees exactly this case's single vote request.
        service.clearRequests();
        service.on("/api/vote", Reply::json(200, "{}"));
        const std::int64_t before = c.from == Status::up ? 11 : 10;
        auto p = post(c.from, before);
        auto answer = vote(p, c.pressed);
        const std::string label = std::string(caseName(c.pressed)) + " on " + caseName(c.from);
        ASSERT_TRUE(answer.ok()) << label;
        EXPECT_TRUE(*answer) << label;
        EXPECT_EQ(p.voteStatus(), c.to) << label;
        EXPECT_EQ(p.numberOfUpvotes(), c.upvotes) << label;
        EXPECT_EQ(saved(p), std::make_pair(c.to, c.upvotes)) << label;
        const auto requests = service.requests("/api/vote");
        ASSERT_EQ(requests.size(), 1u) << label;
        // The vote goes as a form body: dir is "1", "0" or "-1", and id is the post's fullname.
        const QUrlQuery form(QString::fromUtf8(requests[0].body));
        EXPECT_EQ(form.queryItemValue("dir").toStdString(), c.sent) << label;
        EXPECT_EQ(form.queryItemValue("id").toStdString(), p.idRawValue()) << label;
    }
}

TEST_F(Voting, ARefusedOrFailedVoteIsUndoneAndSaved) {
    struct Case {
        const char* what;
        Reply reply;
        bool failed;
    };
    // A 400 counts as refused, so the result is ok with false. A 500 is a failure, so the result
    // is an error. In both cases the post must end as it began.
    for (auto& c : std::vector<Case>{
             {"success false", Reply::json(400, "{}"), false},
             {"server error", Reply::json(500, R"({"message": "Internal Server Error"})"), true},
         }) {
        service.on("/api/vote", c.reply);
        auto p = post(Status::down, 10);
        auto answer = vote(p, VoteAction::upvote);
        if (c.failed) {
            EXPECT_FALSE(answer.ok()) << c.what;
        } else {
            ASSERT_TRUE(answer.ok()) << c.what;
            EXPECT_FALSE(*answer) << c.what;
        }
        // The post began down with 10, and it must be back there in the view context and in the
        // store.
        EXPECT_EQ(p.voteStatus(), Status::down) << c.what;
        EXPECT_EQ(p.numberOfUpvotes(), 10) << c.what;
        EXPECT_EQ(saved(p), std::make_pair(Status::down, std::int64_t(10))) << c.what;
    }
}

TEST_F(Voting, AnUnvoteWithoutAVoteChangesNothingButIsSent) {
    service.on("/api/vote", Reply::json(200, "{}"));
    auto p = post(Status::neutral, 10);
    ASSERT_TRUE(vote(p, VoteAction::unvote).ok());
    EXPECT_EQ(saved(p), std::make_pair(Status::neutral, std::int64_t(10)));
    // Unvote on a neutral post has no valid score change, so it is logged as an internal error and
    // the score is left alone, yet the request still goes out.
    EXPECT_EQ(capture.messages(std::string(subsystem) + ".App"),
              std::vector<std::string>{
                  "Internal error while voting: effectiveAction=unvote voteStatus=neutral"});
    ASSERT_EQ(service.requests("/api/vote").size(), 1u);
}

// The view that voted may be gone (another post opened) before the answer: the service may
// already have applied the vote, so it still runs to its answer and the store follows it.
TEST_F(Voting, AVoteOutlivesTheViewThatSentIt) {
    struct Case {
        const char* what;
        Reply reply;
        std::pair<Status, std::int64_t> ends;
    };
    for (auto& c : std::vector<Case>{
             {"accepted", Reply::json(200, "{}"), {Status::up, 11}},
             {"refused", Reply::json(400, "{}"), {Status::neutral, 10}},
             {"failed", Reply::json(500, "{}"), {Status::neutral, 10}},
         }) {
        service.clearRequests();
        // parked holds the reply until releaseParked, so the test decides when the answer arrives.
        service.on("/api/vote", Reply(c.reply).parked());
        auto p = post(Status::neutral, 10);
        {
            // The handle is dropped at the end of this block, once the request has reached the
            // service, so the answer arrives with no subscriber.
            auto handle = sync->vote(p.objectID(), VoteAction::upvote).subscribe(nullptr, nullptr);
            ASSERT_TRUE(TestSupport::waitUntil([&] { return service.parkedCount() == 1; }, 10s))
                << c.what;
        }
        service.releaseParked();
        // The store must reach the end state first, then the view context; refused and failed
        // votes go back to neutral with 10.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return saved(p) == c.ends; }, 10s)) << c.what;
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] { return std::make_pair(p.voteStatus(), p.numberOfUpvotes()) == c.ends; }, 10s))
            << c.what;
        EXPECT_EQ(service.requests("/api/vote").size(), 1u) << c.what;
    }
}

// Another feed's page, fetched before the vote landed, is stored while the vote is on its way:
// the vote is not taken back by it.
TEST_F(Voting, APageStoredWhileAVoteIsUnderWayKeepsTheVote) {
    // Both feed paths serve the same fixture, so the pics page holds the same post t3_ikj8uc,
    // listed as neutral with 17.
    service.on("/best", Reply::fixture("listing-best-02.json"));
    service.on("/r/pics/hot", Reply::fixture("listing-best-02.json"));
    auto home = makeFrontpageFeed(FrontpageCategory::home, FrontpageSortOrder::best, view());
    auto pics = makeSubredditFeed("pics", SubredditSortOrder::hot, view());
    store.save();
    ASSERT_TRUE(await(sync->loadNextPage(home.objectID(), std::nullopt)).ok());
    RedditPost p(view(), view()->fetch(Queries::postById("t3_ikj8uc")).at(0));
    ASSERT_EQ(saved(p), std::make_pair(Status::neutral, std::int64_t(17)));

    service.on("/api/vote", Reply::json(200, "{}").parked());
    std::atomic<bool> answered = false;
    // The callback may run off the test thread, which is why the flag is atomic.
    auto handle = sync->vote(p.objectID(), VoteAction::upvote).subscribeResult([&](const auto&) {
        answered = true;
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return service.parkedCount() == 1; }, 10s));
    // The second feed's page is stored while the vote request is held, and it carries the older
    // neutral status.
    ASSERT_TRUE(await(sync->loadNextPage(pics.objectID(), std::nullopt)).ok());
    service.releaseParked();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return answered.load(); }, 10s));
    // An upvote from neutral gives 17 + 1 = 18 with status up, even though the page stored in
    // between said neutral.
    EXPECT_EQ(saved(p), std::make_pair(Status::up, std::int64_t(18)));
}

// Signing out while a vote is on its way: whatever the answer, no mark of the account stays.
TEST_F(Voting, AVoteAnsweredAfterSigningOutLeavesNoMark) {
    for (auto reply : {Reply::json(200, "{}"), Reply::json(500, "{}")}) {
        // Each round signs in again, because the previous round signed out.
        api->setCredential({"access", Threadwork::OAuthCredential::Clock::now() + 1h, "refresh",
                            "identity read vote"});
        service.on("/api/vote", std::move(reply).parked());
        auto p = post(Status::down, 10);
        std::atomic<bool> answered = false;
        auto handle =
            sync->vote(p.objectID(), VoteAction::upvote).subscribeResult([&](const auto&) {
                answered = true;
            });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return service.parkedCount() == 1; }, 10s));
        auto signOut = api->signOut().subscribe(nullptr, nullptr);
        // The no-op deleter lets AccountService share the fixture's own store without deleting it
        // when the temporary shared_ptr goes away.
        AccountService(std::shared_ptr<RedditStoreType>(&store, [](RedditStoreType*) {
        })).deleteAccountData();
        service.releaseParked();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return answered.load(); }, 10s));
        // The short spin lets any work queued after the answer finish before the checks.
        TestSupport::spin(50ms);
        // The result is neutral, not the down the post began with and not up: neither the vote nor
        // its rollback is kept once account data is deleted.
        EXPECT_EQ(saved(p).first, Status::neutral);
        EXPECT_EQ(p.voteStatus(), Status::neutral);
    }
}

}  // namespace
