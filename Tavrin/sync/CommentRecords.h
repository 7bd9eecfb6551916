#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "Basalt/Result.h"
#include "Tavrin/store/RedditRecords.h"
#include "Threadwork/model/Comment.h"

namespace Tavrin {

// At most this many children are asked for in one expansion of a placeholder.
inline constexpr std::size_t moreCommentsBatchSize = 20;

void updateComment(RedditComment& record, const Threadwork::CommentValue& value);

// A post's comment tree as its rows, numbered 0, 1, 2, ... depth first, parents before their
// replies. A post that has rows already (a reload, a second window, a load that raced another)
// keeps one row per comment: its rows are reused, renumbered, and those the tree no longer
// holds are deleted, so the rows and comment records are never stored twice. Every lookup runs
// before the first write: a failed read of the store is the load's error and changes nothing.
Basalt::Result<Basalt::Unit, Graph::StoreError> storeComments(const RedditPost& post,
                                                              const Threadwork::Comments& comments);

// Replaces a placeholder row by the fetched comments (their replies are not walked), shifts the
// rows after it by their number, and leaves a new placeholder for `remaining` when any are.
// `asked` is what the placeholder held when its comments were asked for: a placeholder that
// now holds others (a reload of the thread meanwhile) is not replaced, and that is an error. A
// failed read changes nothing, as above.
Basalt::Result<Basalt::Unit, Graph::StoreError> insertMoreComments(
    const RedditPost& post, const std::vector<Threadwork::Comment>& fetched,
    const RedditCommentElement& placeholder, const std::vector<Threadwork::ThingId>& asked,
    const std::vector<Threadwork::ThingId>& remaining);

}  // namespace Tavrin
