#pragma once

#include <QUrl>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Threadwork/client/RedditError.h"

namespace Tavrin {

// Suggestions for what was typed into the search field, in the order to show them.
struct SearchResult {
    struct Subreddit {
        std::string name;
        friend bool operator==(const Subreddit&, const Subreddit&) = default;
    };
    struct Post {
        QUrl url;
        std::string postId;  // bare, without the kind prefix
        friend bool operator==(const Post&, const Post&) = default;
    };
    using Item = std::variant<Subreddit, Post>;

    std::vector<Item> results;
    // The text these answer (trimmed), so that a screen can tell an answer from a wait.
    std::string query;
    // Set when the search failed; the results are then empty.
    std::optional<Threadwork::RedditError> failure;
};

}  // namespace Tavrin
