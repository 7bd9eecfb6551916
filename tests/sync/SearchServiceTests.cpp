/*
 * Tests how the search service treats typed text. A reddit post permalink with a slug, and
 * optionally a comment id after it, is answered at once as a single post result, with no request
 * made. Any other text is sent unchanged to /api/search_reddit_names, and the names returned
 * become subreddit results. Every test uses a client with a credential valid for an hour and
 * checks what was sent by reading the requests recorded for that path.
 */
#include <gtest/gtest.h>

#include "Tavrin/sync/SearchService.h"
#include "threadwork/ClientFixture.h"

using namespace ClientTesting;
using Tavrin::SearchResult;
using Tavrin::SearchService;

namespace {

class Search : public ClientTest {
protected:
    using RecordedRequest = TestSupport::RecordedRequest;

    // Gives the client a credential that stays valid for the whole test.
    void SetUp() override { api->setCredential(credentialExpiringIn(std::chrono::hours(1))); }

    Basalt::Result<SearchResult, Threadwork::RedditError> search(const QString& text) {
        return await(SearchService(api).search(text));
    }
    // Returns only the requests to the search path, so other traffic does not change the counts.
    std::vector<RecordedRequest> searches() const {
        return service.requests("/api/search_reddit_names");
    }
};

// Wraps each name as a subreddit item, in the given order, so it can be compared with a result
// list.
std::vector<SearchResult::Item> subreddits(std::vector<std::string> names) {
    std::vector<SearchResult::Item> items;
    for (auto& name : names) items.emplace_back(SearchResult::Subreddit{name});
    return items;
}

TEST_F(Search, PastedPermalinkOpensThePostWithoutARequest) {
    const QString permalinks[] = {
        "https://www.reddit.com/r/news/comments/abc123/some_title/",
        "https://www.reddit.com/r/news/comments/abc123/some_title/def456/",
    };
    // In both links the expected post id is the one after "comments", not the trailing comment id.
    for (const auto& text : permalinks) {
        // Answered at once, on the subscribing thread.
        std::optional<Basalt::Result<SearchResult, Threadwork::RedditError>> answer;
        // There is no await here: the assertions right below require the answer to be set before
        // subscribeResult returns.
        auto handle = SearchService(api).search(text).subscribeResult(
            [&](Basalt::Result<SearchResult, Threadwork::RedditError> r) {
                answer = std::move(r);
            });
        ASSERT_TRUE(answer && answer->ok()) << text.toStdString();
        ASSERT_EQ((*answer)->results.size(), 1u);
        EXPECT_EQ((*answer)->results[0],
                  SearchResult::Item(SearchResult::Post{QUrl(text), "abc123"}));
    }
    // Leaves time for any stray request to arrive before checking that none was made.
    TestSupport::spin(std::chrono::milliseconds(50));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(Search, AnythingElseAsksTheServiceForSubredditNames) {
    auto result = search("news");
    ASSERT_TRUE(result.ok()) << result.error().localizedDescription();
    // The names are compared in order, exactly as the fake service returned them.
    EXPECT_EQ(result->results,
              subreddits({"Python", "pythontips", "PythonProjects2", "pythonforengineers",
                          "python_netsec", "PythonJobs", "pythoncoding", "PythonGUI", "PythonNoobs",
                          "pythonclass"}));
    // Exactly one request per search, and the checks below fix the query text and every flag sent
    // with it.
    ASSERT_EQ(searches().size(), 1u);
    const auto& query = searches()[0].query;
    EXPECT_EQ(query.queryItemValue("query"), "news");
    EXPECT_EQ(query.queryItemValue("exact"), "false");
    EXPECT_EQ(query.queryItemValue("include_over_18"), "false");
    EXPECT_EQ(query.queryItemValue("include_unadvertisable"), "false");
    EXPECT_EQ(query.queryItemValue("typeahead_active"), "true");
}

TEST_F(Search, TextThatIsNoPostLinkIsSentWholeAsTheQuery) {
    const QString texts[] = {
        "https://www.reddit.com/r/news/comments/abc123/",     // no slug: four pieces
        "www.reddit.com/r/news/comments/abc123/some_title/",  // no scheme, so no host
        "https://redd.it/abc123",
        " https://www.reddit.com/r/news/comments/abc123/some_title/",  // not trimmed
    };
    for (const auto& text : texts) {
        // Cleared on each round so that searches() holds only this text's request.
        service.clearRequests();
        auto result = search(text);
        ASSERT_TRUE(result.ok()) << text.toStdString();
        ASSERT_EQ(searches().size(), 1u) << text.toStdString();
        // FullyDecoded compares the query as plain text, so the scheme, the slashes and the
        // leading space must arrive unchanged after percent-decoding.
        EXPECT_EQ(searches()[0].query.queryItemValue("query", QUrl::FullyDecoded), text);
    }
}

TEST_F(Search, NoNamesGiveNoSuggestions) {
    // An empty names array is a success with no items, not an error.
    service.on("/api/search_reddit_names", TestSupport::Reply::json(200, R"({"names": []})"));
    auto result = search("zzzzqqq");
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result->results.empty());
}

TEST_F(Search, AFailedSearchFailsWithTheClientsError) {
    // A 503 reply comes back as a network error that carries the status code, not as an empty
    // result.
    service.on("/api/search_reddit_names", TestSupport::Reply::json(503, "{}"));
    auto result = search("news");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, Threadwork::RedditError::Kind::network);
    EXPECT_EQ(result.error().networkError->statusCode, 503);
}

}  // namespace
