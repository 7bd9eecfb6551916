/*
 * Turns a fetched comment tree into numbered comment-element rows of a post, and splices further
 * fetched comments in where a placeholder row stood. Both entry points do every read first: they
 * flatten the tree into FlatRow entries, look up each comment's stored record and list the rows to
 * reuse or shift. They then compare the context's read-failure counter, and only after that write
 * through a RowWriter. RowWriter pairs each FlatRow with a comment record and a row, reusing
 * existing rows where it can, and reports the rows it did not use so the caller can remove them.
 */
#include "Tavrin/sync/CommentRecords.h"

#include <deque>
#include <map>
#include <unordered_map>

#include "Tavrin/store/RedditQueries.h"

namespace Tavrin {
namespace {

using Basalt::Unit;
using Graph::ObjectID;
using Graph::StoreError;
using Threadwork::Comment;
using Threadwork::CommentMore;
using Threadwork::CommentValue;

// One row to be: a comment or a placeholder, at its depth.
struct FlatRow {
    // Exactly one of value and more is set. Both point into the tree given to flatten, so the rows
    // must not outlive that tree.
    const CommentValue* value = nullptr;
    const CommentMore* more = nullptr;
    std::int64_t depth = 0;
};

// Yields rows in pre-order: each comment, then its replies, then its next sibling. For top [A with
// replies B, C; D] the stack holds D, A; popping A pushes C, B, so the rows come out A, B, C, D. A
// placeholder's row ends its branch.
std::vector<FlatRow> flatten(const std::vector<Comment>& top) {
    std::vector<FlatRow> rows;
    // Depth first without recursion: a thread can be nested far deeper than a stack allows.
    std::vector<const Comment*> pending;
    // Pushed in reverse so that the first top-level comment is popped first; the replies below are
    // reversed for the same reason.
    for (auto it = top.rbegin(); it != top.rend(); ++it) pending.push_back(&*it);
    while (!pending.empty()) {
        const Comment* comment = pending.back();
        pending.pop_back();
        if (const auto* more = comment->more()) {
            rows.push_back({nullptr, more, more->depth});
            continue;
        }
        const auto& value = *comment->value();
        rows.push_back({&value, nullptr, value.depth});
        for (auto it = value.replies.rbegin(); it != value.replies.rend(); ++it)
            pending.push_back(&*it);
    }
    return rows;
}

// The stored comment record of each comment row (none for new ones and placeholders).
Basalt::Result<std::vector<std::optional<ObjectID>>, StoreError> storedComments(
    Graph::Context& context, const std::vector<FlatRow>& rows) {
    // One slot per row, so the result lines up with rows by position; RowWriter reads it by that
    // same index.
    std::vector<std::optional<ObjectID>> stored(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].value) continue;
        // Any read error ends the whole lookup with no partial result. When the query matches more
        // than one record, the first is used.
        auto found = context.tryFetch(Queries::commentById(rows[i].value->name.rawValue()));
        if (!found) return Basalt::fail(std::move(found).error());
        if (!found->empty()) stored[i] = found->front();
    }
    return stored;
}

// Unchanged values stay unwritten: a reload that changes nothing saves nothing.
void setIfChanged(RedditCommentElement& row, std::int64_t index, int depth) {
    if (row.index() != index) row.setIndex(index);
    if (row.depth() != depth) row.setDepth(depth);
}

void fillPlaceholder(RedditCommentElement& row, const RedditPost& post, std::int64_t index,
                     std::int64_t depth, std::int64_t count, std::vector<std::string> children) {
    setIfChanged(row, index, int(depth));
    if (row.post() != post.objectID()) row.setPost(post.objectID());
    row.setMoreCount(count);
    row.setMoreChildren(std::move(children));
}

// Writes the comment rows of `rows` from `firstIndex` on, reusing the rows `reusable` holds for
// a comment record; new comment records are remembered by fullname, so a comment answered twice
// is still one record.
class RowWriter {
public:
    RowWriter(const RedditPost& post, std::vector<std::optional<ObjectID>> stored)
        : post_(post), context_(post.context()), stored_(std::move(stored)) {}

    // Maps a comment record ID to the row that shows it, and is filled by the caller before write.
    // Each row is taken at most once, so a comment that appears twice in the tree gets a second,
    // new row.
    std::unordered_map<ObjectID, ObjectID, Graph::ObjectIDHash> reusable;
    // Rows without a comment. They are handed out front first to the placeholder rows, in tree
    // order.
    std::deque<ObjectID> reusablePlaceholders;

