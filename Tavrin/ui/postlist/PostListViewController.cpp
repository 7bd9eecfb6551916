/*
 * Runs the post list pane: a toolbar, a list view over PostListModel drawn by PostListDelegate, a
 * footer, and loading, empty and failure overlays laid on the list's viewport. The view model's
 * feed output drives rebuild, which points the model at the feed and either goes on from the
 * stored pages or asks the reddit service for the next page. pageFinished then chooses between
 * more paging, the end-of-feed footer, a failure footer or the full failure view. Scrolling,
 * resizes and model changes schedule one deferred updateImages pass that tells the image cache
 * which rows to load and keep.
 */
#include "Tavrin/ui/postlist/PostListViewController.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

#include <unordered_set>

#include "Basalt/stream/Bind.h"
#include "Tavrin/sync/FeedRecords.h"
#include "Tavrin/ui/postlist/PostListDelegate.h"
#include "Tavrin/ui/postlist/PostListFooterView.h"
#include "Tavrin/ui/postlist/PostListImageCache.h"
#include "Tavrin/ui/postlist/PostListModel.h"
#include "Tavrin/ui/postlist/PostListToolbarView.h"
#include "Tavrin/ui/support/FailureView.h"
#include "Tavrin/ui/support/ProgressIndicatorView.h"

namespace Tavrin {
namespace {

QString uiText(const char* text) {
    return QCoreApplication::translate("PostListViewController", text);
}

// Paging starts once the scroll position passes this share of the scrollable range.
constexpr double pagingThreshold = 0.9;

using IdSet = std::unordered_set<Graph::ObjectID, Graph::ObjectIDHash>;

// Wraps a store error as a reddit store error, so it is shown through the same FailureCause as
// service failures.
FailureCause storeFailure(const Graph::StoreError& error) {
    return FailureCause::of(Threadwork::RedditError::store(error.description));
}

// A feed whose first page is stored shows at once; one without waits for it.
bool hasFirstPage(const RedditFeed& feed) {
    // False only when the next request reads fine and carries no after token, i.e. it would fetch
    // the first page; no further page, or an unreadable request, counts as having one.
    const auto next = nextPageRequest(feed);
    return !next.ok() || !next.value() || next.value()->after.has_value();
}

}  // namespace

PostListViewController::PostListViewController(PostListViewModelType& viewModel,
                                               PostDetailOrEmptyViewModelType& detailModel,
                                               Dependencies dependencies, QWidget* parent)
    : QWidget(parent),
      viewModel_(viewModel),
      detailModel_(detailModel),
      dependencies_(std::move(dependencies)),
      redditService_(dependencies_.get<HasRedditService>().redditService()),
      viewContext_(
          dependencies_.get<HasRedditStore>().redditStore()->persistentContainer()->viewContext()),
      model_(new PostListModel(dependencies_.get<HasAppearanceService>().appearanceService(),
                               PostTexts(), this)),
      images_(
          std::make_unique<PostListImageCache>(dependencies_.get<HasImageService>().imageService(),
                                               [this](Graph::ObjectID post) {
                                                   // Every row showing the post is redrawn, since a
                                                   // feed may list a post twice.
                                                   for (int row : model_->rowsOfPost(post))
                                                       list_->update(model_->index(row));
                                               })),
      toolbar_(new PostListToolbarView),
      list_(new QListView),
      delegate_(new PostListDelegate(*model_, *images_, *list_)),
      footer_(new PostListFooterView),
      loadingIndicator_(new ProgressIndicatorView(list_->viewport())),
      emptyLabel_(new QLabel(uiText("No posts in this feed"), list_->viewport())),
      failureView_(new FailureView(list_->viewport())) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolbar_);
    column->addWidget(list_, 1);
    column->addWidget(footer_);

    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setResizeMode(QListView::Adjust);
    // Rows differ in height, so each row's size is asked for separately.
    list_->setUniformItemSizes(false);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalScrollBar()->setSingleStep(24);
    // Viewport resizes reach eventFilter, which repositions the overlays and reschedules image
    // loads.
    list_->viewport()->installEventFilter(this);

    loadingIndicator_->applySquareSize();
    emptyLabel_->setForegroundRole(QPalette::PlaceholderText);
    emptyLabel_->setAlignment(Qt::AlignCenter);
    emptyLabel_->hide();
    failureView_->setAutoFillBackground(true);
    failureView_->setBackgroundRole(QPalette::Base);
    // Only the first handler, retry, is given.
    failureView_->setHandlers({[this] { retry(); }, {}, {}});
    failureView_->hide();

    delegate_->setVoteClicked([this](int row, VoteButton::Direction direction) {
        vote(row, direction == VoteButton::Direction::up ? Threadwork::VoteAction::upvote
                                                         : Threadwork::VoteAction::downvote);
    });
    model_->setBatchApplied([this](const LiveListBatch&) { batchApplied(); });
    // The store could not list the feed: say so, with Retry, rather than show an empty list.
    model_->setFetchFailed([this](const Graph::StoreError& error) {
        std::printf("Failed to fetch: %s\n", error.description.c_str());
        std::fflush(stdout);
        setLoading(false);
        // The footer's Retry then reaches retry(), which rebuilds the feed because the model
        // reports the failed fetch.
        footer_->setState(PostListFooterView::State::failed, storeFailure(error));
    });
    // Each scroll may bring new rows into view and, near the end, call for another page.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });
    // A new scroll range (rows added or removed) can change which rows are in view.
    connect(list_->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { scheduleImageUpdate(); });
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChanged(); });
    connect(list_, &QListView::customContextMenuRequested, this,
            [this](const QPoint& position) { showContextMenu(position); });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { scheduleImageUpdate(); });
    footer_->setRetryClicked([this] { retry(); });
    toolbar_->setSortOrderChanged(
        [this](const SortOrder& order) { viewModel_.inputs().changeSortOrder(order); });
    toolbar_->setReloadClicked([this] { viewModel_.inputs().reload(); });

    // bindModels comes last, so anything it triggers finds the widgets and callbacks already
    // wired.
    buildActions();
    bindModels();
}

