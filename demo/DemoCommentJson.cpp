/*
 * Turns a post's generated comment tree into the service's comment JSON, both for a whole comments
 * page and for expanding placeholders. CommentWriter renders single comments and placeholders for
 * one post. siblings, nested and flat walk the tree and decide which comments are rendered and
 * which go behind a placeholder. commentsPage nests replies inside each comment under a per-post
 * Budget and the ten-level limit. moreChildren returns a flat list of each asked-for comment and
 * two levels beneath it.
 */
#include "demo/DemoJson.h"

// The comment half of DemoJson: trees with placeholders, and their expansion.
namespace Tavrin::Demo {
namespace {

// The service shows ten levels; below them a "continue this thread" placeholder stands.
constexpr int shownDepth = 10;
// An expansion answers with each asked-for comment and two levels below it.
constexpr int expandedLevels = 2;

// How many siblings are rendered before the rest fold into one placeholder. Top-level replies are
// capped by topLevel. Deeper replies are capped by replies less one per level, never below one.
// With the huge shape's {40, 5}, depth 0 shows 5 replies, depth 3 shows 2, and depth 4 on shows 1.
struct Budget {
    int topLevel;
    int repliesAt(int depth) const { return std::max(1, replies - depth); }
    int replies;
};

Budget budgetFor(const DemoPost& post) {
    if (post.commentShape == CommentShape::huge) return {40, 5};
    return {500, 500};
}

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

class CommentWriter {
public:
    CommentWriter(const DemoCommentTree& tree, const DemoPost& post, const DemoSubreddit& subreddit,
                  QString permalink, const DemoVotes& votes)
        : tree_(tree),
          post_(post),
          subreddit_(subreddit),
          permalink_(std::move(permalink)),
          votes_(votes) {}

    // Renders the comment at index as a t1 thing whose replies value is an empty string or a
    // Listing. The recorded vote direction is added to ups and score, and it sets likes to true or
    // false, or null when there is none.
    QJsonObject comment(int index, QJsonValue replies) const {
        const DemoComment& c = tree_.comments()[std::size_t(index)];
        const QString fullName = "t1_" + text(c.id);
        const int vote = votes_.direction(fullName.toStdString());
        // is_submitter needs a non-empty author id, so a deleted comment never counts as the post
        // author's. parent_id names the post for a top-level comment.
        QJsonObject data{
            {"id", text(c.id)},
            {"name", fullName},
            {"author", text(c.author)},
            {"body", text(c.body)},
            {"created_utc", c.createdUtc},
            {"created", c.createdUtc},
            {"depth", c.depth},
            {"ups", double(c.score + vote)},
            {"downs", 0},
            {"score", double(c.score + vote)},
            {"likes", vote == 0 ? QJsonValue() : QJsonValue(vote > 0)},
            {"is_submitter", c.author == post_.author && !c.authorId.empty()},
            {"link_id", "t3_" + text(post_.id)},
            {"parent_id", c.parent < 0 ? "t3_" + text(post_.id)
                                       : "t1_" + text(tree_.comments()[std::size_t(c.parent)].id)},
            {"permalink", permalink_ + text(c.id) + "/"},
            {"locked", false},
            {"stickied", false},
            {"collapsed", false},
            {"score_hidden", false},
            {"edited", false},
            {"archived", subreddit_.refusesVotes},
            {"subreddit", text(subreddit_.name)},
            {"subreddit_id", "t5_" + text(subreddit_.id)},
            {"subreddit_name_prefixed", "r/" + text(subreddit_.name)},
            {"replies", replies}};
        if (!c.authorId.empty()) data["author_fullname"] = "t2_" + text(c.authorId);
        return QJsonObject{{"kind", "t1"}, {"data", data}};
    }

    // Stands for the given comments (siblings) and everything below them.
    QJsonObject more(const std::vector<int>& children, int depth, const QString& parent) const {
        // children must be non-empty, because the placeholder takes its name and id from the first
        // one. count sums subtree sizes, so two siblings with subtrees of 3 and 1 give count 4 but
        // only two ids.
        QJsonArray ids;
        int count = 0;
        for (int child : children) {
            ids.append(text(tree_.comments()[std::size_t(child)].id));
            count += tree_.comments()[std::size_t(child)].subtreeSize;
        }
        const QString first = ids.first().toString();
        return thing(QJsonObject{{"count", count},
                                 {"name", "t1_" + first},
                                 {"id", first},
                                 {"parent_id", parent},
                                 {"depth", depth},
                                 {"children", ids}});
    }

    // "Continue this thread": no children, count 0, the incomplete identifier.
    static QJsonObject continueThread(int depth, const QString& parent) {
        return thing(QJsonObject{{"count", 0},
                                 {"name", "t1__"},
                                 {"id", "_"},
                                 {"parent_id", parent},
                                 {"depth", depth},
                                 {"children", QJsonArray()}});
    }

