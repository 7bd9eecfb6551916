#include "Tavrin/sync/CommentRecords.h"

#include "Tavrin/store/RedditQueries.h"

namespace Tavrin {
namespace {

using Threadwork::Comment;
using Threadwork::CommentMore;
using Threadwork::CommentValue;

void insertPlaceholderRow(const RedditPost& post, std::int64_t index, std::int64_t depth,
                          std::int64_t count, std::vector<std::string> children) {
    auto row = insertRecord<RedditCommentElement>(post.context());
    row.setIndex(index);
    row.setDepth(int(depth));
    row.setPost(post.objectID());
    row.setMoreCount(count);
    row.setMoreChildren(std::move(children));
}

void insertCommentRow(const RedditPost& post, std::int64_t index, const CommentValue& value) {
    auto record = upsertComment(value, post.context());
    record.setPost(post.objectID());
    auto row = insertRecord<RedditCommentElement>(post.context());
    row.setIndex(index);
    row.setDepth(int(value.depth));
    row.setPost(post.objectID());
    row.setComment(record.objectID());
}

}  // namespace

void updateComment(RedditComment& record, const CommentValue& value) {
    record.setRawData(value.rawDataWithoutReplies());
    record.setId(value.name);
    record.setParentId(value.parent_id);
    record.setAuthorId(value.author_fullname);
    record.setAuthorName(value.author);
    record.setBody(value.body);
    record.setTimestamp(value.created_utc);
    record.setNumberOfUpvotes(value.ups);
}

RedditComment upsertComment(const CommentValue& value,
                            const std::shared_ptr<Graph::Context>& context) {
    // A failed read of the store answers "none found", so the comment is then inserted anew.
    const auto found = context->fetch(Queries::commentById(value.name.rawValue()));
    RedditComment record = found.empty() ? insertRecord<RedditComment>(context)
                                         : RedditComment(context, found.front());
    updateComment(record, value);
    return record;
}

void insertComments(const RedditPost& post, const Threadwork::Comments& comments) {
    if (!post.context()->exists(post.objectID())) return;
    std::int64_t counter = 0;
    // Depth first without recursion: a thread can be nested far deeper than a stack allows.
    std::vector<const Comment*> pending;
    for (auto it = comments.comments.rbegin(); it != comments.comments.rend(); ++it)
        pending.push_back(&*it);
    while (!pending.empty()) {
        const Comment* comment = pending.back();
        pending.pop_back();
        if (const auto* more = comment->more()) {
            insertPlaceholderRow(post, counter++, more->depth, more->count, more->children);
            continue;
        }
        const auto& value = *comment->value();
        insertCommentRow(post, counter++, value);
        for (auto it = value.replies.rbegin(); it != value.replies.rend(); ++it)
            pending.push_back(&*it);
    }
}

void insertMoreComments(const RedditPost& post, const std::vector<Comment>& fetched,
                        const RedditCommentElement& placeholder,
                        const std::vector<Threadwork::ThingId>& remaining) {
    const auto& context = post.context();
    if (!context->exists(post.objectID()) || !context->exists(placeholder.objectID())) return;
    const std::int64_t start = placeholder.index();
    const int depth = placeholder.depth();
    const std::int64_t count = placeholder.moreCount();
    const auto fetchedCount = std::int64_t(fetched.size());
    context->remove(placeholder.objectID());

    // Rows of every record of this link move, so that another copy keeps its order too.
    for (const auto& id : context->fetch(Queries::rowsAfterPlaceholder(post.idRawValue(), start))) {
        RedditCommentElement row(context, id);
        row.setIndex(row.index() + fetchedCount);
    }

    std::int64_t index = start;
    for (const auto& comment : fetched) {
        if (const auto* more = comment.more())
            insertPlaceholderRow(post, index++, more->depth, more->count, more->children);
        else
            insertCommentRow(post, index++, *comment.value());
    }
    if (remaining.empty()) return;
    std::vector<std::string> children;
    children.reserve(remaining.size());
    for (const auto& id : remaining) children.push_back(id.identifier);
    insertPlaceholderRow(post, index, depth, count - fetchedCount, std::move(children));
}

}  // namespace Tavrin