PostListViewController::~PostListViewController() {
    // The list and its delegate read the cache until they go with this widget's children.
    pageLoad_.cancel();
    // The list's children send events while they go; none may reach a half-destroyed list.
    list_->viewport()->removeEventFilter(this);
    delete list_;
    // Null, so that eventFilter, which checks list_, ignores any event that still arrives.
    list_ = nullptr;
}

void PostListViewController::buildActions() {
    // Each action is added to this widget, so its shortcut works only while focus is inside the
    // pane.
    auto make = [this](const QString& text, const QKeySequence& shortcut, auto handler) {
        auto* action = new QAction(text, this);
        action->setShortcut(shortcut);
        // Typing in another part of the window (the search field) is never taken.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
        return action;
    };
    actions_.nextPost =
        make(uiText("Next Post"), QKeySequence(Qt::Key_J), [this] { selectNextPost(); });
    actions_.previousPost =
        make(uiText("Previous Post"), QKeySequence(Qt::Key_K), [this] { selectPreviousPost(); });
    actions_.openPost = make(uiText("Open Post in New Window"), QKeySequence(Qt::Key_Return),
                             [this] { openSelectionInNewWindow(); });
    actions_.previewMedia =
        make(uiText("Preview Media"), QKeySequence(Qt::Key_Space), [this] { previewSelection(); });
    actions_.upvote = make(uiText("Upvote"), QKeySequence(Qt::Key_A),
                           [this] { voteOnSelection(Threadwork::VoteAction::upvote); });
    actions_.downvote = make(uiText("Downvote"), QKeySequence(Qt::Key_Z),
                             [this] { voteOnSelection(Threadwork::VoteAction::downvote); });
    actions_.reload =
        make(uiText("Reload"), QKeySequence(Qt::Key_R), [this] { viewModel_.inputs().reload(); });
}

