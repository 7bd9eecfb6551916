/*
 * Covers RedditApi's request pipeline against a FakeService. It checks how each HTTP outcome maps
 * to a RedditError kind and log line. It also covers redirects carrying the bearer, rate-limit
 * header parsing and the rateLimitInfo stream, partial decoding of listing pages, cancellation,
 * votes, and requests made without a credential. Pipeline signs in with a one-hour credential, and
 * most cases go through best(), which awaits the home frontpage in best order with no cursor. The
 * fake's /best route therefore decides each outcome, and capture is cleared between rows so every
 * check sees only that row's log lines.
 */
#include "ClientFixture.h"

using namespace Threadwork;
using namespace ClientTesting;
using TestSupport::Reply;

namespace {

class Pipeline : public ClientTest {
protected:
    void SetUp() override { api->setCredential(credentialExpiringIn(1h)); }
    Basalt::Result<LinkPage, RedditError> best() {
        return await(api->fetchFrontpageLinks(FrontpageCategory::home, FrontpageSortOrder::best,
                                              std::nullopt));
    }
};

TEST_F(Pipeline, MapsEachOutcomeWithItsLogLine) {
    // A recorded listing sent in truncated mode reaches the client as a failed transfer (network,
    // 'session task failed'), not as bad JSON.
    Reply truncated = Reply::fixture("listing-best-02.json");
    truncated.mode = Reply::Mode::truncated;
    struct Row {
        const char* name;
        Reply reply;
        RedditError::Kind kind;
        std::string logLine;  // a prefix
    };
    // Of these rows only 500 maps to redditIsOnFire. 400, 503, an empty 200 body and a cut
    // transfer are network errors, and a Listing without data is a decode error.
    const std::vector<Row> rows{
        {"notAListing", Reply::json(200, R"({"kind": "Listing"})"), RedditError::Kind::decode,
         "request to /best failed: Failed to decode model:\n"},
        {"500", Reply::fixture("error-500-01.json"), RedditError::Kind::redditIsOnFire,
         "request to /best failed: Ooopsie reddit is down (response code 500)"},
        {"503", Reply::json(503, ""), RedditError::Kind::network,
         "request to /best failed: unexpected status code: 503"},
        {"400", Reply::fixture("error-400-01.json"), RedditError::Kind::network,
         "request to /best failed: unexpected status code: 400"},
        {"emptyBody", Reply::json(200, ""), RedditError::Kind::network,
         "request to /best failed: "},
        {"truncated", truncated, RedditError::Kind::network,
         "request to /best failed: session task failed"},
    };
    for (const auto& row : rows) {
        capture.clear();
        service.on("/best", row.reply);
        // Each row replaces the /best reply before best() awaits the outcome.
        auto outcome = best();
        ASSERT_FALSE(outcome.ok()) << row.name;
        EXPECT_EQ(outcome.error().kind, row.kind)
            << row.name << ": " << outcome.error().localizedDescription();
        // The expected line is a prefix, since messages may carry more detail after it.
        EXPECT_TRUE(loggedStartingWith(row.logLine)) << row.name;
    }
}

TEST(MapTransportError, RowsThatNoServerAnswerReaches) {
    Basalt::LogCapture capture;
    // Cancellation maps to cancelled and logs nothing. A validation failure maps to network and
    // logs one critical line carrying its message.
    auto cancelled = RedditApi::mapTransportError(
        "/best", Http::HttpError::of(Http::HttpError::Kind::explicitlyCancelled));
    EXPECT_EQ(cancelled.kind, RedditError::Kind::cancelled);
    EXPECT_TRUE(capture.lines().empty());
    Http::HttpError validation{
        Http::HttpError::Kind::responseValidationFailed, 0, "missing content type", {}, {}};
    auto invalid = RedditApi::mapTransportError("/best", validation);
    EXPECT_EQ(invalid.kind, RedditError::Kind::network);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].message,
              "request to /best failed: response validation: missing content type");
    EXPECT_EQ(capture.lines()[0].level, QtCriticalMsg);
}

