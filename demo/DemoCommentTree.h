#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "demo/DemoRandom.h"

namespace Tavrin::Demo {

// How a post's comments are laid out: none; a few plain ones; a small nested tree; one long
// chain that runs past the depth the service shows; or a huge tree behind placeholders.
enum class CommentShape { none, small, deep, huge };

struct DemoComment {
    std::string id;   // bare
    int parent = -1;  // -1 for a top-level comment
    int depth = 0;
    std::vector<int> replies;  // best first
    std::string author;        // "[deleted]" when gone
    std::string authorId;      // empty when deleted
    std::string body;
    double createdUtc = 0;
    std::int64_t score = 1;
    int subtreeSize = 1;  // the comment and everything below it
};

class DemoCommentTree {
public:
    struct Plan {
        CommentShape shape = CommentShape::none;
        int count = 0;
        std::uint64_t firstId = 0;  // identifiers count up from here, unique in the world
        double postCreatedUtc = 0;
        double now = 0;
        std::string postAuthor;
    };

    static DemoCommentTree generate(DemoRandom random, const Plan& plan,
                                    const std::vector<std::string>& topicWords);

    const std::vector<DemoComment>& comments() const { return comments_; }
    const std::vector<int>& topLevel() const { return topLevel_; }
    // -1 when the tree has no such comment.
    int indexOf(std::string_view id) const;
    std::size_t size() const { return comments_.size(); }

private:
    int add(DemoRandom& random, const Plan& plan, int parent,
            const std::vector<std::string>& topicWords);
    void finish();

    std::vector<DemoComment> comments_;
    std::vector<int> topLevel_;
    std::unordered_map<std::string, int> byId_;
};

}  // namespace Tavrin::Demo