    // stored_ must have been built from this same rows vector, since its slot i belongs to
    // rows[i]. With firstIndex 5 and three rows, the rows get indices 5, 6 and 7.
    void write(const std::vector<FlatRow>& rows, std::int64_t firstIndex) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::int64_t index = firstIndex + std::int64_t(i);
            if (const auto* more = rows[i].more) {
                auto row = reusePlaceholder();
                fillPlaceholder(row, post_, index, rows[i].depth, more->count, more->children);
                continue;
            }
            // The comment record is updated from the fetched value on every write, even when its
            // row is reused.
            const auto record = commentRecord(*rows[i].value, stored_[i]);
            auto row = rowFor(record);
            setIfChanged(row, index, int(rows[i].depth));
        }
    }

    // The rows nobody took.
    std::vector<ObjectID> leftOver() const {
        // Whatever is still in the two pools after write. Removing these drops the rows of
        // comments and placeholders the tree no longer holds.
        std::vector<ObjectID> rows(reusablePlaceholders.begin(), reusablePlaceholders.end());
        for (const auto& [comment, row] : reusable) rows.push_back(row);
        return rows;
    }

private:
    RedditComment commentRecord(const CommentValue& value, std::optional<ObjectID> stored) {
        const std::string fullname = value.name.rawValue();
        if (!stored) {
            // A comment with no stored record that already came up earlier in this write reuses
            // the record made then, instead of inserting another.
            if (auto here = storedHere_.find(fullname); here != storedHere_.end())
                stored = here->second;
        }
        RedditComment record =
            stored ? RedditComment(context_, *stored) : insertRecord<RedditComment>(context_);
        updateComment(record, value);
        if (record.post() != post_.objectID()) record.setPost(post_.objectID());
        storedHere_.emplace(fullname, record.objectID());
        return record;
    }

    RedditCommentElement rowFor(const RedditComment& record) {
        if (auto found = reusable.find(record.objectID()); found != reusable.end()) {
            RedditCommentElement row(context_, found->second);
            reusable.erase(found);
            return row;
        }
        // A new row gets its post and comment once, here; write then sets its index and depth.
        auto row = insertRecord<RedditCommentElement>(context_);
        row.setPost(post_.objectID());
        row.setComment(record.objectID());
        return row;
    }

    RedditCommentElement reusePlaceholder() {
        if (reusablePlaceholders.empty()) return insertRecord<RedditCommentElement>(context_);
        RedditCommentElement row(context_, reusablePlaceholders.front());
        reusablePlaceholders.pop_front();
        return row;
    }

    // Held by reference, so the writer must not outlive the post it was built for.
    const RedditPost& post_;
    std::shared_ptr<Graph::Context> context_;
    std::vector<std::optional<ObjectID>> stored_;
    std::map<std::string, ObjectID> storedHere_;
};

// The post (or the placeholder) is gone: nothing to store, unless the lookup itself failed.
Basalt::Result<Unit, StoreError> nothingToStore(const Graph::Context& context,
                                                std::uint64_t failuresBefore) {
    // exists() reports false both for a removed object and for a read that failed; only the
    // failure counter tells the two apart.
    if (context.readFailures() != failuresBefore)
        return Basalt::fail(StoreError{"reading the post failed"});
    return Unit{};
}

// Whether the row is still the placeholder of those children: a reload of the thread reuses
// rows for whatever stands at their place.
bool holdsChildren(const RedditCommentElement& placeholder,
                   const std::vector<Threadwork::ThingId>& asked) {
    // The stored children must match asked in count and in order. A row that is no longer a
    // placeholder, or that holds other children, does not match.
    if (!placeholder.isMorePlaceholder()) return false;
    const auto children = placeholder.moreChildren().value_or(std::vector<std::string>{});
    if (children.size() != asked.size()) return false;
    for (std::size_t k = 0; k < asked.size(); ++k)
        if (children[k] != asked[k].identifier) return false;
    return true;
}

}  // namespace

void updateComment(RedditComment& record, const CommentValue& value) {
    // Every field is set from the value each time. Replies are left out of the raw data because
    // they are stored as rows of their own.
    record.setRawData(value.rawDataWithoutReplies());
    record.setId(value.name);
    record.setParentId(value.parent_id);
    record.setAuthorId(value.author_fullname);
    record.setAuthorName(value.author);
    record.setBody(value.body);
    record.setTimestamp(value.created_utc);
    record.setNumberOfUpvotes(value.ups);
}

