#include <gtest/gtest.h>

#include "Tavrin/presentation/FailureCause.h"

using namespace Tavrin;
using Threadwork::RateLimitInfo;
using Threadwork::RedditError;
using Threadwork::Http::HttpError;
using Kind = FailureCause::Kind;

namespace {

RedditError status(int code, std::string reason = {}) {
    return RedditError::network(HttpError::status(code, std::move(reason)));
}

RedditError transport(HttpError::Transport cause) {
    return RedditError::network(HttpError::transport("whatever Qt said", cause));
}

}  // namespace

// Every failure a screen can meet lands in one cause, and the cause decides the way on.
TEST(FailureCause, EachFailureHasItsCauseAndItsWayOn) {
    struct Row {
        const char* name;
        RedditError error;
        Kind kind;
        unsigned ways;
    };
    const Row rows[] = {
        {"refused connection", transport(HttpError::Transport::unreachable), Kind::offline,
         FailureCause::retry},
        {"deadline", transport(HttpError::Transport::timedOut), Kind::timedOut,
         FailureCause::retry},
        {"cut off", transport(HttpError::Transport::connectionLost), Kind::connectionLost,
         FailureCause::retry},
        {"500", RedditError::of(RedditError::Kind::redditIsOnFire), Kind::serviceFailing,
         FailureCause::retry},
        {"503", status(503), Kind::serviceFailing, FailureCause::retry},
        {"404", status(404), Kind::notFound, FailureCause::openInBrowser},
        {"empty answer", RedditError::of(RedditError::Kind::emptyAnswer), Kind::notFound,
         FailureCause::openInBrowser},
        {"private", status(403, "private"), Kind::privateCommunity, FailureCause::openInBrowser},
        {"banned", status(404, "banned"), Kind::bannedCommunity, FailureCause::none},
        {"quarantined", status(403, "quarantined"), Kind::quarantined, FailureCause::openInBrowser},
        {"403", status(403), Kind::refused, FailureCause::openInBrowser},
        {"scope", status(403, "insufficient_scope"), Kind::missingScope, FailureCause::signInAgain},
        {"401", status(401), Kind::signInNeeded, FailureCause::signInAgain},
        {"no credential", RedditError::network(HttpError::adaptation("missing credential")),
         Kind::signInNeeded, FailureCause::signInAgain},
        {"refresh offline",
         RedditError::network(HttpError::adaptation(
             "refresh failed", std::make_shared<HttpError>(HttpError::transport(
                                   "refused", HttpError::Transport::unreachable)))),
         Kind::offline, FailureCause::retry},
        {"429", status(429), Kind::rateLimited, FailureCause::retry},
        {"rate limit", RedditError::rateLimit("/best", RateLimitInfo{0, 600, 420}),
         Kind::rateLimited, FailureCause::retry},
        {"decode", RedditError::decode(Basalt::DecodingError::dataCorrupted({{}, "bad", nullptr})),
         Kind::unreadable, FailureCause::retry | FailureCause::openInBrowser},
        {"store", RedditError::store("disk I/O error"), Kind::notStored, FailureCause::retry},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto cause = FailureCause::of(row.error);
        EXPECT_EQ(cause.kind(), row.kind);
        EXPECT_EQ(cause.ways(), row.ways);
        EXPECT_FALSE(cause.title().isEmpty());
        EXPECT_FALSE(cause.explanation().isEmpty());
    }
}

TEST(FailureCause, SaysWhatItKnows) {
    EXPECT_EQ(
        FailureCause::of(RedditError::rateLimit("/best", RateLimitInfo{0, 600, 420})).explanation(),
        "Reddit asks Tavrin to slow down. Try again in 7 minutes.");
    EXPECT_EQ(FailureCause::of(status(503)).explanation(),
              "Reddit answered with an error (status 503). Try again in a moment.");
    EXPECT_EQ(FailureCause::of(RedditError::store("disk I/O error")).explanation(),
              "The local store failed: disk I/O error");
    EXPECT_TRUE(FailureCause::of(transport(HttpError::Transport::unreachable)).isOutOfReach());
    EXPECT_FALSE(FailureCause::of(status(404)).isOutOfReach());
}
