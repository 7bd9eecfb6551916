/*
 * Drives RedditApi operations against a FakeService, with a credential set in SetUp, and checks
 * both the results and the requests the fake recorded. The fetchAllSubreddits tests give
 * /subreddits/mine/subscriber a list of subredditPage replies, answered one per request in order.
 * They then check the after cursor each request carried. The last test builds a client with
 * RedditApi::testData and expects every answer to come from built-in data, with no request
 * reaching the fake.
 */
#include "ClientFixture.h"
#include "Threadwork/client/testdata/TestData.h"

using namespace Threadwork;
using namespace ClientTesting;
using TestSupport::Reply;

namespace {

// A one-subreddit page with the given cursor.
Reply subredditPage(const std::string& name, const char* after) {
    // This is a hand-built t5 listing child whose display name, id and fullname all come from
    // name. For 'a' the fullname is t5_a, which matches the cursor the tests pass.
    std::string subreddit =
        R"({"kind": "t5", "data": {"created_utc": 1, "description": "", "display_name": ")" + name +
        R"(", "display_name_prefixed": "r/)" + name + R"(", "id": ")" + name +
        R"(", "name": "t5_)" + name +
        R"(", "public_description": "", "subscribers": 1, "title": "", "url": "/r/x/"}})";
    // A null pointer writes JSON null for after; in the tests below that page is the last one
    // requested.
    std::string cursor = after ? std::string("\"") + after + "\"" : "null";
    return Reply::json(
        200, QByteArray::fromStdString(R"({"kind": "Listing", "data": {"after": )" + cursor +
                                       R"(, "children": [)" + subreddit + "]}}"));
}

class Operations : public ClientTest {
protected:
    // Every test here runs signed in with a credential valid for an hour.
    void SetUp() override { api->setCredential(credentialExpiringIn(1h)); }
};

TEST_F(Operations, AllSubredditsComeLastPageFirst) {
    service.on(
        "/subreddits/mine/subscriber",
        {subredditPage("a", "t5_a"), subredditPage("b", "t5_b"), subredditPage("c", nullptr)});
    auto all = await(api->fetchAllSubreddits());
    ASSERT_TRUE(all.ok()) << all.error().localizedDescription();
    std::vector<std::string> names;
    for (const auto& s : *all) names.push_back(s.display_name);
    // The pages arrive as a, b, c, but the result lists c, b, a, so later pages come first.
    EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a"}));
    auto requests = service.requests("/subreddits/mine/subscriber");
    ASSERT_EQ(requests.size(), 3u);
    // The first request has no after. Each later request carries the previous page's cursor: t5_a,
    // then t5_b.
    EXPECT_FALSE(requests[0].query.hasQueryItem("after"));
    EXPECT_EQ(requests[1].query.queryItemValue("after"), "t5_a");
    EXPECT_EQ(requests[2].query.queryItemValue("after"), "t5_b");
}

TEST_F(Operations, EverySubscriptionPagesOnItsOwn) {
    service.on(
        "/subreddits/mine/subscriber",
        {subredditPage("a", "t5_a"), subredditPage("b", "t5_b"), subredditPage("c", nullptr),
         subredditPage("a", "t5_a"), subredditPage("b", "t5_b"), subredditPage("c", nullptr)});
    // Nothing is sent until the operation is subscribed. Awaiting it twice repeats the whole
    // paging, six requests in all, and request 3 starts again without a cursor.
    auto single = api->fetchAllSubreddits();
    // No request before the subscription.
    TestSupport::spin(50ms);
    EXPECT_TRUE(service.requests().empty());
    for (int round = 0; round < 2; ++round) {
        auto all = await(single);
        ASSERT_TRUE(all.ok()) << "round " << round << ": " << all.error().localizedDescription();
        std::vector<std::string> names;
        for (const auto& s : *all) names.push_back(s.display_name);
        EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a"})) << "round " << round;
    }
    auto requests = service.requests("/subreddits/mine/subscriber");
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_FALSE(requests[3].query.hasQueryItem("after"));
}

