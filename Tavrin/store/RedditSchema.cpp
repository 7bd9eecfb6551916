#include "Tavrin/store/RedditSchema.h"

namespace Tavrin {

using Graph::AttributeType;

namespace {

// Stores of version 2 kept a post record per feed (and again after each reload or restart),
// and two loads of one thread at once could store its rows twice. The feeds keep their
// posts through items; one record of each fullname stays, and a thread keeps one row per
// comment.
std::vector<std::string> oneRecordPerFullname(const Graph::Schema& schema,
                                              const std::vector<Graph::CompositeIndex>& indexes) {
    std::vector<std::string> statements = Graph::entityCreationStatements(schema, "FeedItem");
    const std::vector<std::string> merging = {
        // Of each fullname, the record whose thread holds the most rows (the one the reader
        // opened, not a later reload's bare copy), the newest of equals. A record without a
        // fullname (a damaged file) stays as it is.
        "CREATE TEMP TABLE ZKeptPost (Z_OLD INTEGER PRIMARY KEY, Z_NEW INTEGER NOT NULL)",
        "INSERT INTO ZKeptPost SELECT P.Z_PK, CASE WHEN P.Z_idRawValue IS NULL THEN P.Z_PK ELSE "
        "first_value(P.Z_PK) OVER (PARTITION BY P.Z_idRawValue ORDER BY (SELECT count(*) FROM "
        "ZCommentElement E WHERE E.ZR_post = P.Z_PK) DESC, P.Z_PK DESC) END FROM ZPost P",
        "INSERT INTO ZFeedItem (Z_index, ZR_page, ZR_post) SELECT P.Z_index, P.ZR_page, K.Z_NEW "
        "FROM ZPost P JOIN ZKeptPost K ON K.Z_OLD = P.Z_PK WHERE P.ZR_page IS NOT NULL",
        "DELETE FROM ZKeptPost WHERE Z_OLD = Z_NEW",
        "DELETE FROM ZCommentElement WHERE ZR_post IN (SELECT Z_OLD FROM ZKeptPost)",
        "UPDATE ZComment SET ZR_post = (SELECT Z_NEW FROM ZKeptPost WHERE Z_OLD = ZR_post) "
        "WHERE ZR_post IN (SELECT Z_OLD FROM ZKeptPost)",
        "DELETE FROM " +
            Graph::joinTableName(*schema.entity("Post"),
                                 *schema.entity("Post")->relationship("galleryItems")) +
            " WHERE " +
            Graph::joinColumns(*schema.entity("Post"),
                               *schema.entity("Post")->relationship("galleryItems"))
                .self +
            " IN (SELECT Z_OLD FROM ZKeptPost)",
        "DELETE FROM ZPost WHERE Z_PK IN (SELECT Z_OLD FROM ZKeptPost)",
        "UPDATE ZPost SET ZR_page = NULL",
        "DROP TABLE ZKeptPost",
        "CREATE TEMP TABLE ZKeptComment (Z_OLD INTEGER PRIMARY KEY, Z_NEW INTEGER NOT NULL)",
        "INSERT INTO ZKeptComment SELECT C.Z_PK, CASE WHEN C.Z_idRawValue IS NULL THEN C.Z_PK ELSE "
        "min(C.Z_PK) OVER (PARTITION BY C.Z_idRawValue) END FROM ZComment C",
        "DELETE FROM ZKeptComment WHERE Z_OLD = Z_NEW",
        "UPDATE ZCommentElement SET ZR_comment = (SELECT Z_NEW FROM ZKeptComment WHERE Z_OLD = "
        "ZR_comment) WHERE ZR_comment IN (SELECT Z_OLD FROM ZKeptComment)",
        "DELETE FROM ZComment WHERE Z_PK IN (SELECT Z_OLD FROM ZKeptComment)",
        "DROP TABLE ZKeptComment",
        // Rows stored twice: the first of each comment, and of each placeholder's place.
        "DELETE FROM ZCommentElement WHERE ZR_comment IS NOT NULL AND Z_PK NOT IN (SELECT "
        "min(Z_PK) FROM ZCommentElement WHERE ZR_comment IS NOT NULL GROUP BY ZR_post, ZR_comment)",
        "DELETE FROM ZCommentElement WHERE ZR_comment IS NULL AND Z_PK NOT IN (SELECT min(Z_PK) "
        "FROM ZCommentElement WHERE ZR_comment IS NULL GROUP BY ZR_post, Z_index)",
    };
    statements.insert(statements.end(), merging.begin(), merging.end());
    for (const auto& index : indexes)
        statements.push_back(Graph::compositeIndexStatement(schema, index));
    return statements;
}

}  // namespace

Graph::Schema redditSchema() {
    using T = AttributeType;
    Graph::Schema schema;
    schema.version = 3;
    schema.entities = {
        {"Account", {}, {{"subscribedSubreddits", "Subreddit", "account", true}}},
        {"Feed",
         {{"id", T::text, false, true},
          {"createdAt", T::date, false},
          {"frontpageSortOrderRawValue", T::text},
          {"frontpageCategoryRawValue", T::text},
          {"subreddit", T::text},
          {"subredditSortOrderRawValue", T::text}},
         {{"pages", "Page", "feed", true}}},
        {"Page",
         {{"afterRawValue", T::text},
          {"beforeRawValue", T::text},
          {"createdAt", T::date, false},
          {"index", T::int16, false}},
         {{"items", "FeedItem", "page", true}, {"feed", "Feed", "pages", false}}},
        // A post's place in a page: one post record however many feeds show it.
        {"FeedItem",
         {{"index", T::int16, false}},
         {{"page", "Page", "items", false}, {"post", "Post", "feedItems", false}}},
        {"Post",
         {{"idRawValue", T::text, false, true},
          {"authorIdRawValue", T::text},
          {"authorName", T::text, false},
          {"numberOfComments", T::int64},
          {"numberOfUpvotes", T::int64},
          {"voteStatusRawValue", T::optionalBool},
          {"postHintRawValue", T::text},
          {"previewImageUrl", T::address},
          {"mediaRawValue", T::bytes},
          {"selftext", T::text},
          {"subredditIdRawValue", T::text, false},
          {"subredditName", T::text, false},
          {"timestamp", T::date, false},
          {"title", T::text, false},
          {"url", T::address},
          {"permalink", T::text, false},
          {"rawData", T::bytes},
          {"createdAt", T::date, false},
          {"index", T::int16, false}},
         {{"galleryItems", "GalleryItem", "posts", true},
          {"feedItems", "FeedItem", "post", true},
          {"comments", "Comment", "post", true},
          {"commentElements", "CommentElement", "post", true}}},
        {"GalleryItem",
         {{"index", T::int16}, {"url", T::address}, {"width", T::int64}, {"height", T::int64}},
         {{"posts", "Post", "galleryItems", true}}},
        {"Comment",
         {{"idRawValue", T::text, false, true},
          {"parentIdRawValue", T::text, false},
          {"authorIdRawValue", T::text},
          {"authorName", T::text, false},
          {"body", T::text, false},
          {"timestamp", T::date, false},
          {"numberOfUpvotes", T::int64},
          {"rawData", T::bytes}},
         {{"post", "Post", "comments", false},
          {"commentElements", "CommentElement", "comment", true}}},
        {"CommentElement",
         {{"index", T::int64},
          {"depth", T::int16},
          {"moreChildren", T::textList},
          {"moreCount", T::int64}},
         {{"post", "Post", "commentElements", false},
          {"comment", "Comment", "commentElements", false}}},
        {"Subreddit",
         {{"idRawValue", T::text, true, true},
          {"name", T::text},
          {"fullDescription", T::text},
          {"publicDescription", T::text},
          {"rawData", T::bytes},
          {"index", T::int16}},
         {{"account", "Account", "subscribedSubreddits", false}}},
    };
    // A post's comment rows come in order straight from the index, without sorting thousands
    // of rows each time a thread changes.
    const Graph::CompositeIndex commentRowsInOrder{"CommentElement", {"post", "index"}};
    const Graph::CompositeIndex feedItemsInOrder{"FeedItem", {"page", "index"}};
    // A post or a comment is one record: a second one of the same fullname cannot be saved.
    const Graph::CompositeIndex onePostEach{"Post", {"idRawValue"}, true};
    const Graph::CompositeIndex oneCommentEach{"Comment", {"idRawValue"}, true};
    schema.compositeIndexes = {commentRowsInOrder, feedItemsInOrder, onePostEach, oneCommentEach};
    schema.migrations = {
        {2, {Graph::compositeIndexStatement(schema, commentRowsInOrder)}},
        {3, oneRecordPerFullname(schema, {feedItemsInOrder, onePostEach, oneCommentEach})}};
    return schema;
}

}  // namespace Tavrin
