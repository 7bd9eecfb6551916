#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "Tavrin/store/RedditRecords.h"
#include "Threadwork/model/Comment.h"

namespace Tavrin {

// At most this many children are asked for in one expansion of a placeholder.
inline constexpr std::size_t moreCommentsBatchSize = 20;

void updateComment(RedditComment& record, const Threadwork::CommentValue& value);
// The one record of the comment's fullname, created or updated.
RedditComment upsertComment(const Threadwork::CommentValue& value,
                            const std::shared_ptr<Graph::Context>& context);

// Flattens a post's comment tree into rows numbered 0, 1, 2, ... depth first, parents before
// their replies. Only for a post without rows: the numbering starts at 0.
void insertComments(const RedditPost& post, const Threadwork::Comments& comments);

// Replaces a placeholder row by the fetched comments (their replies are not walked), shifts the
// rows after it by their number, and leaves a new placeholder for `remaining` when any are.
void insertMoreComments(const RedditPost& post, const std::vector<Threadwork::Comment>& fetched,
                        const RedditCommentElement& placeholder,
                        const std::vector<Threadwork::ThingId>& remaining);

}  // namespace Tavrin