void PostListViewController::bindModels() {
    const PostListViewModelOutputs& outputs = viewModel_.outputs();
    // The detail pane follows the view model's selection output rather than the list directly.
    Basalt::bind(outputs.selectedPost(), this, [this](const std::optional<RedditPost>& post) {
        if (post)
            detailModel_.inputs().displayPost(*post);
        else
            detailModel_.inputs().displayEmpty();
    });
    Basalt::bind(outputs.sortOrder(), this, [this](const SortOrder& order) {
        toolbar_->sortOrderPopUp()->setSelectedSortOrder(order);
    });
    // Each feed the view model emits goes through rebuild, which decides between a refresh and a
    // fresh list.
    Basalt::bind(outputs.feed(), this, [this](const RedditFeed& feed) { rebuild(feed); });
}

// Retry follows what failed: a pending refresh runs again, a failed store listing rebuilds the
// current feed, and otherwise the next page is asked for unless one is already loading.
void PostListViewController::retry() {
    if (pendingFeed_)
        refresh(*pendingFeed_);
    else if (model_->hasFetchFailed() && feed_)
        rebuild(*feed_);
    else
        requestNextPageIfIdle();
}

// Loads the feed's first page, with no after token, while the rows already shown stay; only on
// success does rebuild swap the list over. On failure the footer offers Retry, which comes back
// here through pendingFeed_.
void PostListViewController::refresh(const RedditFeed& feed) {
    pendingFeed_ = feed;
    pageLoad_.cancel();
    isFetchingNextPage_ = true;
    footer_->setState(PostListFooterView::State::refreshing);
    pageLoad_ = redditService_->loadNextPage(feed.objectID(), std::nullopt)
                    .subscribeResult([this, feed](const auto& result) {
                        isFetchingNextPage_ = false;
                        if (!result.ok()) {
                            // The rows shown before stay; only the footer reports the failure.
                            footer_->setState(PostListFooterView::State::refreshFailed,
                                              FailureCause::of(result.error()));
                            return;
                        }
                        // On success the first page is stored, so hasFirstPage holds and rebuild
                        // will not loop back into refresh.
                        pendingFeed_.reset();
                        // Its first page is stored: the list shows it at once.
                        rebuild(feed);
                    });
}

void PostListViewController::rebuild(const RedditFeed& feed) {
    // A reload is a different feed object for the same source while the list has rows; only then
    // can the old rows stay up during a refresh.
    const bool reload = feed_ && feed_->objectID() != feed.objectID() &&
                        source(*feed_) == source(feed) && model_->rowCount() > 0;
    if (reload && !hasFirstPage(feed)) {
        refresh(feed);
        return;
    }
    pendingFeed_.reset();
    feed_ = feed;
    // The previous feed's page load is cancelled, so its answer cannot reach pageFinished for the
    // new feed.
    pageLoad_.cancel();
    isFetchingNextPage_ = false;
    // The pictures belong to the old rows; clearing also makes their pending deliveries drop.
    images_->clear();
    footer_->setState(PostListFooterView::State::hidden);
    emptyLabel_->hide();
    failureView_->hide();
    setLoading(true);
    model_->showFeed(viewContext_, feed.id());
    // The old selection refers to the old rows, so both the view and the view model forget it.
    list_->selectionModel()->clear();
    viewModel_.inputs().deselectPost();
    viewModel_.inputs().numberOfPostsChanged(model_->rowCount());
    // Rows already in the store show at once, so the spinner goes away immediately.
    if (model_->rowCount() > 0) setLoading(false);
    list_->scrollToTop();
    // A feed shown before (a reload's, or another window's) goes on from its stored pages.
    if (hasFirstPage(feed))
        pageFinished(std::nullopt);
    else
        requestNextPage();
}

void PostListViewController::requestNextPageIfIdle() {
    if (!isFetchingNextPage_) requestNextPage();
}

