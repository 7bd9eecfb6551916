#include <gtest/gtest.h>

#include <QThreadPool>
#include <functional>
#include <string>

#include "Basalt/stream/Scheduler.h"
#include "Threadwork/model/Comment.h"

using namespace Threadwork;

namespace {

// Sanitizers make every frame several times larger; the budget is for the real build.
#if !defined(__has_feature)
#define __has_feature(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || \
    __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr std::size_t instrumentationFactor = 4;
#else
constexpr std::size_t instrumentationFactor = 1;
#endif

// Runs work on a pool thread whose stack is the reader's budget; an overflow crashes the test.
void onBudgetStack(const std::function<void()>& work) {
    QThreadPool pool;
    pool.setStackSize(uint(Basalt::readerStackBudget * instrumentationFactor));
    pool.start(work);
    pool.waitForDone();
}

std::string comment(int level, const std::string& replies) {
    const std::string id = "c" + std::to_string(level);
    const std::string parent = level == 0 ? "t3_l" : "t1_c" + std::to_string(level - 1);
    return R"({"author": "a", "author_fullname": "t2_a", "body": "b", "created_utc": 1,
        "depth": )" +
           std::to_string(level) + R"(, "downs": 0, "id": ")" + id +
           R"(", "is_submitter": false, "link_id": "t3_l", "locked": false, "name": "t1_)" + id +
           R"(", "parent_id": ")" + parent + R"(", "permalink": "/r/x/)" + id +
           R"(", "score": 1, "subreddit": "x", "subreddit_id": "t5_x",
        "subreddit_name_prefixed": "r/x", "ups": 1, "replies": )" +
           replies + "}";
}

std::string listingOf(const std::string& kind, const std::string& data) {
    return R"({"kind": "Listing", "data": {"children": [{"kind": ")" + kind + R"(", "data": )" +
           data + "}]}}";
}

std::string link(const std::string& crossposts) {
    return R"({"archived": false, "author": "a", "author_fullname": "t2_a", "created_utc": 1,
        "domain": "self.x", "id": "l", "is_crosspostable": true, "is_self": true,
        "is_video": false, "link_flair_background_color": "", "link_flair_richtext": [],
        "link_flair_text_color": "dark", "link_flair_type": "text", "name": "t3_l",
        "num_comments": 0, "num_crossposts": 0, "over_18": false, "permalink": "/r/x/l",
        "pinned": false, "score": 1, "selftext": "", "spoiler": false, "stickied": false,
        "subreddit": "x", "subreddit_id": "t5_x", "subreddit_name_prefixed": "r/x",
        "subreddit_subscribers": 1, "thumbnail": "self", "title": "t", "ups": 1,
        "upvote_ratio": 1, "url": "https://x.example/")" +
           (crossposts.empty() ? "" : R"(, "crosspost_parent_list": [)" + crossposts + "]") + "}";
}

// A comments response whose thread is `levels` comments deep.
std::string thread(int levels) {
    std::string replies = R"("")";
    for (int level = levels - 1; level >= 0; --level) {
        std::string node = comment(level, replies);
        replies = level == 0 ? node : listingOf("t1", node);
    }
    return "[" + listingOf("t3", link("")) + "," + listingOf("t1", replies) + "]";
}

// A link that crossposts one that crossposts another, `levels` links in all.
std::string crosspostChain(int levels) {
    std::string text;
    for (int level = 0; level < levels; ++level) text = link(text);
    return text;
}

std::string nestedArrays(int depth) {
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

// The deepest of each shape that still reads, and one level more, which must fail cleanly.
TEST(StackBudget, TheDeepestRecordsDecodeWithinTheReadersStack) {
    // A comment level is five levels of JSON; the thread's first comment sits five deep.
    const int deepestThread = (Basalt::maxJSONDepth - 1 - 5) / 5 + 1;
    // A crosspost level is two; the last link's flair array one more.
    const int deepestChain = (Basalt::maxJSONDepth - 2) / 2 + 1;
    onBudgetStack([&] {
        auto comments = Basalt::decode<Comments>(thread(deepestThread));
        ASSERT_TRUE(comments.ok()) << comments.error().description();
        const Comment* deepest = &comments->comments.front();
        for (int level = 1; level < deepestThread; ++level) {
            ASSERT_EQ(deepest->value()->replies.size(), 1u) << level;
            deepest = &deepest->value()->replies.front();
        }
        EXPECT_TRUE(deepest->value()->rawData);
        EXPECT_FALSE(comments->validate());
        const Comments copy = *comments;
        EXPECT_FALSE(copy.validate());
        EXPECT_FALSE(Basalt::decode<Comments>(thread(deepestThread + 1)).ok());

        auto chain = Basalt::decode<Link>(crosspostChain(deepestChain));
        ASSERT_TRUE(chain.ok()) << chain.error().description();
        EXPECT_FALSE(chain->validate());
        const Link linkCopy = *chain;
        EXPECT_TRUE(linkCopy.rawData);
        EXPECT_FALSE(Basalt::decode<Link>(crosspostChain(deepestChain + 1)).ok());

        auto document = Basalt::Document::parse(nestedArrays(Basalt::maxJSONDepth));
        ASSERT_TRUE(document.ok());
        EXPECT_EQ(document->rawData(document->root().index()).size(),
                  std::size_t(2 * Basalt::maxJSONDepth));
        EXPECT_TRUE(Basalt::decode<Basalt::JSON>(document->root()).ok());
        EXPECT_TRUE(Basalt::readJSON(nestedArrays(Basalt::maxJSONDepth)).ok());
    });
}

// The client decodes on the shared pool: its threads must have the budget whatever the
// process's stack limit is.
TEST(StackBudget, TheSharedPoolHasTheReadersStack) {
    (void)Basalt::Scheduler::global();
    EXPECT_GE(std::size_t(QThreadPool::globalInstance()->stackSize()),
              Basalt::readerStackBudget * instrumentationFactor);
}

}  // namespace
