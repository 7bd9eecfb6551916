#include "Tavrin/ui/detail/PostDetailListView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBrowser>

#include <algorithm>

#include "Tavrin/ui/detail/PostDetailListModel.h"
#include "Tavrin/ui/detail/PostDetailRowDelegate.h"

namespace Tavrin {

namespace {
using Kind = PostDetailListModel::RowKind;
constexpr int spinnerInterval = 80;  // ms a step
constexpr int layoutBatch = 100;     // rows measured a turn while a long thread first shows
}  // namespace

PostDetailListView::PostDetailListView(PostDetailListModel& model, PostDetailRowDelegate& delegate,
                                       QWidget* parent)
    : QListView(parent), model_(model), delegate_(delegate) {
    setModel(&model_);
    setItemDelegate(&delegate_);
    delegate_.setPalette(palette());
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setBatchSize(layoutBatch);
    layOutInBatches();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setRowHidden(model_.stateRow(), true);
    spinnerTimer_.setInterval(spinnerInterval);
    connect(&spinnerTimer_, &QTimer::timeout, this, [this] {
        delegate_.advanceSpinners();
        // Only the turning spinners: a whole long thread painted every step is wasted work.
        if (loadingRowVisible_) update(model_.index(model_.stateRow()));
        for (int row : model_.expandingRows()) update(model_.index(row));
    });
    makeActions();
    delegate_.setNoticeHeight([this](int width) {
        if (!notice_) return 0;
        const int height = notice_->hasHeightForWidth() ? notice_->heightForWidth(width) : 0;
        constexpr int roomy = 160;
        return std::max({height, notice_->sizeHint().height(), roomy});
    });
}

// A long thread is first laid out a hundred rows a turn, so that its first rows paint at once.
// A layout in batches starts over from the top and loses the list's place, though: once every
// row's height is known at this width, later layouts (an expansion, a row whose rendered text is
// taller) go in one pass over the known heights.
void PostDetailListView::layOutInBatches() {
    // Every row is measured in the batches.
    delegate_.takeEstimated();
    setLayoutMode(QListView::Batched);
}

void PostDetailListView::updateGeometries() {
    QListView::updateGeometries();
    // The list never sizes a collapsed row.
    const int commentRows = std::max(0, model_.comments().rowCount() - hiddenCommentRows_);
    const int width = viewport()->width();
    const std::size_t header = delegate_.knownRowHeight(model_.headerRow(), width) ? 1 : 0;
    if (layoutMode() == QListView::Batched && commentRows > 0 &&
        delegate_.layouts().measuredCount(width) >= std::size_t(commentRows) + header) {
        setLayoutMode(QListView::SinglePass);
        returnToKeptPlace();
    }
}

void PostDetailListView::keepPlace() {
    const QModelIndex top = indexAt(QPoint(1, 1));
    keptPlace_ = top;
    keptPlaceOffset_ = top.isValid() ? visualRect(top).top() : 0;
}

void PostDetailListView::returnToKeptPlace() {
    const QModelIndex row = std::exchange(keptPlace_, QPersistentModelIndex());
    if (!row.isValid()) return;
    scrollTo(row, QAbstractItemView::PositionAtTop);
    // As far into the row as before, or as the row now reaches.
    const int into = std::min(-keptPlaceOffset_, std::max(0, visualRect(row).height() - 1));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + into);
}

void PostDetailListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    // Many rows to measure (a thread's first load) go in batches again.
    if (end - start + 1 > layoutBatch)
        layOutInBatches();
    else if (layoutMode() == QListView::SinglePass)
        estimateRowsOutOfView(start, end);
    QListView::rowsInserted(parent, start, end);
    removedRow_.reset();
}

void PostDetailListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    removedRow_.reset();
    // An expansion replaces its "more" row: the replies land where it was. Only then is the
    // row's place read, since reading it runs a layout the removal before may have asked for.
    if (start == end && layoutMode() == QListView::SinglePass && model_.kind(start) == Kind::more &&
        !isRowHidden(start)) {
        const QRect removed = visualRect(model_.index(start));
        if (removed.isValid()) {
            removedRow_ = RemovedRow{start, removed.top()};
            // Good for the insertion of the same change only.
            QTimer::singleShot(0, this, [this] { removedRow_.reset(); });
        }
    }
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

void PostDetailListView::estimateRowsOutOfView(int start, int end) {
    // Asking the view where the rows land would lay them all out, new rows and all.
    const std::optional<RemovedRow> removed = std::exchange(removedRow_, std::nullopt);
    if (!removed || removed->row != start) return;
    int top = removed->top;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, viewport()->width(), 0);
    bool estimated = false;
    for (int row = start; row <= end; ++row) {
        if (!model_.isCommentRow(row)) continue;
        // Rows above the view's bottom are measured now: an estimate there would move what
        // the reader sees once corrected.
        if (top < viewport()->height()) {
            top += delegate_.sizeHint(option, model_.index(row)).height();
            continue;
        }
        if (const CommentRowSnapshot* shown = model_.snapshot(row)) {
            delegate_.estimateUntilMeasured(shown->objectId);
            estimated = true;
        }
    }
    // Once the frame showing the expansion is painted.
    measureAfterPaint_ = measureAfterPaint_ || estimated;
}