void PostListViewController::requestNextPage() {
    if (!feed_) return;
    const auto next = nextPageRequest(*feed_);
    // !next is a failed read and !*next means no further page; both end here through pageFinished,
    // the first as a store failure.
    if (!next || !*next) {
        if (!next.ok()) {
            std::printf("Failed to get 'after' token for the last page in feed. Error: %s\n",
                        next.error().description.c_str());
            std::fflush(stdout);
        }
        pageFinished(next.ok() ? std::nullopt : std::optional(storeFailure(next.error())));
        return;
    }
    // Points into next, which lives until the end of this method; only the after token is read
    // from it.
    const PageRequest* request = &**next;
    // Set before subscribing, so scrolling during the load asks for nothing more.
    isFetchingNextPage_ = true;
    // A footer or failure view left from an earlier attempt is cleared while the new one runs.
    footer_->setState(PostListFooterView::State::hidden);
    failureView_->hide();
    pageLoad_ = redditService_->loadNextPage(feed_->objectID(), request->after)
                    .subscribeResult([this](const auto& result) {
                        pageFinished(result.ok() ? std::nullopt
                                                 : std::optional(FailureCause::of(result.error())));
                    });
}

void PostListViewController::pageFinished(std::optional<FailureCause> failure) {
    isFetchingNextPage_ = false;
    const int rows = model_->rowCount();
    // With no rows the failure view replaces the list; with rows the footer reports it and the
    // rows stay.
    if (failure) {
        setLoading(false);
        if (rows == 0) {
            // Nothing to show under a footer: the failure takes the list's place.
            failureView_->setCause(*failure, uiText("Couldn't load this feed"));
            failureView_->show();
            failureView_->raise();
            placeOverlays();
            footer_->setState(PostListFooterView::State::hidden);
            return;
        }
        footer_->setState(PostListFooterView::State::failed, failure);
        return;
    }
    const auto next = feed_ ? nextPageRequest(*feed_) : std::optional<PageRequest>();
    // A next request that cannot be read is turned into a store failure and handled by the branch
    // above.
    if (!next) {
        pageFinished(storeFailure(next.error()));
        return;
    }
    const bool exhausted = !*next;
    if (!exhausted) {
        // A list too short to scroll would never ask for another page, nor would one scrolled
        // to its end while the page was loading: once the new rows are laid out, look again.
        QTimer::singleShot(0, this, [this] {
            // The deferred check does nothing if a load began or a failure footer appeared in the
            // meantime.
            if (!isFetchingNextPage_ && footer_->state() == PostListFooterView::State::hidden &&
                wantsNextPage()) {
                requestNextPage();
            }
        });
        return;
    }
    setLoading(false);
    // A finished feed with no rows shows the empty label instead of an end-of-feed footer.
    emptyLabel_->setVisible(rows == 0);
    footer_->setState(rows > 0 ? PostListFooterView::State::endOfFeed
                               : PostListFooterView::State::hidden);
    placeOverlays();
}

void PostListViewController::scrolled() {
    scheduleImageUpdate();
    if (isFetchingNextPage_ || !isScrolledPastThreshold()) return;
    requestNextPage();
}

bool PostListViewController::isScrolledPastThreshold() const {
    const QScrollBar* bar = list_->verticalScrollBar();
    const int range = bar->maximum() - bar->minimum();
    if (range <= 0) return false;
    // E.g. minimum 0, maximum 1000, value 950: 0.95 > 0.9, so paging starts; a list that cannot
    // scroll has range 0 and never passes.
    return double(bar->value() - bar->minimum()) / range > pagingThreshold;
}

bool PostListViewController::wantsNextPage() const {
    // A maximum of 0 or less means all rows fit without scrolling, so another page is wanted to
    // fill the view.
    return list_->verticalScrollBar()->maximum() <= 0 || isScrolledPastThreshold();
}

void PostListViewController::batchApplied() {
    if (model_->rowCount() > 0) {
        setLoading(false);
        emptyLabel_->hide();
    }
    // Sent on every batch, since a batch may add or remove rows.
    viewModel_.inputs().numberOfPostsChanged(model_->rowCount());
    scheduleImageUpdate();
}

void PostListViewController::selectionChanged() {
    const auto selected = selectedPost();
    if (selected)
        viewModel_.inputs().selectPost(selected->second, selected->first);
    else
        viewModel_.inputs().deselectPost();
}

