/*
 * Builds every fetch request the store runs, each from fields given in order: entity, predicate
 * over key paths, sort keys, a result limit (nullopt for none), a batch size and a list of
 * relationship names. Feeds are reached from items through page.feed, and posts and comments are
 * matched by the fullname text in idRawValue.
 */
#include "Tavrin/store/RedditQueries.h"

namespace Tavrin::Queries {

using namespace Graph;

// Pages are sorted on index with the flag false and capped at one result, so the one page returned
// is the feed's last. A feed without pages gives none.
FetchRequest lastPageOfFeed(const std::string& feedId) {
    return {"Page", equals("feed.id", feedId), {{"index", false}}, 1, 0, {}};
}

FetchRequest linkInFeed(const std::string& linkFullname, const std::string& feedId) {
    return {"FeedItem", equals("post.idRawValue", linkFullname) && equals("page.feed.id", feedId),
            {},         std::nullopt,
            0,          {}};
}

FetchRequest itemsOfFeed(const std::string& feedId) {
    return {
        "FeedItem", equals("page.feed.id", feedId), {{"page.index"}, {"index"}}, std::nullopt, 0,
        {"post"}};
}

FetchRequest postById(const std::string& linkFullname) {
    return {"Post", equals("idRawValue", linkFullname), {}, 1, 0, {}};
}

FetchRequest commentRowsOfPost(ObjectID post) {
    return {"CommentElement", equalsObject("post", post), {{"index"}}, std::nullopt, 100,
            {"comment"}};
}

// The comparison is strictly greater, so the placeholder row itself is not returned. The post is
// matched by its fullname rather than by object.
FetchRequest rowsAfterPlaceholder(const std::string& postFullname, std::int64_t placeholderIndex) {
    return {"CommentElement",
            equals("post.idRawValue", postFullname) &&
                where("index", Comparison::Op::greater, placeholderIndex),
            {},
            std::nullopt,
            // Each row is renumbered: read in batches, not one query a row.
            500,
            {}};
}

FetchRequest commentById(const std::string& commentFullname) {
    return {"Comment", equals("idRawValue", commentFullname), {}, 1, 0, {}};
}

FetchRequest account() {
    return {"Account", {}, {}, 1, 0, {}};
}

FetchRequest sidebarSubreddits() {
    return {"Subreddit", {}, {{"name", true, true}}, std::nullopt, 0, {}};
}

}  // namespace Tavrin::Queries
