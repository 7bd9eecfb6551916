#pragma once

#include <QUrl>
#include <string>
#include <variant>
#include <vector>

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
};

}  // namespace Tavrin