std::optional<std::pair<int, RedditPost>> PostListViewController::selectedPost() const {
    // The lowest selected row counts as the selection, whatever order the indexes come in.
    const QModelIndexList rows = list_->selectionModel()->selectedIndexes();
    if (rows.isEmpty()) return std::nullopt;
    int first = rows.front().row();
    for (const QModelIndex& index : rows) first = std::min(first, index.row());
    return std::pair{first, model_->post(first)};
}

std::optional<QRect> PostListViewController::selectedPreviewImageFrameOnScreen() const {
    const auto selected = selectedPost();
    if (!selected) return std::nullopt;
    // A row scrolled out of the viewport has no on-screen preview, so nothing is returned.
    const QRect rowRect = list_->visualRect(model_->index(selected->first));
    if (!rowRect.intersects(list_->viewport()->rect())) return std::nullopt;
    // The delegate's preview rect is relative to the row; it is moved to the row's place in the
    // viewport, then mapped to global screen coordinates.
    const QRect preview = delegate_->layout(selected->first)
                              .previewRect()
                              .translated(rowRect.topLeft())
                              .toAlignedRect();
    return QRect(list_->viewport()->mapToGlobal(preview.topLeft()), preview.size());
}

void PostListViewController::selectRow(int row) {
    const QModelIndex index = model_->index(row);
    // ClearAndSelect moves the current index and replaces the selection, which reaches
    // selectionChanged and so the view model.
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    list_->scrollTo(index);
}

void PostListViewController::selectPreviousPost() {
    const auto selected = selectedPost();
    // At row 0, or with nothing selected, nothing changes.
    if (selected && selected->first >= 1) selectRow(selected->first - 1);
}

void PostListViewController::selectNextPost() {
    const auto selected = selectedPost();
    const int rows = model_->rowCount();
    if (!selected) {
        // With nothing selected the first row is chosen; at the last row the selection stays.
        if (rows > 0) selectRow(0);
    } else if (selected->first < rows - 1) {
        selectRow(selected->first + 1);
    }
}

QMenu* PostListViewController::contextMenu() const {
    return contextMenu_;
}

void PostListViewController::showContextMenu(const QPoint& position) {
    const QModelIndex index = list_->indexAt(position);
    if (!index.isValid()) return;
    const int row = index.row();
    // The menu acts on the row under the pointer: it becomes the selection first.
    if (!list_->selectionModel()->isRowSelected(row)) selectRow(row);
    const PostListRowSnapshot& snapshot = model_->row(row);
    const Graph::ObjectID id = model_->objectId(row);
    // Rows can move while the menu is open, so each action looks the item's row up again and does
    // nothing once the item is gone.
    auto rowOf = [this, id] { return model_->indexOf(id); };

    // Only one menu exists at a time; the previous one is deleted before a new one is built.
    delete contextMenu_;
    contextMenu_ = new QMenu(this);
    connect(contextMenu_->addAction(uiText("Upvote")), &QAction::triggered, this, [this, rowOf] {
        if (rowOf() >= 0) vote(rowOf(), Threadwork::VoteAction::upvote);
    });
    connect(contextMenu_->addAction(uiText("Downvote")), &QAction::triggered, this, [this, rowOf] {
        if (rowOf() >= 0) vote(rowOf(), Threadwork::VoteAction::downvote);
    });
    contextMenu_->addSeparator();
    connect(contextMenu_->addAction(snapshot.goToSubredditTitle), &QAction::triggered, this,
            [this, rowOf] {
                if (rowOf() >= 0) showSubredditOf(rowOf());
            });
    // Users have no feed of their own in this program yet.
    contextMenu_->addAction(snapshot.goToUserTitle)->setEnabled(false);
    contextMenu_->addSeparator();
    connect(contextMenu_->addAction(uiText("Display in new window")), &QAction::triggered, this,
            [this, rowOf] {
                if (rowOf() >= 0 && openPostInNewWindow_)
                    openPostInNewWindow_(model_->post(rowOf()));
            });
    contextMenu_->popup(list_->viewport()->mapToGlobal(position));
}

// The subscription handle is kept in votes_ rather than dropped.
void PostListViewController::vote(int row, Threadwork::VoteAction pressed) {
    // The row shows the outcome through the store; the answer itself is not needed here.
    votes_.insert(redditService_->vote(model_->postId(row), pressed)
                      .subscribe([](bool) {}, [](const Threadwork::RedditError&) {}));
}