TEST_F(Pipeline, TheBearerNeverFollowsARedirectToAnotherOrigin) {
    TestSupport::FakeService elsewhere;
    const QByteArray away = QByteArray::fromStdString(elsewhere.baseUrl() + "/best");
    // Every redirect status that points at another origin fails as a network error. The other
    // server receives no request, so the Authorization header never leaves the origin.
    for (int status : {301, 302, 303, 307, 308}) {
        service.on("/best", Reply::json(status, "").withHeader("Location", away));
        auto outcome = best();
        ASSERT_FALSE(outcome.ok()) << status;
        EXPECT_EQ(outcome.error().kind, RedditError::Kind::network) << status;
    }
    TestSupport::spin(50ms);
    EXPECT_TRUE(elsewhere.requests().empty());

    // Within the origin a redirect is followed, with the bearer.
    service.on("/best", Reply::json(302, "").withHeader(
                            "Location", QByteArray::fromStdString(service.baseUrl() + "/hot")));
    service.on("/hot", Reply::fixture("listing-best-02.json"));
    ASSERT_TRUE(best().ok());
    ASSERT_EQ(service.requests("/hot").size(), 1u);
    // The followed request still carries the bearer from the credential set in SetUp.
    EXPECT_EQ(service.requests("/hot")[0].header("Authorization"), "Bearer old-access-token");
}

TEST_F(Pipeline, UnauthorizedIsNotRetried) {
    // A 401 fails once as a network error. The request is not repeated and no token request is
    // made.
    service.on("/best", Reply::fixture("error-401-01.json"));
    auto outcome = best();
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().kind, RedditError::Kind::network);
    EXPECT_EQ(service.requests("/best").size(), 1u);
    EXPECT_TRUE(service.requests("/api/v1/access_token").empty());
}

TEST_F(Pipeline, RateLimits) {
    // With all three headers, the 429 carries parsed info with used 600 and reset 42.
    service.on("/best", Reply::json(429, "{}")
                            .withHeader("x-ratelimit-used", "600")
                            .withHeader("x-ratelimit-remaining", "0")
                            .withHeader("x-ratelimit-reset", "42"));
    auto limited = best();
    ASSERT_FALSE(limited.ok());
    EXPECT_EQ(limited.error().kind, RedditError::Kind::rateLimit);
    EXPECT_EQ(limited.error().endpoint, "/best");
    ASSERT_TRUE(limited.error().info);
    EXPECT_EQ(limited.error().info->used, 600);
    EXPECT_EQ(limited.error().info->reset, 42);

    capture.clear();
    // With only the used header present, info is absent and no rate-limit line is logged.
    service.on("/best", Reply::json(429, "{}").withHeader("x-ratelimit-used", "600"));
    auto bare = best();
    ASSERT_FALSE(bare.ok());
    EXPECT_EQ(bare.error().kind, RedditError::Kind::rateLimit);
    EXPECT_FALSE(bare.error().info);
    EXPECT_FALSE(loggedStartingWith("rate limit: "));
    EXPECT_EQ(bare.error().localizedDescription(), R"(rateLimit(endpoint: "/best", info: nil))");
}

TEST_F(Pipeline, ReadsRateLimitHeadersOfSuccessfulAnswers) {
    // remaining may be fractional and is printed with a decimal part: 600 prints as 600.0, and
    // 12.5 as 12.5.
    for (auto [remaining, printed] : {std::pair{"600", "600.0"}, std::pair{"12.5", "12.5"}}) {
        capture.clear();
        service.on("/best", Reply::fixture("listing-best-02.json")
                                .withHeader("x-ratelimit-used", "10")
                                .withHeader("x-ratelimit-remaining", remaining)
                                .withHeader("x-ratelimit-reset", "100"));
        ASSERT_TRUE(best().ok());
        EXPECT_TRUE(logged(std::string("rate limit: used 10; remaining ") + printed +
                           "; reset in 100 seconds"));
    }
}