Basalt::Result<Unit, StoreError> storeComments(const RedditPost& post,
                                               const Threadwork::Comments& comments) {
    const auto& context = post.context();
    const auto failuresBefore = context->readFailures();
    if (!context->exists(post.objectID())) return nothingToStore(*context, failuresBefore);
    const auto rows = flatten(comments.comments);

    auto existing = context->tryFetch(Queries::commentRowsOfPost(post.objectID()));
    if (!existing) return Basalt::fail(std::move(existing).error());
    auto stored = storedComments(*context, rows);
    if (!stored) return Basalt::fail(std::move(stored).error());
    RowWriter writer(post, std::move(stored).value());
    std::vector<ObjectID> surplus;
    // Existing rows fall into three groups. A row with no comment becomes a reusable placeholder
    // row, and the first row of each comment becomes reusable for that comment. Any further row of
    // the same comment is removed.
    for (const auto& id : *existing) {
        const auto comment = RedditCommentElement(context, id).comment();
        if (!comment)
            writer.reusablePlaceholders.push_back(id);
        else if (!writer.reusable.emplace(*comment, id).second)
            surplus.push_back(id);  // stored twice by an earlier version
    }
    // The comment() reads above can fail without returning an error; the counter catches that
    // before anything is written.
    if (context->readFailures() != failuresBefore)
        return Basalt::fail(StoreError{"reading the post's comment rows failed"});

    writer.write(rows, 0);
    // Unused rows are removed only after write, so every row still wanted has already been taken
    // from the pools.
    for (const auto& id : writer.leftOver()) context->remove(id);
    for (const auto& id : surplus) context->remove(id);
    return Unit{};
}

Basalt::Result<Unit, StoreError> insertMoreComments(
    const RedditPost& post, const std::vector<Comment>& fetched,
    const RedditCommentElement& placeholder, const std::vector<Threadwork::ThingId>& asked,
    const std::vector<Threadwork::ThingId>& remaining) {
    const auto& context = post.context();
    const auto failuresBefore = context->readFailures();
    if (!context->exists(post.objectID()) || !context->exists(placeholder.objectID()))
        return nothingToStore(*context, failuresBefore);
    if (!holdsChildren(placeholder, asked))
        return Basalt::fail(StoreError{"the thread was loaded again while more comments loaded"});
    // Read before the placeholder is removed: the new rows start at its index, and any new
    // placeholder takes its depth and what is left of its count.
    const std::int64_t start = placeholder.index();
    const int depth = placeholder.depth();
    const std::int64_t count = placeholder.moreCount();
    const auto fetchedCount = std::int64_t(fetched.size());

    // Their replies are not walked: the service answers them as rows of their own.
    std::vector<FlatRow> rows;
    rows.reserve(fetched.size());
    for (const auto& comment : fetched) {
        if (const auto* more = comment.more())
            rows.push_back({nullptr, more, more->depth});
        else
            rows.push_back({comment.value(), nullptr, comment.value()->depth});
    }
    // Rows of every record of this link move, so that another copy keeps its order too.
    auto after = context->tryFetch(Queries::rowsAfterPlaceholder(post.idRawValue(), start));
    if (!after) return Basalt::fail(std::move(after).error());
    auto stored = storedComments(*context, rows);
    if (!stored) return Basalt::fail(std::move(stored).error());
    if (context->readFailures() != failuresBefore)
        return Basalt::fail(StoreError{"reading the rows to renumber failed"});

    // Writes begin only after every read has succeeded. With the placeholder at index 5 and three
    // fetched entries, the rows the after-query returns shift by 3 (an index of 6 becomes 9), the
    // fetched rows take 5, 6 and 7, and any remaining placeholder takes 8.
    context->remove(placeholder.objectID());
    for (const auto& id : *after) {
        RedditCommentElement row(context, id);
        row.setIndex(row.index() + fetchedCount);
    }
    // This writer has no reusable rows, so every fetched entry gets a new row; stored comment
    // records are still reused.
    RowWriter writer(post, std::move(stored).value());
    writer.write(rows, start);
    if (remaining.empty()) return Unit{};
    std::vector<std::string> children;
    children.reserve(remaining.size());
    for (const auto& id : remaining) children.push_back(id.identifier);
    // The new placeholder keeps the old depth. Its count is the old count minus the number of
    // fetched entries: 50 - 20 = 30.
    auto row = insertRecord<RedditCommentElement>(context);
    fillPlaceholder(row, post, start + fetchedCount, depth, count - fetchedCount,
                    std::move(children));
    return Unit{};
}

}  // namespace Tavrin