TEST_F(Operations, ANameTheServiceCannotHaveIsNeverSent) {
    // Names containing path or query characters fail before any request, as invalidURL network
    // errors with a log line.
    for (const char* name : {"../../api/v1/me", "news?sort=x", "news/top"}) {
        capture.clear();
        auto outcome = await(api->fetchLinks(name, SubredditSortOrder::top, std::nullopt));
        ASSERT_FALSE(outcome.ok()) << name;
        EXPECT_EQ(outcome.error().kind, RedditError::Kind::network) << name;
        ASSERT_TRUE(outcome.error().networkError);
        EXPECT_EQ(outcome.error().networkError->kind, Http::HttpError::Kind::invalidURL);
        EXPECT_TRUE(loggedStartingWith("Failed to make url for endpoint: subredditLinks("));
    }
    TestSupport::spin(50ms);
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(Operations, AllSubredditsFailWithTheFirstFailedPage) {
    service.on("/subreddits/mine/subscriber",
               {subredditPage("a", "t5_a"), Reply::json(500, "{}"), subredditPage("c", nullptr)});
    auto all = await(api->fetchAllSubreddits());
    ASSERT_FALSE(all.ok());
    EXPECT_EQ(all.error().kind, RedditError::Kind::redditIsOnFire);
    TestSupport::spin(50ms);
    EXPECT_EQ(service.requests("/subreddits/mine/subscriber").size(), 2u);
}

TEST_F(Operations, AllSubredditsStopWhenTheServiceRepeatsACursor) {
    // Page two repeats the cursor t5_a. Paging stops there with a decode error instead of
    // requesting the same page again.
    service.on("/subreddits/mine/subscriber",
               {subredditPage("a", "t5_a"), subredditPage("b", "t5_a")});
    auto all = await(api->fetchAllSubreddits());
    ASSERT_FALSE(all.ok());
    EXPECT_EQ(all.error().kind, RedditError::Kind::decode);
    EXPECT_EQ(service.requests("/subreddits/mine/subscriber").size(), 2u);
}

TEST_F(Operations, CommentsMoreCommentsAndSearch) {
    auto comments = await(api->fetchComments(*ThingId::fromRawValue("t3_17zz9x4")));
    ASSERT_TRUE(comments.ok()) << comments.error().localizedDescription();
    EXPECT_EQ(comments->comments.size(), 2u);
    EXPECT_EQ(service.requests().back().path, "/comments/17zz9x4");

    // An errors array in the morechildren answer yields an empty list, not a failure.
    service.on("/api/morechildren",
               Reply::json(200, R"({"json": {"errors": [["TOO_MUCH", "x"]]}})"));
    auto more = await(
        api->fetchMoreComments(*ThingId::fromRawValue("t3_l"), {*ThingId::fromRawValue("t1_a")}));
    ASSERT_TRUE(more.ok());
    EXPECT_TRUE(more->empty());

    // Without a scripted reply, the search gives ten names. Replacing it with an empty subreddits
    // array gives a decode error.
    auto names = await(api->searchSubreddits("python", false, false, false, true));
    ASSERT_TRUE(names.ok());
    EXPECT_EQ(names->size(), 10u);
    service.on("/api/search_reddit_names", Reply::json(200, R"({"subreddits": []})"));
    auto missing = await(api->searchSubreddits("python", false, false, false, true));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, RedditError::Kind::decode);
}

TEST(TestDataMode, AnswersFromFixturesWithoutTheNetwork) {
    TestSupport::FakeService service;
    auto api = RedditApi::testData("ua", std::make_shared<InMemoryKeychain>(),
                                   {service.baseUrl(), service.baseUrl(), "id", "app.tavrin.Test"});
    std::optional<LinkPage> first;
    auto h1 =
        api->fetchFrontpageLinks(FrontpageCategory::home, FrontpageSortOrder::best, std::nullopt)
            .subscribe([&](LinkPage page) { first = std::move(page); }, nullptr);
    // Delivered at once, on the subscribing thread.
    ASSERT_TRUE(first);
    // The test data is one page holding every testDataLinks entry, with no after cursor, and each
    // link validates.
    EXPECT_EQ(first->second.size(), testDataLinks().size());
    EXPECT_FALSE(first->first.after);
    for (const auto& link : first->second) EXPECT_FALSE(link.validate()) << link.id;

    std::optional<Comments> comments;
    // Comments for a test link come back with that link and an empty comment list.
    auto h2 = api->fetchComments(testDataLinks()[3].name)
                  .subscribe([&](Comments c) { comments = c; }, nullptr);
    ASSERT_TRUE(comments);
    EXPECT_EQ(comments->link.id, testDataLinks()[3].id);
    EXPECT_TRUE(comments->comments.empty());

    std::optional<std::vector<Subreddit>> all;
    auto h3 = api->fetchAllSubreddits().subscribe([&](auto s) { all = s; }, nullptr);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->empty());
    std::optional<VoteResponse> vote;
    auto h4 = api->vote(testDataLinks()[0].name, VoteAction::upvote)
                  .subscribe([&](auto v) { vote = v; }, nullptr);
    ASSERT_TRUE(vote);
    // The vote is answered as unsuccessful without any request being sent.
    EXPECT_FALSE(vote->success);
    EXPECT_TRUE(service.requests().empty());
}

}  // namespace