// The status bar follows the readings: the latest one at once for a late subscriber, each new
// one after it; an answer without the headers leaves the last in place, and a refused vote
// counts.
TEST_F(Pipeline, TellsTheLatestRateLimitReading) {
    // Subscribing before any reading exists delivers nothing.
    std::vector<RateLimitInfo> early;
    auto earlyHandle =
        api->rateLimitInfo().subscribe([&](const RateLimitInfo& info) { early.push_back(info); });
    EXPECT_TRUE(early.empty());

    auto answer = [](const char* remaining, const char* used) {
        return Reply::fixture("listing-best-02.json")
            .withHeader("x-ratelimit-used", used)
            .withHeader("x-ratelimit-remaining", remaining)
            .withHeader("x-ratelimit-reset", "100");
    };
    service.on("/best", answer("590", "10"));
    ASSERT_TRUE(best().ok());
    service.on("/best", Reply::json(429, "{}")
                            .withHeader("x-ratelimit-used", "600")
                            .withHeader("x-ratelimit-remaining", "0")
                            .withHeader("x-ratelimit-reset", "42"));
    ASSERT_FALSE(best().ok());
    // A 503 without headers adds no reading, so the last reading stays in place.
    service.on("/best", Reply::json(503, ""));
    ASSERT_FALSE(best().ok());
    // The 400 vote answer still succeeds as an unsuccessful vote, and its headers become the third
    // reading.
    service.on("/api/vote", Reply::json(400, "{}")
                                .withHeader("x-ratelimit-used", "601")
                                .withHeader("x-ratelimit-remaining", "3")
                                .withHeader("x-ratelimit-reset", "40"));
    ASSERT_TRUE(await(api->vote(*ThingId::fromRawValue("t3_abc"), VoteAction::upvote)).ok());

    // There are three readings: 590 from the first answer, then the 429's values, then the vote's.
    // The 503 added none.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return early.size() == 3; }));
    EXPECT_EQ(early[0].remaining, 590);
    EXPECT_EQ(early[1].remaining, 0);
    EXPECT_EQ(early[1].reset, 42);
    EXPECT_EQ(early[2].remaining, 3);
    EXPECT_EQ(early[2].used, 601);

    std::vector<RateLimitInfo> late;
    auto lateHandle =
        api->rateLimitInfo().subscribe([&](const RateLimitInfo& info) { late.push_back(info); });
    // A late subscriber gets the latest reading at once, and only that one.
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].remaining, 3);
}

TEST_F(Pipeline, RateLimitHeadersThatDoNotParseAreAbsent) {
    struct Row {
        const char* remaining;
        const char* used;
        const char* reset;
    };
    // Each row breaks one header: trailing text, a unit, a fraction in used, exponent notation, an
    // empty value, or a reset too large to hold. One bad header drops the whole info, even though
    // remaining accepts 12.5 elsewhere.
    for (const auto& row : std::vector<Row>{{"598.0x", "2", "300"},
                                            {"598", "2 requests", "300"},
                                            {"598", "2", "300s"},
                                            {"598", "2.5", "300"},
                                            {"598", "2", "1e3"},
                                            {"", "2", "300"},
                                            {"598", "2", "99999999999999999999"}}) {
        capture.clear();
        service.on("/best", Reply::json(429, "{}")
                                .withHeader("x-ratelimit-remaining", row.remaining)
                                .withHeader("x-ratelimit-used", row.used)
                                .withHeader("x-ratelimit-reset", row.reset));
        auto limited = best();
        ASSERT_FALSE(limited.ok());
        EXPECT_EQ(limited.error().kind, RedditError::Kind::rateLimit);
        EXPECT_FALSE(limited.error().info)
            << row.remaining << " / " << row.used << " / " << row.reset;
        EXPECT_FALSE(loggedStartingWith("rate limit: "));
    }
}

TEST_F(Pipeline, DeliversPagesAndLogsDroppedElements) {
    // Twenty-five children, the second one broken.
    auto document = Basalt::readJSON(TestSupport::fixture("listing-best-02.json")).value();
    std::string text = Basalt::writeJSON(document);
    // This finds the first is_self after children, then the next one, and renames the second. The
    // 10 replaced characters are exactly '"is_self":', so only that child loses a required key.
    auto at = text.find("\"is_self\":", text.find("\"children\""));
    at = text.find("\"is_self\":", at + 1);
    text.replace(at, 10, "\"is_selfX\":");
    service.on("/best", Reply::json(200, QByteArray::fromStdString(text)));
    auto page = best();
    ASSERT_TRUE(page.ok());
    // The broken child is dropped and logged, and the other 24 of 25 arrive with the page's after
    // cursor intact.
    EXPECT_EQ(page->second.size(), 24u);
    EXPECT_EQ(page->first.after->rawValue(), "t3_ikmxz9");
    EXPECT_TRUE(
        loggedStartingWith("Failed to decode one of the elements in the response: keyNotFound"));

    auto request = service.requests("/best").back();
    EXPECT_EQ(request.header("Authorization"), "Bearer old-access-token");
    // Requests carry the bearer, a user agent in platform:id:version form, and raw_json=1.
    EXPECT_EQ(request.header("User-Agent"), "linux:app.tavrin.Test:1.0 (build 1)");
    EXPECT_EQ(request.query.queryItemValue("raw_json"), "1");
}