void PostDetailListView::paintEvent(QPaintEvent* event) {
    prepareRowsInView();
    QListView::paintEvent(event);
    if (std::exchange(measureAfterPaint_, false))
        QTimer::singleShot(0, this, [this] { measureEstimatedRows(); });
}

void PostDetailListView::measureEstimatedRows() {
    for (const auto& element : delegate_.takeEstimated()) {
        const int row = model_.rowOf(element);
        if (row < 0) continue;
        if (delegate_.measureEstimated(row, viewport()->width()))
            emit delegate_.sizeHintChanged(model_.index(row));
    }
}

void PostDetailListView::reset() {
    keptPlace_ = QPersistentModelIndex();
    removedRow_.reset();
    hiddenCommentRows_ = 0;
    layOutInBatches();
    QListView::reset();
}

void PostDetailListView::resizeEvent(QResizeEvent* event) {
    const bool newWidth = event->size().width() != event->oldSize().width();
    // QListView lays out again only when the height changes: at a new width every row is
    // measured again, in batches from the top, and the reader is brought back to their row.
    // The place is read before the base class asks for a layout, which reading would run.
    if (newWidth) {
        if (!keptPlace_.isValid()) keepPlace();
        layOutInBatches();
    }
    delegate_.setVisibleHeight(viewport()->height());
    QListView::resizeEvent(event);
    if (newWidth) scheduleDelayedItemsLayout();
}

void PostDetailListView::prepareRowsInView() {
    // Rows are laid out here, never while painted: a row whose texts were let go since it was
    // measured is laid out again before the frame that shows it.
    const int width = viewport()->width();
    const int bottom = viewport()->height();
    QModelIndex index = indexAt(QPoint(1, 0));
    for (int row = index.isValid() ? index.row() : model_.rowCount(); row < model_.rowCount();
         ++row) {
        if (isRowHidden(row)) continue;
        const QRect rect = visualRect(model_.index(row));
        // Not laid out yet (a long thread lays out in batches): not painted either.
        if (!rect.isValid() || rect.top() >= bottom) break;
        delegate_.prepare(row, width);
    }
}

void PostDetailListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                     const QList<int>& roles) {
    // QListView lays every row out again after any change; the rows that change height say so
    // through the delegate's sizeHintChanged, the others are only painted again.
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void PostDetailListView::makeActions() {
    auto add = [this](const QString& text, const QKeySequence& key, auto handler) {
        auto* action = new QAction(text, this);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
        return action;
    };
    actions_.previousComment =
        add(tr("Previous Comment"), QKeySequence(Qt::Key_Up), [this] { moveToComment(-1); });
    actions_.nextComment =
        add(tr("Next Comment"), QKeySequence(Qt::Key_Down), [this] { moveToComment(+1); });
    actions_.collapse = add(tr("Collapse Replies"), QKeySequence(Qt::Key_Left),
                            [this] { setCurrentCollapsed(true); });
    actions_.expand = add(tr("Expand Replies"), QKeySequence(Qt::Key_Right),
                          [this] { setCurrentCollapsed(false); });
    actions_.nextTopLevel =
        add(tr("Next Top-Level Comment"), QKeySequence(Qt::Key_N), [this] { moveToTopLevel(+1); });
    actions_.previousTopLevel = add(tr("Previous Top-Level Comment"), QKeySequence(Qt::Key_P),
                                    [this] { moveToTopLevel(-1); });
    actions_.copy = add(tr("Copy"), QKeySequence(QKeySequence::Copy), [this] { copyCurrent(); });
}

bool PostDetailListView::isShown(int row) const {
    return model_.isCommentRow(row) && !isRowHidden(row);
}

void PostDetailListView::moveToComment(int step) {
    const int start = currentIndex().isValid() ? currentIndex().row() : model_.commentRow(0) - 1;
    // From the header or the state row, the first comment is the next one.
    for (int row = start + step; row >= 0 && row < model_.rowCount(); row += step) {
        if (!isShown(row)) continue;
        setCurrentIndex(model_.index(row));
        scrollTo(model_.index(row));
        return;
    }
    // Above the first comment lies the post.
    if (step < 0) scrollToTop();
}

void PostDetailListView::moveToTopLevel(int step) {
    const int start = currentIndex().isValid() ? currentIndex().row() : model_.commentRow(0) - 1;
    for (int row = start + step; row >= 0 && row < model_.rowCount(); row += step) {
        if (!isShown(row) || model_.snapshot(row)->depth != 0) continue;
        setCurrentIndex(model_.index(row));
        scrollTo(model_.index(row), QAbstractItemView::PositionAtTop);
        return;
    }
}

void PostDetailListView::setCurrentCollapsed(bool collapsed) {
    const int row = currentIndex().row();
    if (!model_.isCommentRow(row) || model_.kind(row) != Kind::comment) return;
    if (collapsed && model_.replyCount(row) == 0) return;
    model_.setCollapsed(row, collapsed);
    applyCollapsedRows();
}

void PostDetailListView::applyCollapsedRows() {
    const std::vector<bool> hidden = model_.hiddenByCollapse();
    hiddenCommentRows_ = 0;
    for (int row = model_.commentRow(0); row < model_.commentRow(model_.comments().rowCount());
         ++row) {
        hiddenCommentRows_ += hidden[std::size_t(row)] ? 1 : 0;
        if (isRowHidden(row) != hidden[std::size_t(row)])
            setRowHidden(row, hidden[std::size_t(row)]);
    }
    setRowHidden(model_.stateRow(), !loadingRowVisible_ && !notice_);
}

void PostDetailListView::setLoadingRowVisible(bool visible) {
    if (visible && notice_) setNotice(nullptr);
    loadingRowVisible_ = visible;
    setRowHidden(model_.stateRow(), !visible && !notice_);
    updateSpinners();
}

void PostDetailListView::setNotice(QWidget* notice) {
    const QModelIndex at = model_.index(model_.stateRow());
    // The one it replaces goes with it.
    if (notice_) setIndexWidget(at, nullptr);
    notice_ = notice;
    model_.setStateKind(notice ? Kind::notice : Kind::loading);
    if (notice) {
        loadingRowVisible_ = false;
        setIndexWidget(at, notice);
    }
    setRowHidden(model_.stateRow(), !loadingRowVisible_ && !notice_);
    emit delegate_.sizeHintChanged(at);
    updateSpinners();
}

void PostDetailListView::updateSpinners() {
    if (loadingRowVisible_ || model_.isAnyExpanding()) {
        if (!spinnerTimer_.isActive()) spinnerTimer_.start();
    } else {
        spinnerTimer_.stop();
    }
}

void PostDetailListView::copyCurrent() {
    if (textEditor_.isValid()) {
        if (auto* browser = qobject_cast<QTextBrowser*>(indexWidget(textEditor_))) {
            if (browser->textCursor().hasSelection()) {
                browser->copy();
                return;
            }
        }
    }
    const CommentRowSnapshot* row = model_.snapshot(currentIndex().row());
    if (!row || row->isMore) return;
    QApplication::clipboard()->setText(row->body.plainText());
}

QString PostDetailListView::linkAt(QPoint point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || model_.kind(index.row()) != Kind::comment) return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return delegate_.linkAt(option, index, point);
}

void PostDetailListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    const bool pointing =
        !linkAt(point).isEmpty() || (index.isValid() && model_.kind(index.row()) == Kind::more);
    viewport()->setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
}

void PostDetailListView::mousePressEvent(QMouseEvent* event) {
    pressedLink_ =
        event->button() == Qt::LeftButton ? linkAt(event->position().toPoint()) : QString();
    QListView::mousePressEvent(event);
}

void PostDetailListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    const QString link = std::exchange(pressedLink_, QString());
    if (!link.isEmpty() && link == linkAt(point)) {
        if (links_) links_->open(link, viewport());
        return;
    }
    const QModelIndex index = indexAt(point);
    if (index.isValid() && model_.kind(index.row()) == Kind::more && expandRequested_) {
        expandRequested_(index.row());
    }
}

bool PostDetailListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && links_) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString link = linkAt(help->pos());
        if (!link.isEmpty()) {
            links_->showTarget(QUrl(link), help->globalPos(), viewport());
            return true;
        }
    }
    return QListView::viewportEvent(event);
}

void PostDetailListView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || model_.kind(index.row()) != Kind::comment) {
        QListView::mouseDoubleClickEvent(event);
        return;
    }
    closeTextEditor();
    setCurrentIndex(index);
    openPersistentEditor(index);
    textEditor_ = index;
    if (QWidget* editor = indexWidget(index)) editor->setFocus(Qt::MouseFocusReason);
}

void PostDetailListView::keyPressEvent(QKeyEvent* event) {
    const int row = currentIndex().row();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        model_.isCommentRow(row) && model_.kind(row) == Kind::more && expandRequested_) {
        expandRequested_(row);
        return;
    }
    QListView::keyPressEvent(event);
}

void PostDetailListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    if (textEditor_.isValid() && current != textEditor_) closeTextEditor();
}

void PostDetailListView::closeTextEditor() {
    if (textEditor_.isValid()) closePersistentEditor(textEditor_);
    textEditor_ = QPersistentModelIndex();
}

void PostDetailListView::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        delegate_.setPalette(palette());
        scheduleDelayedItemsLayout();
    }
}

}  // namespace Tavrin
