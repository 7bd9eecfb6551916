/*
 * Wraps each entity of the Reddit store in a Record subclass whose accessors pass a fixed
 * attribute or relationship name to Record's typed reads and writes. Fullname attributes are kept
 * as text and parsed through ThingId. AuthoredRecord holds what posts and comments share. To-one
 * relationships return bare object IDs that the caller must wrap with context() to get a record.
 * To-many relationships return lists of records, built in RedditRecords.cpp. insertRecord creates
 * records from each class's entityName, so a new entity needs that constant to match its schema
 * name.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Tavrin/store/Record.h"
#include "Threadwork/model/Link.h"

namespace Tavrin {

// The nine entities. Each wraps a record of a context; attributes holding an identifier or a
// vocabulary value as text carry the suffix RawValue and have a typed accessor without it.
// To-many relationships read as lists of records; adding and removing keeps the other side's
// relationship in step.

class RedditFeed;
class RedditPage;
class RedditFeedItem;
class RedditPost;
class RedditGalleryItem;
class RedditComment;
class RedditCommentElement;
class RedditSubreddit;

// The account whose to-many list holds the user's subscribed subreddits. Each subreddit points
// back through its account relationship.
class RedditAccount : public Record {
public:
    // Passed by insertRecord to Context::insert, so it must equal the schema's entity name.
    static constexpr const char* entityName = "Account";
    using Record::Record;

    std::vector<RedditSubreddit> subscribedSubreddits() const;
    void addSubscribedSubreddit(const RedditSubreddit& subreddit);
    void removeSubscribedSubreddit(const RedditSubreddit& subreddit);
};

// One feed, identified by its id text. Its pages hold the posts in load order through feed items.
class RedditFeed : public Record {
public:
    static constexpr const char* entityName = "Feed";
    using Record::Record;

    // An absent id reads as an empty string, not as nullopt.
    std::string id() const { return requiredText("id"); }
    void setId(std::string id) { setText("id", std::move(id)); }
    std::optional<double> createdAt() const { return date("createdAt"); }
    // The setter always stores a value, so createdAt can only be cleared through setDate directly.
    void setCreatedAt(double seconds) { setDate("createdAt", seconds); }
    std::optional<std::string> frontpageSortOrderRawValue() const {
        return text("frontpageSortOrderRawValue");
    }
    void setFrontpageSortOrderRawValue(std::optional<std::string> v) {
        setText("frontpageSortOrderRawValue", std::move(v));
    }
    std::optional<std::string> frontpageCategoryRawValue() const {
        return text("frontpageCategoryRawValue");
    }
    void setFrontpageCategoryRawValue(std::optional<std::string> v) {
        setText("frontpageCategoryRawValue", std::move(v));
    }
    std::optional<std::string> subreddit() const { return text("subreddit"); }
    void setSubreddit(std::optional<std::string> v) { setText("subreddit", std::move(v)); }
    std::optional<std::string> subredditSortOrderRawValue() const {
        return text("subredditSortOrderRawValue");
    }
    void setSubredditSortOrderRawValue(std::optional<std::string> v) {
        setText("subredditSortOrderRawValue", std::move(v));
    }
    std::vector<RedditPage> pages() const;
    void addPage(const RedditPage& page);
    void removePage(const RedditPage& page);
};

// One loaded page of a feed. It records the after and before fullnames of that page and its place
// among the feed's pages.
class RedditPage : public Record {
public:
    static constexpr const char* entityName = "Page";
    using Record::Record;

    // These return the stored text as it is. after() and before() return the same text parsed as a
    // ThingId.
    std::optional<std::string> afterRawValue() const { return text("afterRawValue"); }
    std::optional<std::string> beforeRawValue() const { return text("beforeRawValue"); }
    std::optional<Threadwork::ThingId> after() const { return optionalThingId("afterRawValue"); }
    void setAfter(const std::optional<Threadwork::ThingId>& id) { setThingId("afterRawValue", id); }
    std::optional<Threadwork::ThingId> before() const { return optionalThingId("beforeRawValue"); }
    void setBefore(const std::optional<Threadwork::ThingId>& id) {
        setThingId("beforeRawValue", id);
    }
    std::optional<double> createdAt() const { return date("createdAt"); }
    void setCreatedAt(double seconds) { setDate("createdAt", seconds); }
    // The stored int64 is narrowed to int. lastPageOfFeed and itemsOfFeed both order pages by this
    // value.
    int index() const { return int(integer("index")); }
    void setIndex(int index) { setInteger("index", index); }
    // This returns only the object ID. Wrap it as RedditFeed(context(), *feed()) to read the feed.
    std::optional<Graph::ObjectID> feed() const { return toOne("feed"); }
    void setFeed(std::optional<Graph::ObjectID> feed) { setToOne("feed", feed); }
    std::vector<RedditFeedItem> items() const;
    void addItem(const RedditFeedItem& item);
    void removeItem(const RedditFeedItem& item);
};

// A post's place in a page of a feed.
class RedditFeedItem : public Record {
public:
    // Linking through an item lets one post record appear in several feeds' pages. linkInFeed
    // counts a post in a feed only through such an item.
    static constexpr const char* entityName = "FeedItem";
    using Record::Record;

    // This is the position within the item's page. itemsOfFeed sorts by page.index first, then by
    // this value.
    int index() const { return int(integer("index")); }
    void setIndex(int index) { setInteger("index", index); }
    std::optional<Graph::ObjectID> page() const { return toOne("page"); }
    void setPage(std::optional<Graph::ObjectID> page) { setToOne("page", page); }
    std::optional<Graph::ObjectID> post() const { return toOne("post"); }
    void setPost(std::optional<Graph::ObjectID> post) { setToOne("post", post); }
};

// What posts and comments share: a fullname and an author.
class AuthoredRecord : public Record {
public:
    using Record::Record;

    // This returns an empty string when the fullname is absent. id() returns ThingId::invalid()
    // when the text does not parse.
    std::string idRawValue() const { return requiredText("idRawValue"); }
    Threadwork::ThingId id() const { return thingId("idRawValue"); }
    void setId(const Threadwork::ThingId& id) { setThingId("idRawValue", id); }
    // Unlike id(), an absent or unparsable author reads as nullopt rather than as an invalid
    // ThingId.
    std::optional<Threadwork::ThingId> authorId() const {
        return optionalThingId("authorIdRawValue");
    }
    void setAuthorId(const std::optional<Threadwork::ThingId>& id) {
        setThingId("authorIdRawValue", id);
    }
    std::string authorName() const { return requiredText("authorName"); }
    void setAuthorName(std::string name) { setText("authorName", std::move(name)); }
};

// A link post, stored once per fullname. It keeps its counts, media and raw payload, and is
// reached from feeds through feed items and from threads through its comments and comment rows.
class RedditPost : public AuthoredRecord {
public:
    static constexpr const char* entityName = "Post";
    using AuthoredRecord::AuthoredRecord;

    // The user's vote, kept as an optional truth value: up true, down false, neutral absent.
    enum class VoteStatus { up, down, neutral };
    VoteStatus voteStatus() const;
    void setVoteStatus(VoteStatus status);

    std::int64_t numberOfComments() const { return integer("numberOfComments"); }
    void setNumberOfComments(std::int64_t n) { setInteger("numberOfComments", n); }
    std::int64_t numberOfUpvotes() const { return integer("numberOfUpvotes"); }
    void setNumberOfUpvotes(std::int64_t n) { setInteger("numberOfUpvotes", n); }
    std::optional<bool> voteStatusRawValue() const { return optionalBool("voteStatusRawValue"); }
    void setVoteStatusRawValue(std::optional<bool> v) { setOptionalBool("voteStatusRawValue", v); }
    std::optional<Threadwork::PostHint> postHint() const;
    void setPostHint(const std::optional<Threadwork::PostHint>& hint);
    std::optional<std::string> previewImageUrl() const { return text("previewImageUrl"); }
    void setPreviewImageUrl(std::optional<std::string> url) {
        setText("previewImageUrl", std::move(url));
    }
    // Media is kept as opaque bytes. This header gives no parsed accessor for it.
    std::optional<QByteArray> mediaRawValue() const { return bytes("mediaRawValue"); }
    void setMediaRawValue(std::optional<QByteArray> media) {
        setBytes("mediaRawValue", std::move(media));
    }
    std::optional<std::string> selftext() const { return text("selftext"); }
    void setSelftext(std::optional<std::string> text) { setText("selftext", std::move(text)); }
    // This reads as ThingId::invalid() when the stored text is absent or does not parse.
    Threadwork::ThingId subredditId() const { return thingId("subredditIdRawValue"); }
    void setSubredditId(const Threadwork::ThingId& id) { setThingId("subredditIdRawValue", id); }
    std::string subredditName() const { return requiredText("subredditName"); }
    void setSubredditName(std::string name) { setText("subredditName", std::move(name)); }
    std::optional<double> timestamp() const { return date("timestamp"); }
    void setTimestamp(double seconds) { setDate("timestamp", seconds); }
    std::string title() const { return requiredText("title"); }
    void setTitle(std::string title) { setText("title", std::move(title)); }
    std::optional<std::string> url() const { return text("url"); }
    void setUrl(std::optional<std::string> url) { setText("url", std::move(url)); }
    std::string permalink() const { return requiredText("permalink"); }
    void setPermalink(std::string permalink) { setText("permalink", std::move(permalink)); }
    std::optional<QByteArray> rawData() const { return bytes("rawData"); }
    void setRawData(std::optional<QByteArray> data) { setBytes("rawData", std::move(data)); }
    std::optional<double> createdAt() const { return date("createdAt"); }
    void setCreatedAt(double seconds) { setDate("createdAt", seconds); }
    int index() const { return int(integer("index")); }
    void setIndex(int index) { setInteger("index", index); }
    // Read-only here. Items attach a post from their own side.
    std::vector<RedditFeedItem> feedItems() const;
    std::vector<RedditGalleryItem> galleryItems() const;
    void addGalleryItem(const RedditGalleryItem& item);
    void removeGalleryItem(const RedditGalleryItem& item);
    std::vector<RedditComment> comments() const;
    void addComment(const RedditComment& comment);
    void removeComment(const RedditComment& comment);
    std::vector<RedditCommentElement> commentElements() const;
    void addCommentElement(const RedditCommentElement& element);
    void removeCommentElement(const RedditCommentElement& element);
};

// A gallery image shared between posts. Its posts relationship and the post's galleryItems
// relationship are two sides of a many-to-many link.
class RedditGalleryItem : public Record {
public:
    static constexpr const char* entityName = "GalleryItem";
    using Record::Record;

    int index() const { return int(integer("index")); }
    void setIndex(int index) { setInteger("index", index); }
    std::optional<std::string> url() const { return text("url"); }
    void setUrl(std::optional<std::string> url) { setText("url", std::move(url)); }
    std::int64_t width() const { return integer("width"); }
    void setWidth(std::int64_t w) { setInteger("width", w); }
    std::int64_t height() const { return integer("height"); }
    void setHeight(std::int64_t h) { setInteger("height", h); }
    // Adding or removing here also changes the post's galleryItems.
    std::vector<RedditPost> posts() const;
    void addPost(const RedditPost& post);
    void removePost(const RedditPost& post);
};

// One comment of a thread, stored once per fullname. Its position on screen comes from
// RedditCommentElement rows, not from the comment itself.
class RedditComment : public AuthoredRecord {
public:
    static constexpr const char* entityName = "Comment";
    using AuthoredRecord::AuthoredRecord;

    // The parent is a post or a comment fullname. It reads as invalid when the text does not
    // parse.
    Threadwork::ThingId parentId() const { return thingId("parentIdRawValue"); }
    void setParentId(const Threadwork::ThingId& id) { setThingId("parentIdRawValue", id); }
    std::string body() const { return requiredText("body"); }
    void setBody(std::string body) { setText("body", std::move(body)); }
    std::optional<double> timestamp() const { return date("timestamp"); }
    void setTimestamp(double seconds) { setDate("timestamp", seconds); }
    std::int64_t numberOfUpvotes() const { return integer("numberOfUpvotes"); }
    void setNumberOfUpvotes(std::int64_t n) { setInteger("numberOfUpvotes", n); }
    std::optional<QByteArray> rawData() const { return bytes("rawData"); }
    void setRawData(std::optional<QByteArray> data) { setBytes("rawData", std::move(data)); }
    // This is the owning post's object ID, found through the post's comments relationship.
    std::optional<Graph::ObjectID> post() const { return toOne("post"); }
    void setPost(std::optional<Graph::ObjectID> post) { setToOne("post", post); }
    std::vector<RedditCommentElement> commentElements() const;
    void addCommentElement(const RedditCommentElement& element);
    void removeCommentElement(const RedditCommentElement& element);
};

// One row of a post's flattened thread, ordered by index and indented by depth. It either points
// to a comment or, with no comment, stands for unloaded ones named in moreChildren and counted by
// moreCount.
class RedditCommentElement : public Record {
public:
    static constexpr const char* entityName = "CommentElement";
    using Record::Record;

    // Unlike the other entities' int index, this stays int64, since rowsAfterPlaceholder compares
    // it directly.
    std::int64_t index() const { return integer("index"); }
    void setIndex(std::int64_t index) { setInteger("index", index); }
    int depth() const { return int(integer("depth")); }
    void setDepth(int depth) { setInteger("depth", depth); }
    // These are the fullnames still to fetch for a placeholder row. The value is nullopt when the
    // attribute was never set.
    std::optional<std::vector<std::string>> moreChildren() const {
        return textList("moreChildren");
    }
    void setMoreChildren(std::optional<std::vector<std::string>> children) {
        setTextList("moreChildren", std::move(children));
    }
    std::int64_t moreCount() const { return integer("moreCount"); }
    void setMoreCount(std::int64_t count) { setInteger("moreCount", count); }
    std::optional<Graph::ObjectID> post() const { return toOne("post"); }
    void setPost(std::optional<Graph::ObjectID> post) { setToOne("post", post); }
    // A row with no comment set is a placeholder, as isMorePlaceholder reports.
    std::optional<Graph::ObjectID> comment() const { return toOne("comment"); }
    void setComment(std::optional<Graph::ObjectID> comment) { setToOne("comment", comment); }
    // A row without a comment stands for comments not yet loaded.
    bool isMorePlaceholder() const { return !comment().has_value(); }
};

// A subscribed subreddit, ordered by name for the sidebar and linked to the account through
// account.
class RedditSubreddit : public Record {
public:
    static constexpr const char* entityName = "Subreddit";
    using Record::Record;

    // Unlike AuthoredRecord::idRawValue, this returns nullopt rather than an empty string when
    // unset.
    std::optional<std::string> idRawValue() const { return text("idRawValue"); }
    Threadwork::ThingId id() const { return thingId("idRawValue"); }
    void setId(const Threadwork::ThingId& id) { setThingId("idRawValue", id); }
    std::string name() const { return requiredText("name"); }
    void setName(std::string name) { setText("name", std::move(name)); }
    std::optional<std::string> fullDescription() const { return text("fullDescription"); }
    void setFullDescription(std::optional<std::string> d) {
        setText("fullDescription", std::move(d));
    }
    std::optional<std::string> publicDescription() const { return text("publicDescription"); }
    void setPublicDescription(std::optional<std::string> d) {
        setText("publicDescription", std::move(d));
    }
    std::optional<QByteArray> rawData() const { return bytes("rawData"); }
    void setRawData(std::optional<QByteArray> data) { setBytes("rawData", std::move(data)); }
    int index() const { return int(integer("index")); }
    void setIndex(int index) { setInteger("index", index); }
    // This is the account's object ID. Adding through RedditAccount::addSubscribedSubreddit keeps
    // this side in step.
    std::optional<Graph::ObjectID> account() const { return toOne("account"); }
    void setAccount(std::optional<Graph::ObjectID> account) { setToOne("account", account); }
};

// Inserts a new record of the entity in the context.
template <typename R>
R insertRecord(const std::shared_ptr<Graph::Context>& context) {
    // The new record's ID comes from the context, and the record shares that context.
    return R(context, context->insert(R::entityName));
}

}  // namespace Tavrin
