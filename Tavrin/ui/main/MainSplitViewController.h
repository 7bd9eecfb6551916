#pragma once

#include <QSplitter>
#include <QUrl>
#include <functional>
#include <optional>

#include "Tavrin/presentation/AppearanceServiceType.h"
#include "Tavrin/presentation/PostDetailOrEmptyViewModelType.h"
#include "Tavrin/presentation/PostListViewModelType.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/store/RedditStore.h"
#include "Tavrin/sync/ImageServiceType.h"
#include "Tavrin/sync/RedditServiceType.h"
#include "Tavrin/ui/support/Dependencies.h"
#include "Threadwork/model/Vocabulary.h"

namespace Tavrin {

class PostDetailOrEmptyViewController;
class PostListViewController;
class SidebarViewController;

// The middle column and what the window's commands ask of it.
struct PostListColumn {
    PostListViewController* view = nullptr;
    std::function<void()> selectPreviousPost;
    std::function<void()> selectNextPost;
};

// The right column and what the window's commands ask of it; each does nothing (or gives
// nothing) while the column shows no post.
struct DetailColumn {
    PostDetailOrEmptyViewController* view = nullptr;
    std::function<void(Threadwork::VoteAction)> voteOnPost;
    std::function<std::optional<QUrl>()> webUrl;
};

// A main window's content: the sidebar, the post list and the detail pane side by side. The
// sidebar folds away; the widths the user leaves are restored in the next main window.
class MainSplitViewController : public QSplitter {
    Q_OBJECT

public:
    using Dependencies = Tavrin::Dependencies<HasAppearanceService, HasImageService,
                                              HasRedditService, HasRedditStore>;

    // Where the column widths are kept.
    static inline const QString settingsKey = QStringLiteral("Main Window/Split View");
    static constexpr int minimumColumnWidth = 300;
    static constexpr int defaultSidebarWidth = 200;

    MainSplitViewController(RedditAccount account, Dependencies dependencies,
                            PostListViewModelType& postListViewModel,
                            PostDetailOrEmptyViewModelType& detailViewModel,
                            QWidget* parent = nullptr);

    SidebarViewController* sidebarViewController() const { return sidebar_; }
    const PostListColumn& postListColumn() const { return postList_; }
    const DetailColumn& detailColumn() const { return detail_; }

    bool isSidebarCollapsed() const;
    // Folds the sidebar away, or brings it back at the width it had.
    void toggleSidebar();
    void saveColumnWidths() const;

private:
    PostListColumn makePostListColumn(PostListViewModelType& viewModel,
                                      PostDetailOrEmptyViewModelType& detailViewModel);
    DetailColumn makeDetailColumn(PostDetailOrEmptyViewModelType& viewModel);
    void restoreColumnWidths();

    Dependencies dependencies_;
    SidebarViewController* sidebar_;
    PostListColumn postList_;
    DetailColumn detail_;
    int sidebarWidth_ = defaultSidebarWidth;
};

}  // namespace Tavrin
