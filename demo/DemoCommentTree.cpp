/*
 * Builds a post's comment tree in one of the shapes, then sums subtree sizes and sorts replies by
 * score. Comments live in one vector in creation order. Each new comment's parent already exists,
 * so a parent's index is always lower than its children's, which finish relies on. byId_ maps bare
 * identifiers back to indexes.
 */
#include "demo/DemoCommentTree.h"

#include <algorithm>

#include "demo/DemoText.h"

namespace Tavrin::Demo {
namespace {

// The longest chain of the deep thread: well past the ten levels the service shows.
constexpr int deepChainLength = 14;
// The huge thread stays within the levels the service shows, so that expanding its placeholders
// reaches every one of its comments.
constexpr int hugeMaxDepth = 9;

// Returns -1 (top-level) when there are no comments yet, or else with the given chance. Otherwise
// it draws up to four times among the last 60 comments for one shallower than maxDepth, so no
// reply is deeper than maxDepth. If all draws are too deep, it falls back to top-level.
int chooseParent(DemoRandom& random, const std::vector<DemoComment>& comments,
                 double topLevelChance, int maxDepth) {
    if (comments.empty() || random.chance(topLevelChance)) return -1;
    // Mostly a recent comment, so threads grow deep as well as wide.
    const auto size = std::int64_t(comments.size());
    const std::int64_t window = std::min<std::int64_t>(size, 60);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const auto candidate = int(random.between(size - window, size - 1));
        if (comments[std::size_t(candidate)].depth < maxDepth) return candidate;
    }
    return -1;
}

}  // namespace

int DemoCommentTree::add(DemoRandom& random, const Plan& plan, int parent,
                         const std::vector<std::string>& topicWords) {
    DemoComment comment;
    comment.id = base36(plan.firstId + comments_.size());
    comment.parent = parent;
    comment.depth = parent < 0 ? 0 : comments_[std::size_t(parent)].depth + 1;
    // About 4% are deleted, then 8% of the rest belong to the post's author. Only non-deleted
    // comments get an author id.
    if (random.chance(0.04)) {
        comment.author = "[deleted]";
    } else if (random.chance(0.08)) {
        comment.author = plan.postAuthor;
    } else {
        comment.author = DemoText::userName(random);
    }
    if (comment.author != "[deleted]") comment.authorId = base36(random.between(1000000, 99999999));
    comment.body = DemoText::commentBody(random, topicWords);
    // A reply's time falls between its parent's time and now, truncated to whole seconds, so it is
    // never older than what it answers.
    const double earliest =
        parent < 0 ? plan.postCreatedUtc : comments_[std::size_t(parent)].createdUtc;
    comment.createdUtc = double(std::int64_t(earliest + random.unit() * (plan.now - earliest)));
    comment.score = random.between(-3, 40) + (random.chance(0.1) ? random.between(50, 3000) : 0);
    const int index = int(comments_.size());
    byId_.emplace(comment.id, index);
    comments_.push_back(std::move(comment));
    if (parent >= 0)
        comments_[std::size_t(parent)].replies.push_back(index);
    else
        topLevel_.push_back(index);
    return index;
}

DemoCommentTree DemoCommentTree::generate(DemoRandom random, const Plan& plan,
                                          const std::vector<std::string>& topicWords) {
    DemoCommentTree tree;
    switch (plan.shape) {
        case CommentShape::none:
            break;
        case CommentShape::small:
            for (int i = 0; i < plan.count; ++i)
                tree.add(random, plan, chooseParent(random, tree.comments_, 0.4, 6), topicWords);
            break;
        // The chain is always 14 comments deep (depths 0 to 13), even when plan.count is smaller.
        // Side branches answer the post or one of the first four chain comments.
        case CommentShape::deep: {
            int parent = -1;
            for (int i = 0; i < deepChainLength; ++i)
                parent = tree.add(random, plan, parent, topicWords);
            // A few side branches, so the chain is not all there is.
            for (int i = deepChainLength; i < plan.count; ++i)
                tree.add(random, plan, int(random.between(-1, 3)), topicWords);
            break;
        }
        case CommentShape::huge:
            for (int i = 0; i < plan.count; ++i)
                tree.add(random, plan, chooseParent(random, tree.comments_, 0.06, hugeMaxDepth),
                         topicWords);
            break;
    }
    tree.finish();
    return tree;
}

void DemoCommentTree::finish() {
    // Children come after their parents, so one backward pass sums the subtrees.
    for (auto i = comments_.size(); i-- > 0;) {
        const auto& comment = comments_[i];
        // Walking backward, each child's finished size reaches its parent before the parent is
        // visited. Example: a chain 0, 1, 2 ends with sizes 3, 2, 1.
        if (comment.parent >= 0)
            comments_[std::size_t(comment.parent)].subtreeSize += comment.subtreeSize;
    }
    // Highest score first, with ties kept in creation order by index.
    auto byScore = [this](int a, int b) {
        const auto& x = comments_[std::size_t(a)];
        const auto& y = comments_[std::size_t(b)];
        return x.score != y.score ? x.score > y.score : a < b;
    };
    std::sort(topLevel_.begin(), topLevel_.end(), byScore);
    for (auto& comment : comments_)
        std::sort(comment.replies.begin(), comment.replies.end(), byScore);
}

int DemoCommentTree::indexOf(std::string_view id) const {
    auto found = byId_.find(std::string(id));
    return found == byId_.end() ? -1 : found->second;
}

}  // namespace Tavrin::Demo