TEST_F(Pipeline, ValidationFailuresOnlyLog) {
    std::string text =
        Basalt::writeJSON(Basalt::readJSON(TestSupport::fixture("listing-best-02.json")).value());
    // Changes the after cursor's prefix from t3_ to t1_. The 12 replaced characters are
    // '"after":"t3_'.
    auto at = text.find("\"after\":\"t3_");
    text.replace(at, 12, "\"after\":\"t1_");
    service.on("/best", Reply::json(200, QByteArray::fromStdString(text)));
    auto page = best();
    ASSERT_TRUE(page.ok());
    // All 25 links still arrive; the wrong cursor kind is only logged as an inconsistency with
    // context best.
    EXPECT_EQ(page->second.size(), 25u);
    EXPECT_TRUE(loggedStartingWith("model validation failed: inconsistency(context: \"best\""));
}

TEST_F(Pipeline, CancellingAbortsTheRequest) {
    // The fake holds the request without answering. Cancelling the handle must close that
    // connection and deliver neither a value nor an error.
    service.on("/best", Reply::fixture("listing-best-02.json").parked());
    bool delivered = false;
    auto handle =
        api->fetchFrontpageLinks(FrontpageCategory::home, FrontpageSortOrder::best, std::nullopt)
            .subscribe([&](auto) { delivered = true; }, [&](auto) { delivered = true; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return service.parkedCount() == 1; }));
    handle.cancel();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return service.disconnectedParkedCount() == 1; }));
    TestSupport::spin(50ms);
    EXPECT_FALSE(delivered);
}

TEST_F(Pipeline, Votes) {
    struct Row {
        Reply reply;
        std::optional<bool> success;  // nothing: fails with network
    };
    // A 400 vote is an unsuccessful vote, not an error. 429 and 500 fail here as network, whereas
    // reads map them to rateLimit and redditIsOnFire.
    for (auto& row :
         std::vector<Row>{{Reply::fixture("vote-01.json"), true},
                          {Reply::json(400, R"({"message": "Bad Request", "error": 400})"), false},
                          {Reply::json(429, "{}"), std::nullopt},
                          {Reply::json(500, "{}"), std::nullopt}}) {
        service.on("/api/vote", row.reply);
        auto outcome = await(api->vote(*ThingId::fromRawValue("t3_abc"), VoteAction::upvote));
        if (row.success) {
            ASSERT_TRUE(outcome.ok()) << outcome.error().localizedDescription();
            EXPECT_EQ(outcome->success, *row.success);
        } else {
            ASSERT_FALSE(outcome.ok());
            EXPECT_EQ(outcome.error().kind, RedditError::Kind::network);
        }
    }
    // The vote goes out as a form-encoded POST carrying the id and dir=1 for an upvote.
    auto request = service.requests("/api/vote").front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_TRUE(request.body.contains("id=t3_abc"));
    EXPECT_TRUE(request.body.contains("dir=1"));
}

TEST(PipelineWithoutCredential, FailsAtOnceAndSendsNothing) {
    TestSupport::FakeService service;
    auto keychain = std::make_shared<InMemoryKeychain>();
    // No credential is set, so the request fails as network without waiting, and nothing reaches
    // the fake.
    auto api = RedditApi::create("ua", keychain,
                                 {service.baseUrl(), service.baseUrl(), "id", "app.tavrin.Test"});
    std::optional<Basalt::Result<LinkPage, RedditError>> outcome;
    auto handle =
        api->fetchFrontpageLinks(FrontpageCategory::home, FrontpageSortOrder::best, std::nullopt)
            .subscribeResult([&](auto r) { outcome = std::move(r); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return outcome.has_value(); }));
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().kind, RedditError::Kind::network);
    TestSupport::spin(50ms);
    EXPECT_TRUE(service.requests().empty());
}

}  // namespace
