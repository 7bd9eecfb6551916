#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "Basalt/stream/Cancellable.h"
#include "Tavrin/presentation/AppearanceServiceType.h"
#include "Tavrin/presentation/FailureCause.h"
#include "Tavrin/presentation/PostDetailOrEmptyViewModelType.h"
#include "Tavrin/presentation/PostListViewModelType.h"
#include "Tavrin/store/RedditStore.h"
#include "Tavrin/sync/ImageServiceType.h"
#include "Tavrin/sync/RedditServiceType.h"
#include "Tavrin/ui/postlist/PostListActions.h"
#include "Tavrin/ui/support/Dependencies.h"
#include "Tavrin/ui/support/VoteButton.h"

class QLabel;
class QListView;
class QMenu;

namespace Tavrin {

class FailureView;
class PostListDelegate;
class PostListFooterView;
class PostListImageCache;
class PostListModel;
class PostListToolbarView;
class ProgressIndicatorView;

// The middle column of a main window: the posts of the current feed, growing page by page as
// the user scrolls, under a bar with the sort order and reload. Selecting a post shows it in the
// detail pane. The models belong to the window; this view only talks to them.
class PostListViewController : public QWidget {
    Q_OBJECT

public:
    using Dependencies = Tavrin::Dependencies<HasAppearanceService, HasImageService,
                                              HasRedditService, HasRedditStore>;
    using OpenPostInNewWindow = std::function<void(const RedditPost&)>;
    using ShowMediaPreview = std::function<void(const RedditPost&, std::optional<QRect> from)>;

    PostListViewController(PostListViewModelType& viewModel,
                           PostDetailOrEmptyViewModelType& detailModel, Dependencies dependencies,
                           QWidget* parent = nullptr);
    ~PostListViewController() override;

    void selectPreviousPost();
    void selectNextPost();
    // The first selected row and its post.
    std::optional<std::pair<int, RedditPost>> selectedPost() const;
    // Where the selected row's preview lies on screen; none without a selection or when the
    // row is scrolled out of view.
    std::optional<QRect> selectedPreviewImageFrameOnScreen() const;

    void setOpenPostInNewWindow(OpenPostInNewWindow open) {
        openPostInNewWindow_ = std::move(open);
    }
    void setShowMediaPreview(ShowMediaPreview show) { showMediaPreview_ = std::move(show); }

    const PostListActions& actions() const { return actions_; }

    // The parts, for the window and for tests.
    QListView* listView() const { return list_; }
    PostListModel& model() const { return *model_; }
    PostListDelegate& delegate() const { return *delegate_; }
    PostListImageCache& imageCache() const { return *images_; }
    PostListToolbarView* toolbarView() const { return toolbar_; }
    PostListFooterView* footerView() const { return footer_; }
    ProgressIndicatorView* loadingIndicator() const { return loadingIndicator_; }
    QLabel* emptyFeedLabel() const { return emptyLabel_; }
    // Shown over an empty list when its first page failed.
    FailureView* failureView() const { return failureView_; }
    // The menu of the last right click, while it is open.
    QMenu* contextMenu() const;
    bool isFetchingNextPage() const { return isFetchingNextPage_; }

    // The feed's next page by the paging rule, unless one is on its way.
    void requestNextPageIfIdle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    void bindModels();
    void rebuild(const RedditFeed& feed);
    // A reload of the listing shown: its posts stay until the new first page is stored.
    void refresh(const RedditFeed& feed);
    void requestNextPage();
    void pageFinished(std::optional<FailureCause> failure);
    void retry();
    void scrolled();
    bool isScrolledPastThreshold() const;
    // Too short to scroll, or scrolled past the paging threshold.
    bool wantsNextPage() const;
    void batchApplied();
    void selectionChanged();
    void selectRow(int row);
    void showContextMenu(const QPoint& position);
    void vote(int row, Threadwork::VoteAction pressed);
    void voteOnSelection(Threadwork::VoteAction pressed);
    void openSelectionInNewWindow();
    void previewSelection();
    void showSubredditOf(int row);
    void scheduleImageUpdate();
    void updateImages();
    void placeOverlays();
    void setLoading(bool loading);

    PostListViewModelType& viewModel_;
    PostDetailOrEmptyViewModelType& detailModel_;
    Dependencies dependencies_;
    std::shared_ptr<RedditServiceType> redditService_;
    std::shared_ptr<Graph::Context> viewContext_;

    PostListModel* model_;
    std::unique_ptr<PostListImageCache> images_;
    PostListToolbarView* toolbar_;
    QListView* list_;
    PostListDelegate* delegate_;
    PostListFooterView* footer_;
    ProgressIndicatorView* loadingIndicator_;
    QLabel* emptyLabel_;
    FailureView* failureView_;
    QMenu* contextMenu_ = nullptr;
    PostListActions actions_;

    std::optional<RedditFeed> feed_;
    // The reload waiting for its first page while the posts of feed_ stay shown.
    std::optional<RedditFeed> pendingFeed_;
    bool isFetchingNextPage_ = false;
    bool imageUpdatePending_ = false;
    Basalt::Cancellable pageLoad_;
    Basalt::DisposeBag votes_;
    OpenPostInNewWindow openPostInNewWindow_;
    ShowMediaPreview showMediaPreview_;
};

}  // namespace Tavrin