    QString fullName(int index) const {
        return "t1_" + text(tree_.comments()[std::size_t(index)].id);
    }
    const DemoComment& at(int index) const { return tree_.comments()[std::size_t(index)]; }

private:
    static QJsonObject thing(QJsonObject data) {
        return QJsonObject{{"kind", "more"}, {"data", data}};
    }

    const DemoCommentTree& tree_;
    const DemoPost& post_;
    const DemoSubreddit& subreddit_;
    QString permalink_;
    const DemoVotes& votes_;
};

// The first `shown` of the siblings as things, the rest behind one placeholder.
template <typename Render>
QJsonArray siblings(const CommentWriter& writer, const std::vector<int>& all, int shown, int depth,
                    const QString& parent, Render render) {
    QJsonArray out;
    // Example: 100 siblings with shown 40 render the first 40 and put the other 60 ids behind one
    // placeholder. 30 siblings are all rendered with no placeholder.
    const auto cut = std::min<std::size_t>(all.size(), std::size_t(shown));
    for (std::size_t i = 0; i < cut; ++i) render(all[i], out);
    if (cut < all.size())
        out.append(writer.more(std::vector<int>(all.begin() + std::ptrdiff_t(cut), all.end()),
                               depth, parent));
    return out;
}

QJsonObject nested(const CommentWriter& writer, const Budget& budget, int index) {
    const DemoComment& c = writer.at(index);
    if (c.replies.empty()) return writer.comment(index, "");
    const int childDepth = c.depth + 1;
    QJsonArray replies;
    // A comment at depth 9 has children at depth 10, the first level not shown, so its replies
    // become one continue-thread placeholder.
    if (childDepth >= shownDepth) {
        replies.append(CommentWriter::continueThread(childDepth, writer.fullName(index)));
    } else {
        replies = siblings(
            writer, c.replies, budget.repliesAt(c.depth), childDepth, writer.fullName(index),
            [&](int child, QJsonArray& out) { out.append(nested(writer, budget, child)); });
    }
    return writer.comment(index, DemoJson::listing(replies, std::nullopt));
}

// Appends the comment and its shown descendants, depth first, to out. Each is appended with empty
// replies, so nesting survives only in parent_id and depth.
void flat(const CommentWriter& writer, const Budget& budget, int index, int level,
          QJsonArray& out) {
    const DemoComment& c = writer.at(index);
    out.append(writer.comment(index, ""));
    if (c.replies.empty()) return;
    const int childDepth = c.depth + 1;
    const QString parent = writer.fullName(index);
    if (childDepth >= shownDepth) {
        out.append(CommentWriter::continueThread(childDepth, parent));
        return;
    }
    // level is 0 for the asked-for comment. Levels 0 and 1 expand their replies, while a level-2
    // comment puts all its replies behind one placeholder.
    if (level >= expandedLevels) {
        out.append(writer.more(c.replies, childDepth, parent));
        return;
    }
    const QJsonArray below = siblings(
        writer, c.replies, budget.repliesAt(c.depth), childDepth, parent,
        [&](int child, QJsonArray& into) { flat(writer, budget, child, level + 1, into); });
    for (const auto& thing : below) out.append(thing);
}

}  // namespace

// Two listings without an after cursor: one holding the post itself, then the top-level comments
// with nested replies.
QJsonArray DemoJson::commentsPage(const DemoPost& post) const {
    const DemoCommentTree& tree = world_.comments(post);
    const auto& s = world_.subreddits()[std::size_t(post.subreddit)];
    const CommentWriter writer(tree, post, s, permalink(post), votes_);
    const Budget budget = budgetFor(post);
    const QJsonArray topLevel =
        siblings(writer, tree.topLevel(), budget.topLevel, 0, "t3_" + text(post.id),
                 [&](int index, QJsonArray& out) { out.append(nested(writer, budget, index)); });
    return QJsonArray{listing(QJsonArray{link(post)}, std::nullopt),
                      listing(topLevel, std::nullopt)};
}

// Unknown ids are skipped silently, so errors is always empty. Found comments come out in the
// order asked.
QJsonObject DemoJson::moreChildren(const DemoPost& post,
                                   const std::vector<std::string>& ids) const {
    const DemoCommentTree& tree = world_.comments(post);
    const auto& s = world_.subreddits()[std::size_t(post.subreddit)];
    const CommentWriter writer(tree, post, s, permalink(post), votes_);
    const Budget budget = budgetFor(post);
    QJsonArray things;
    for (const auto& id : ids) {
        const int index = tree.indexOf(id);
        if (index >= 0) flat(writer, budget, index, 0, things);
    }
    QJsonObject data{{"things", things}};
    return QJsonObject{{"json", QJsonObject{{"errors", QJsonArray()}, {"data", data}}}};
}

}  // namespace Tavrin::Demo
