/*
 * Lays out a main window's three columns, the sidebar, the post list and the detail pane, in a
 * horizontal splitter, and keeps their widths across windows in QSettings. The constructor builds
 * the columns and sets default widths. Restored widths then replace those defaults, and each drag
 * of a divider saves them again. sidebarWidth_ holds the sidebar's last open width, which
 * toggleSidebar uses to fold the first column to zero and bring it back. The window's commands
 * reach the list and the detail pane only through the function bundles the two make…Column methods
 * return.
 */
#include "Tavrin/ui/main/MainSplitViewController.h"

#include <QSettings>

#include "Tavrin/ui/detail/PostDetailOrEmptyViewController.h"
#include "Tavrin/ui/detail/PostDetailViewController.h"
#include "Tavrin/ui/postlist/PostListViewController.h"
#include "Tavrin/ui/sidebar/SidebarViewController.h"

namespace Tavrin {

MainSplitViewController::MainSplitViewController(RedditAccount account, Dependencies dependencies,
                                                 PostListViewModelType& postListViewModel,
                                                 PostDetailOrEmptyViewModelType& detailViewModel,
                                                 QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), dependencies_(std::move(dependencies)) {
    setObjectName(QStringLiteral("mainSplitView"));
    setChildrenCollapsible(false);
    sidebar_ = new SidebarViewController(std::move(account),
                                         dependencies_.narrowed<HasRedditStore>(), this);
    postList_ = makePostListColumn(postListViewModel, detailViewModel);
    detail_ = makeDetailColumn(detailViewModel);
    addWidget(sidebar_);
    addWidget(postList_.view);
    addWidget(detail_.view);
    postList_.view->setMinimumWidth(minimumColumnWidth);
    detail_.view->setMinimumWidth(minimumColumnWidth);
    // Only the sidebar may go down to zero; the list and the detail pane stop at
    // minimumColumnWidth.
    setCollapsible(0, true);
    setCollapsible(1, false);
    setCollapsible(2, false);
    // The detail pane takes a change of the window's width; the sidebar and the list keep theirs.
    setStretchFactor(0, 0);
    setStretchFactor(1, 0);
    setStretchFactor(2, 1);
    // First-run widths; restoreColumnWidths must come after this so a saved state wins over them.
    setSizes({defaultSidebarWidth, 400, 400});
    restoreColumnWidths();
    connect(this, &QSplitter::splitterMoved, this, [this] {
        // A drag that folds the sidebar to zero leaves sidebarWidth_ alone, so toggleSidebar later
        // reopens it at its last open width.
        if (!isSidebarCollapsed()) sidebarWidth_ = sizes().value(0);
        saveColumnWidths();
    });

    // The sidebar's choice is the list's feed; a subreddit is a new feed record each time.
    sidebar_->categorySelected = [&postListViewModel](FrontpageCategory category) {
        postListViewModel.inputs().showFrontpage(category);
    };
    sidebar_->subredditSelected = [&postListViewModel](const std::string& name) {
        postListViewModel.inputs().showSubreddit(name);
    };
}

PostListColumn MainSplitViewController::makePostListColumn(
    PostListViewModelType& viewModel, PostDetailOrEmptyViewModelType& detailViewModel) {
    auto* list = new PostListViewController(viewModel, detailViewModel, dependencies_);
    list->setObjectName(QStringLiteral("postListColumn"));
    return {list, [list] { list->selectPreviousPost(); }, [list] { list->selectNextPost(); }};
}

DetailColumn MainSplitViewController::makeDetailColumn(PostDetailOrEmptyViewModelType& viewModel) {
    auto* pane = new PostDetailOrEmptyViewController(viewModel, dependencies_);
    pane->setObjectName(QStringLiteral("detailColumn"));
    // Each call asks the pane for its post view at that moment, so this follows whichever post is
    // shown.
    auto voteOnPost = [pane](Threadwork::VoteAction pressed) {
        if (PostDetailViewController* post = pane->postView()) post->voteOnPost(pressed);
    };
    auto webUrl = [pane]() -> std::optional<QUrl> {
        if (PostDetailViewController* post = pane->postView()) return post->webUrl();
        return std::nullopt;
    };
    return {pane, std::move(voteOnPost), std::move(webUrl)};
}

bool MainSplitViewController::isSidebarCollapsed() const {
    // QList::value gives 0 for a missing index, so an empty splitter also counts as collapsed.
    return sizes().value(0) == 0;
}

void MainSplitViewController::toggleSidebar() {
    QList<int> widths = sizes();
    if (isSidebarCollapsed()) {
        // Its width comes out of the detail pane, which gives way first.
        widths[0] = sidebarWidth_;
        // Example: widths {0, 400, 900} with sidebarWidth_ 200 become {200, 400, 700}; with the
        // detail pane at 400 it stops at 300, and the total then exceeds the splitter, which
        // setSizes fits to its width.
        widths[2] = std::max(minimumColumnWidth, widths[2] - sidebarWidth_);
    } else {
        sidebarWidth_ = widths[0];
        // The detail pane takes over the sidebar's width, so the list column stays as wide as it
        // was.
        widths[2] += widths[0];
        widths[0] = 0;
    }
    setSizes(widths);
    saveColumnWidths();
}

void MainSplitViewController::saveColumnWidths() const {
    QSettings settings;
    // The splitter state records the sidebar as 0 while folded, so its open width is stored under
    // a separate key.
    settings.setValue(settingsKey, saveState());
    settings.setValue(settingsKey + QStringLiteral(" Sidebar Width"), sidebarWidth_);
}

void MainSplitViewController::restoreColumnWidths() {
    QSettings settings;
    const QByteArray state = settings.value(settingsKey).toByteArray();
    // An empty value means nothing has been saved yet, and the default widths stay.
    if (!state.isEmpty()) restoreState(state);
    // At least 1, so reopening the sidebar never gives it a width of zero, which
    // isSidebarCollapsed would still read as folded.
    sidebarWidth_ = std::max(
        1, settings.value(settingsKey + QStringLiteral(" Sidebar Width"), defaultSidebarWidth)
               .toInt());
}

}  // namespace Tavrin
