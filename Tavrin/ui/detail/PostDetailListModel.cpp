/*
 * Joins one header row, one state row and the live comment list into a single sectioned model.
 * Display state is kept in sets keyed by object ID (placeholders expanding, expansions that
 * failed, collapsed comments, bodies being rendered), and a row follower removes the first three's
 * entries when comment rows are removed and empties them on reset. data() answers from the row
 * snapshot and these sets; the view drives them through setExpanding, setExpansionFailed and
 * setCollapsed, and reads hiddenByCollapse to hide rows. requestBody starts a markdown rendering
 * once per element and refreshes the row on a later turn of the event loop.
 */
#include "Tavrin/ui/detail/PostDetailListModel.h"

#include <QPointer>
#include <QTimer>

namespace Tavrin {

PostDetailListModel::PostDetailListModel(LiveListModel<CommentRowSnapshot>::MakeRow makeRow,
                                         MarkdownCache markdown, QObject* parent)
    : SectionedListModel(parent),
      comments_(std::make_unique<LiveListModel<CommentRowSnapshot>>(std::move(makeRow))),
      markdown_(std::move(markdown)) {
    // The order of these calls sets the row order: header, state, then comments.
    header_ = addRows(1);
    state_ = addRows(1);
    commentSection_ = addList(*comments_);
    RowFollower follower;
    // Rows of the other sections carry no display state.
    follower.removing = [this](Section section, int first, int last) {
        if (section != commentSection_) return;
        for (int at = first; at <= last; ++at) {
            const auto id = comments_->objectId(at);
            collapsed_.erase(id);
            expanding_.erase(id);
            failed_.erase(id);
        }
    };
    follower.reset = [this] {
        collapsed_.clear();
        expanding_.clear();
        failed_.clear();
    };
    addRowFollower(this, std::move(follower));
}

// Any row outside the comment and header sections is the state row, whose kind is the stored
// loading or notice.
PostDetailListModel::RowKind PostDetailListModel::kind(int row) const {
    const Place place = placeOf(row);
    if (place.section == commentSection_)
        return comments_->row(place.at).isMore ? RowKind::more : RowKind::comment;
    if (place.section == header_) return RowKind::header;
    return stateKind_;
}

void PostDetailListModel::setStateKind(RowKind kind) {
    // An unchanged kind emits nothing; a new one signals only rowKindRole for the state row.
    if (kind == stateKind_) return;
    stateKind_ = kind;
    const QModelIndex at = index(stateRow());
    emit dataChanged(at, at, {rowKindRole});
}

const CommentRowSnapshot* PostDetailListModel::snapshot(int row) const {
    const int at = commentIndex(row);
    return at < 0 ? nullptr : &comments_->row(at);
}

int PostDetailListModel::rowOf(Graph::ObjectID element) const {
    const int found = comments_->indexOf(element);
    return found < 0 ? -1 : commentRow(found);
}

QVariant PostDetailListModel::data(const QModelIndex& index, int role) const {
    // rowKindRole is answered for every row, the other roles only for comment rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const int row = index.row();
    const RowKind rowKind = kind(row);
    if (role == rowKindRole) return int(rowKind);
    const CommentRowSnapshot* shown = snapshot(row);
    if (!shown) return {};
    switch (role) {
        case Qt::DisplayRole: {
            // Author "ann" and body "hi" show as "ann: hi"; a placeholder whose expansion failed
            // shows its text, a dash, the reason and "Retry".
            if (!shown->isMore)
                return shown->author.plainText() + QStringLiteral(": ") + shown->body.plainText();
            const QString failure = expansionFailure(shown->objectId);
            return failure.isEmpty() ? shown->moreText.plainText()
                                     : shown->moreText.plainText() + QStringLiteral(" — ") +
                                           failure + QStringLiteral(" Retry");
        }
        case depthRole:
            return shown->depth;
        case expandingRole:
            return expanding_.contains(shown->objectId);
        case expansionFailureRole: {
            const auto failure = failed_.find(shown->objectId);
            return failure == failed_.end() ? QString() : failure->second;
        }
        case collapsedRole:
            return collapsed_.contains(shown->objectId);
        case hiddenReplyCountRole:
            // An expanded comment reports 0 hidden replies even when it has replies.
            return collapsed_.contains(shown->objectId) ? replyCount(row) : 0;
        default:
            return {};
    }
}

void PostDetailListModel::setExpanding(Graph::ObjectID placeholder, bool expanding) {
    // changed is true only when the set really gained or lost the placeholder.
    bool changed =
        expanding ? expanding_.insert(placeholder).second : expanding_.erase(placeholder) > 0;
    // Starting an expansion clears the last failure, which counts as a change on its own.
    if (expanding) changed = failed_.erase(placeholder) > 0 || changed;
    const int row = rowOf(placeholder);
    // A placeholder no longer listed gets no signal.
    if (changed && row >= 0)
        emit dataChanged(index(row), index(row), {expandingRole, expansionFailureRole});
}

void PostDetailListModel::setExpansionFailed(Graph::ObjectID placeholder, QString reason) {
    // A failure ends the expansion; the row is signalled even when the reason is unchanged.
    expanding_.erase(placeholder);
    failed_[placeholder] = std::move(reason);
    const int row = rowOf(placeholder);
    if (row >= 0) emit dataChanged(index(row), index(row), {expandingRole, expansionFailureRole});
}

QString PostDetailListModel::expansionFailure(Graph::ObjectID placeholder) const {
    const auto failure = failed_.find(placeholder);
    return failure == failed_.end() ? QString() : failure->second;
}

bool PostDetailListModel::isExpanding(Graph::ObjectID placeholder) const {
    return expanding_.contains(placeholder);
}

// Rows come in the set's iteration order, not sorted.
std::vector<int> PostDetailListModel::expandingRows() const {
    std::vector<int> rows;
    for (const auto& placeholder : expanding_) {
        const int row = rowOf(placeholder);
        if (row >= 0) rows.push_back(row);
    }
    return rows;
}

void PostDetailListModel::setCollapsed(int row, bool collapsed) {
    const CommentRowSnapshot* shown = snapshot(row);
    if (!shown) return;
    // Keyed by object ID, so the state follows the comment when rows around it move.
    const bool changed = collapsed ? collapsed_.insert(shown->objectId).second
                                   : collapsed_.erase(shown->objectId) > 0;
    // The row's heading says how many replies it hides.
    if (changed) comments_->markChanged(commentIndex(row), {collapsedRole, hiddenReplyCountRole});
}

bool PostDetailListModel::isCollapsed(int row) const {
    const CommentRowSnapshot* shown = snapshot(row);
    return shown && collapsed_.contains(shown->objectId);
}

// Counts the run of deeper rows that follows: for depths 0, 1, 2, 1, 0 the first row has 3
// replies.
int PostDetailListModel::replyCount(int row) const {
    const int at = commentIndex(row);
    if (at < 0) return 0;
    const int depth = comments_->row(at).depth;
    int count = 0;
    for (int next = at + 1; next < comments_->rowCount(); ++next) {
        if (comments_->row(next).depth <= depth) break;
        ++count;
    }
    return count;
}

std::vector<bool> PostDetailListModel::hiddenByCollapse() const {
    // Sized to the whole model and indexed by model row, so the header and state rows stay false.
    std::vector<bool> hidden(std::size_t(rowCount()), false);
    if (collapsed_.empty()) return hidden;
    const int first = commentRow(0);
    // The depth of the collapsed comment whose replies are being walked, if any.
    std::optional<int> collapsedDepth;
    for (int i = 0; i < comments_->rowCount(); ++i) {
        const CommentRowSnapshot& shown = comments_->row(i);
        // For depths 0 (collapsed), 1, 2, 0, the two middle rows are hidden; a collapsed comment
        // inside a hidden run is skipped, so its own state changes nothing.
        if (collapsedDepth && shown.depth > *collapsedDepth) {
            hidden[std::size_t(first + i)] = true;
            continue;
        }
        // A row that is no deeper ends the run, and may start a new one if it is collapsed itself.
        collapsedDepth.reset();
        if (collapsed_.contains(shown.objectId)) collapsedDepth = shown.depth;
    }
    return hidden;
}

void PostDetailListModel::headerChanged() {
    // The generation changes with each call; the header row is signalled with no roles, so every
    // role counts as changed.
    ++headerGeneration_;
    const QModelIndex header = index(headerRow());
    emit dataChanged(header, header);
}

void PostDetailListModel::requestBody(int row) {
    const CommentRowSnapshot* shown = snapshot(row);
    // Comment rows only, and only those whose body is not yet rendered.
    if (!shown || shown->isMore || shown->bodyRendered) return;
    const Graph::ObjectID element = shown->objectId;
    // A second request while a rendering is under way for the same element is dropped.
    if (!rendering_.insert(element).second) return;
    // Guards the callback, which may run after the model is gone.
    QPointer<PostDetailListModel> self(this);
    markdown_.renderLater(shown->bodyMarkdown, shown->textSizeAdjustment)
        .subscribe(
            [self, element, row](const StyledText&) {
                // A cached rendering answers within subscribe, perhaps while a view paints:
                // the row changes on the next turn of the event loop.
                if (self) self->refreshLater(element, row);
            },
            [](Basalt::Never) {})
        .store(renders_);
}

// The row hint can be stale after rows are inserted or removed, so the element at it is checked
// and the list searched otherwise; an element no longer listed is only dropped from rendering_.
void PostDetailListModel::refreshLater(Graph::ObjectID element, int rowHint) {
    // A zero delay with this model as context: the lambda runs on the next turn of the event loop,
    // and not at all once the model is destroyed.
    QTimer::singleShot(0, this, [this, element, rowHint] {
        rendering_.erase(element);
        const int hinted = commentIndex(rowHint);
        const bool hintHolds = hinted >= 0 && comments_->objectId(hinted) == element;
        const int found = hintHolds ? hinted : comments_->indexOf(element);
        if (found >= 0) comments_->refreshRow(found);
    });
}

}  // namespace Tavrin
