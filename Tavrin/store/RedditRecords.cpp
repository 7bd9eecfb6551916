/*
 * Defines the typed accessors of RedditRecords.h that need more than one attribute call. Each
 * to-many relationship's list, add and remove methods forward its schema name to Record::members,
 * addMember and removeMember.
 */
#include "Tavrin/store/RedditRecords.h"

namespace Tavrin {

// An absent attribute gives nullopt without consulting PostHint. Any stored text is handed to
// fromRawValue, and its result is returned as it is.
std::optional<Threadwork::PostHint> RedditPost::postHint() const {
    auto raw = text("postHintRawValue");
    if (!raw) return std::nullopt;
    return Threadwork::PostHint::fromRawValue(*raw);
}

void RedditPost::setPostHint(const std::optional<Threadwork::PostHint>& hint) {
    setText("postHintRawValue", hint ? std::optional<std::string>(hint->rawValue()) : std::nullopt);
}

// Absent maps to neutral, true to up and false to down. Writing neutral stores nothing, so a
// cleared vote reads back as neutral.
RedditPost::VoteStatus RedditPost::voteStatus() const {
    const auto raw = voteStatusRawValue();
    if (!raw) return VoteStatus::neutral;
    return *raw ? VoteStatus::up : VoteStatus::down;
}

void RedditPost::setVoteStatus(VoteStatus status) {
    setVoteStatusRawValue(status == VoteStatus::neutral
                              ? std::nullopt
                              : std::optional<bool>(status == VoteStatus::up));
}

// To-many relationships, by the name the schema gives them.
#define TAVRIN_TO_MANY(Owner, Member, getter, adder, remover, relationship) \
    std::vector<Member> Owner::getter() const {                             \
        return members<Member>(relationship);                               \
    }                                                                       \
    void Owner::adder(const Member& member) {                               \
        addMember(relationship, member);                                    \
    }                                                                       \
    void Owner::remover(const Member& member) {                             \
        removeMember(relationship, member);                                 \
    }

// Each line expands to a list getter, an adder and a remover on the owner. These are the
// relationships whose member type and name the macro's arguments give.
TAVRIN_TO_MANY(RedditAccount, RedditSubreddit, subscribedSubreddits, addSubscribedSubreddit,
               removeSubscribedSubreddit, "subscribedSubreddits")
TAVRIN_TO_MANY(RedditFeed, RedditPage, pages, addPage, removePage, "pages")
TAVRIN_TO_MANY(RedditPage, RedditFeedItem, items, addItem, removeItem, "items")
TAVRIN_TO_MANY(RedditPost, RedditGalleryItem, galleryItems, addGalleryItem, removeGalleryItem,
               "galleryItems")
TAVRIN_TO_MANY(RedditPost, RedditComment, comments, addComment, removeComment, "comments")
TAVRIN_TO_MANY(RedditPost, RedditCommentElement, commentElements, addCommentElement,
               removeCommentElement, "commentElements")
TAVRIN_TO_MANY(RedditGalleryItem, RedditPost, posts, addPost, removePost, "posts")
TAVRIN_TO_MANY(RedditComment, RedditCommentElement, commentElements, addCommentElement,
               removeCommentElement, "commentElements")

#undef TAVRIN_TO_MANY

std::vector<RedditFeedItem> RedditPost::feedItems() const {
    // Only a getter is written here. A post joins a feed through RedditFeedItem::setPost on the
    // item, not through an adder on the post.
    return members<RedditFeedItem>("feedItems");
}

}  // namespace Tavrin