void PostListViewController::voteOnSelection(Threadwork::VoteAction pressed) {
    if (const auto selected = selectedPost()) vote(selected->first, pressed);
}

void PostListViewController::openSelectionInNewWindow() {
    const auto selected = selectedPost();
    if (selected && openPostInNewWindow_) openPostInNewWindow_(selected->second);
}

void PostListViewController::previewSelection() {
    const auto selected = selectedPost();
    if (selected && showMediaPreview_)
        showMediaPreview_(selected->second, selectedPreviewImageFrameOnScreen());
}

void PostListViewController::showSubredditOf(int row) {
    const std::string name = model_->post(row).subredditName();
    // A post with no subreddit name opens nothing.
    if (!name.empty()) viewModel_.inputs().showSubreddit(name);
}

void PostListViewController::scheduleImageUpdate() {
    // Many triggers in one turn of the event loop collapse into a single updateImages run.
    if (imageUpdatePending_) return;
    imageUpdatePending_ = true;
    // The zero-delay timer runs after the events already queued, so the list's rows and scroll
    // range are current.
    QTimer::singleShot(0, this, [this] {
        imageUpdatePending_ = false;
        updateImages();
    });
}

void PostListViewController::updateImages() {
    const int rows = model_->rowCount();
    // An empty list keeps no pictures and loads none.
    if (rows == 0) {
        images_->clear();
        return;
    }
    const QRect viewport = list_->viewport()->rect();
    // One pixel inside the top and bottom edges finds the first and last visible rows; when the
    // bottom probe hits no row, the list's last row is used.
    QModelIndex top = list_->indexAt(QPoint(1, viewport.top() + 1));
    QModelIndex bottom = list_->indexAt(QPoint(1, viewport.bottom() - 1));
    const int first = top.isValid() ? top.row() : 0;
    const int last = bottom.isValid() ? bottom.row() : rows - 1;
    // E.g. rows 20 to 29 in view out of 100: screen 10, load rows 10 to 39, keep rows 0 to 59.
    const int screen = std::max(last - first + 1, 1);
    // Pictures load for the rows in view and a screen either side, and stay for three.
    const int loadFrom = std::max(first - screen, 0);
    const int loadTo = std::min(last + screen, rows - 1);
    const int keepFrom = std::max(first - 3 * screen, 0);
    const int keepTo = std::min(last + 3 * screen, rows - 1);
    IdSet loading;
    IdSet keeping;
    for (int row = keepFrom; row <= keepTo; ++row) {
        const PostListRowSnapshot& snapshot = model_->row(row);
        keeping.insert(snapshot.objectId);
        // Rows outside the load window, or without a preview address, are kept but never
        // requested.
        if (row < loadFrom || row > loadTo || !snapshot.previewImageUrl) continue;
        loading.insert(snapshot.objectId);
        images_->request(snapshot.objectId, *snapshot.previewImageUrl);
    }
    // retain runs after the requests, so each entry just requested is in loading and survives.
    images_->retain(loading, keeping);
}

void PostListViewController::setLoading(bool loading) {
    if (loading) {
        loadingIndicator_->show();
        loadingIndicator_->startAnimation();
        // Placed on showing, so the indicator is centred even before any resize has been seen.
        placeOverlays();
    } else {
        loadingIndicator_->stopAnimation();
        loadingIndicator_->hide();
    }
}

void PostListViewController::placeOverlays() {
    const QRect area = list_->viewport()->rect();
    // The viewport's centre minus the indicator's own centre gives the top-left that centres it.
    loadingIndicator_->move(area.center() - loadingIndicator_->rect().center());
    emptyLabel_->setGeometry(area);
    failureView_->setGeometry(area);
}

bool PostListViewController::eventFilter(QObject* watched, QEvent* event) {
    if (list_ && watched == list_->viewport() && event->type() == QEvent::Resize) {
        placeOverlays();
        scheduleImageUpdate();
    }
    // The base result passes the event on, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

}  // namespace Tavrin
