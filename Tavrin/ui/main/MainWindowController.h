#pragma once

#include <QPointer>
#include <memory>
#include <optional>

#include "Basalt/stream/Cancellable.h"
#include "Tavrin/presentation/AppearanceServiceType.h"
#include "Tavrin/presentation/MainWindowViewModel.h"
#include "Tavrin/presentation/PostDetailOrEmptyViewModel.h"
#include "Tavrin/presentation/PostListViewModel.h"
#include "Tavrin/presentation/VoteButtonImages.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/store/RedditStore.h"
#include "Tavrin/sync/ImageServiceType.h"
#include "Tavrin/sync/RedditServiceType.h"
#include "Tavrin/sync/SearchServiceType.h"
#include "Tavrin/ui/onboarding/BrowserOpener.h"
#include "Tavrin/ui/support/Dependencies.h"
#include "Tavrin/ui/support/WindowController.h"
#include "Threadwork/client/RedditApiServiceType.h"

class QAction;
class QLabel;
class QMainWindow;
class QRect;

namespace Tavrin {

class ApplicationCommands;
class MainSplitViewController;
class MainWindowToolbar;
class SearchHintWindowController;
class ToolbarCustomizationDialog;

// A main window: the sidebar, the post list and the detail pane of one feed, the toolbar with
// the post commands and the search field, and the service's request allowance in the status
// bar. It owns the window's models and wires them to each other and to the views.
class MainWindowController : public WindowController {
    Q_OBJECT

public:
    using Dependencies =
        Tavrin::Dependencies<HasAppearanceService, HasImageService, Threadwork::HasRedditApiService,
                             HasRedditService, HasRedditStore, HasSearchService>;

    static std::shared_ptr<MainWindowController> create(
        WindowRegistry& registry, ApplicationCommands& commands, RedditAccount account,
        RedditFeed feed, Dependencies dependencies,
        BrowserOpener openBrowser = systemBrowserOpener());
    MainWindowController(WindowRegistry& registry, ApplicationCommands& commands,
                         RedditAccount account, RedditFeed feed, Dependencies dependencies,
                         BrowserOpener openBrowser = systemBrowserOpener());
    ~MainWindowController() override;

    const RedditAccount& account() const { return account_; }
    // The feed the window shows now.
    const RedditFeed& feed() const { return feed_; }

    MainWindowViewModelType& viewModel() { return *viewModel_; }
    PostListViewModelType& postListViewModel() { return *postListViewModel_; }
    PostDetailOrEmptyViewModelType& detailViewModel() { return *detailViewModel_; }
    MainSplitViewController* mainSplitViewController() const { return splitView_; }
    MainWindowToolbar* toolbar() const { return toolbar_; }
    QLabel* rateLimitLabel() const { return rateLimitLabel_; }
    // The suggestion window while it is open.
    SearchHintWindowController* searchHintWindowController() const;
    const SearchResult& currentSearchResults() const { return currentSearchResults_; }

    QAction* searchAction() const { return searchAction_; }
    QAction* toggleSidebarAction() const { return toggleSidebarAction_; }
    QAction* showToolbarAction() const { return showToolbarAction_; }
    QAction* customizeToolbarAction() const { return customizeToolbarAction_; }
    // The open customisation dialog, if any.
    ToolbarCustomizationDialog* toolbarCustomizationDialog() const;

    // The toolbar's commands.
    void performOpenInBrowser();
    void performUpvote();
    void performDownvote();
    void performPostListPreviousPost();
    void performPostListNextPost();

private:
    // What the window's title says: the feed or subreddit it shows.
    static QString windowTitleFor(const RedditFeed& feed);
    QMainWindow* makeWindow(ApplicationCommands& commands);
    void makeActions();
    void bindModels();
    void bindToolbar();
    void wireSearchField();
    // The post list and the detail pane open post windows and media previews through here.
    void wireColumns();
    void openPostWindow(const RedditPost& post);
    void showMediaPreview(const RedditPost& post, std::optional<QRect> from);
    void setCurrentSearchResults(SearchResult results);
    void showSearchHints();
    void didClickOnSearchResult(const SearchResult::Item& item);
    void focusSearchField();
    void customizeToolbar();
    void showRateLimit(const Threadwork::RateLimitInfo& info);

    Dependencies dependencies_;
    RedditAccount account_;
    RedditFeed feed_;
    BrowserOpener openBrowser_;
    WindowRegistry& windows_;
    ApplicationCommands& commands_;
    std::shared_ptr<const VoteButtonImages> voteButtonImages_;
    std::unique_ptr<MainWindowViewModel> viewModel_;
    std::unique_ptr<PostListViewModel> postListViewModel_;
    std::unique_ptr<PostDetailOrEmptyViewModel> detailViewModel_;
    QMainWindow* mainWindow_ = nullptr;
    MainSplitViewController* splitView_ = nullptr;
    MainWindowToolbar* toolbar_ = nullptr;
    QLabel* rateLimitLabel_ = nullptr;
    QAction* searchAction_ = nullptr;
    QAction* toggleSidebarAction_ = nullptr;
    QAction* showToolbarAction_ = nullptr;
    QAction* customizeToolbarAction_ = nullptr;
    QPointer<ToolbarCustomizationDialog> customization_;
    QPointer<SearchHintWindowController> searchHintWindowController_;
    SearchResult currentSearchResults_;
    // Receives every binding of the models to the views; goes before the models do.
    std::unique_ptr<QObject> bindings_;
};

}  // namespace Tavrin
