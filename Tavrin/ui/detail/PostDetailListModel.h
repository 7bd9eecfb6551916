#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "Basalt/stream/Cancellable.h"
#include "Tavrin/presentation/CommentRowSnapshot.h"
#include "Tavrin/presentation/MarkdownCache.h"
#include "Tavrin/ui/support/LiveListModel.h"
#include "Tavrin/ui/support/SectionedListModel.h"

namespace Tavrin {

// The rows of the post view, in sections: the header, the state row (loading), then one row per
// element of the post's flattened comment tree, as the live query's diffs change them. Callers
// ask where a kind of row lies (headerRow, stateRow, commentRow), never count rows. Also keeps
// what is only a display state: which placeholders are being expanded and which comments are
// collapsed. data() reads snapshots only. Use on the GUI thread.
class PostDetailListModel : public SectionedListModel {
    Q_OBJECT

public:
    // notice: the state row says why there are no comments (a failure, or none yet).
    enum class RowKind { header, loading, notice, comment, more };
    enum Role {
        rowKindRole = Qt::UserRole + 1,
        depthRole,
        expandingRole,         // a placeholder whose replies are being fetched
        collapsedRole,         // a comment whose replies are hidden
        hiddenReplyCountRole,  // how many rows a collapsed comment hides
        expansionFailureRole   // why a placeholder's last expansion brought nothing (empty: none)
    };

    PostDetailListModel(LiveListModel<CommentRowSnapshot>::MakeRow makeRow, MarkdownCache markdown,
                        QObject* parent = nullptr);

    LiveListModel<CommentRowSnapshot>& comments() { return *comments_; }
    const LiveListModel<CommentRowSnapshot>& comments() const { return *comments_; }

    int headerRow() const { return sectionRow(header_); }
    // The header widget shows something else, or asks for another height.
    void headerChanged();
    std::uint64_t headerGeneration() const { return headerGeneration_; }
    // Says what the thread is doing when it shows no comments: loading, or a notice.
    int stateRow() const { return sectionRow(state_); }
    void setStateKind(RowKind kind);
    Section commentSection() const { return commentSection_; }
    // The row of the tree's element `i`; `i` may be the count of elements (the row after them).
    int commentRow(int i) const { return sectionRow(commentSection_, i); }
    // The element of the tree a row shows; -1 for a row that is not a comment row.
    int commentIndex(int row) const { return placeIn(commentSection_, row); }
    bool isCommentRow(int row) const { return commentIndex(row) >= 0; }

    QVariant data(const QModelIndex& index, int role) const override;

    RowKind kind(int row) const;
    // Null for the rows that are not comment rows.
    const CommentRowSnapshot* snapshot(int row) const;
    // -1 when the element is not listed.
    int rowOf(Graph::ObjectID element) const;

    void setExpanding(Graph::ObjectID placeholder, bool expanding);
    bool isExpanding(Graph::ObjectID placeholder) const;
    bool isAnyExpanding() const { return !expanding_.empty(); }
    // Shown on the placeholder's row until it is expanded again.
    void setExpansionFailed(Graph::ObjectID placeholder, QString reason);
    QString expansionFailure(Graph::ObjectID placeholder) const;
    // The rows of the placeholders being expanded.
    std::vector<int> expandingRows() const;

    // Collapsing hides a comment's replies (the rows after it that are deeper).
    void setCollapsed(int row, bool collapsed);
    bool isCollapsed(int row) const;
    bool hasCollapsedRows() const { return !collapsed_.empty(); }
    // The rows after `row` that are deeper than it.
    int replyCount(int row) const;
    // Rows hidden because a comment above them is collapsed, by row.
    std::vector<bool> hiddenByCollapse() const;

    // Asks for a comment body that is still plain text to be rendered off the GUI thread; its
    // row changes when the rendering arrives.
    void requestBody(int row);

private:
    void refreshLater(Graph::ObjectID element, int rowHint);

    std::unique_ptr<LiveListModel<CommentRowSnapshot>> comments_;
    Section header_ = -1;
    std::uint64_t headerGeneration_ = 0;
    Section state_ = -1;
    RowKind stateKind_ = RowKind::loading;
    Section commentSection_ = -1;
    MarkdownCache markdown_;
    std::unordered_set<Graph::ObjectID, Graph::ObjectIDHash> expanding_;
    std::unordered_map<Graph::ObjectID, QString, Graph::ObjectIDHash> failed_;
    std::unordered_set<Graph::ObjectID, Graph::ObjectIDHash> collapsed_;
    std::unordered_set<Graph::ObjectID, Graph::ObjectIDHash> rendering_;
    Basalt::DisposeBag renders_;
};

}  // namespace Tavrin
