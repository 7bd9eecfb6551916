/*
 * Builds and runs one main window: a QMainWindow with the toolbar, the three-column split view and
 * a status-bar label for the request allowance. The constructor first creates the three view
 * models, then the window that is handed references to them, and only then the bindings and
 * connections, since those reach into widgets makeWindow made. Toolbar commands go through the
 * split view's column function bundles. Typed search text goes to the window's view model, and its
 * results go to a suggestion window created on demand. The destructor removes the suggestion
 * window, the dialog, the bindings and the split view before the member destructors free the
 * models.
 */
#include "Tavrin/ui/main/MainWindowController.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSettings>
#include <QStatusBar>

#include "Basalt/stream/Bind.h"
#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/presentation/VoteButtonImages.h"
#include "Tavrin/ui/detail/PostDetailOrEmptyViewController.h"
#include "Tavrin/ui/detail/PostDetailViewController.h"
#include "Tavrin/ui/detail/PostDetailWindowController.h"
#include "Tavrin/ui/main/MainSplitViewController.h"
#include "Tavrin/ui/main/MainWindowToolbar.h"
#include "Tavrin/ui/main/RateLimitStatus.h"
#include "Tavrin/ui/main/ToolbarCustomizationDialog.h"
#include "Tavrin/ui/media/MediaPreviewWindowController.h"
#include "Tavrin/ui/postlist/PostListViewController.h"
#include "Tavrin/ui/search/SearchHintViewController.h"
#include "Tavrin/ui/search/SearchHintWindowController.h"
#include "Tavrin/ui/support/AppMenu.h"
#include "Tavrin/ui/support/DemoBuild.h"
#include "Tavrin/ui/support/TintedIcon.h"

namespace Tavrin {

namespace {

// Reopens the suggestions when the user clicks into a field that holds text, or reaches it
// from the keyboard.
class SearchFieldWatcher : public QObject {
    Q_OBJECT

public:
    // Parented to the field, so it is deleted with it.
    SearchFieldWatcher(QLineEdit* field, std::function<void()> didActivate)
        : QObject(field), field_(field), didActivate_(std::move(didActivate)) {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the field's own events count; events for anything else pass straight through.
        if (watched != field_) return false;
        const bool pressed = event->type() == QEvent::MouseButtonPress;
        bool focused = false;
        if (event->type() == QEvent::FocusIn) {
            // Not when the window merely comes back to the front.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // A click is handled by the press check, so leaving out mouse focus keeps one click
            // from firing twice; a keyboard shortcut (ShortcutFocusReason) or Tab still counts.
            focused = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                      reason != Qt::MouseFocusReason;
        }
        // An empty field has nothing to suggest for.
        if ((pressed || focused) && !field_->text().isEmpty()) didActivate_();
        // Always false, so the field still handles every event itself.
        return false;
    }

private:
    QLineEdit* field_;
    std::function<void()> didActivate_;
};

}  // namespace

// Same arguments as the constructor, built through WindowController's make and returned as a
// shared_ptr.
std::shared_ptr<MainWindowController> MainWindowController::create(
    WindowRegistry& registry, ApplicationCommands& commands, RedditAccount account, RedditFeed feed,
    Dependencies dependencies, BrowserOpener openBrowser) {
    return make<MainWindowController>(registry, commands, std::move(account), std::move(feed),
                                      std::move(dependencies), std::move(openBrowser));
}

MainWindowController::MainWindowController(WindowRegistry& registry, ApplicationCommands& commands,
                                           RedditAccount account, RedditFeed feed,
                                           Dependencies dependencies, BrowserOpener openBrowser)
    : WindowController("MainWindowController", registry),
      dependencies_(std::move(dependencies)),
      account_(std::move(account)),
      feed_(std::move(feed)),
      openBrowser_(std::move(openBrowser)),
      windows_(registry),
      commands_(commands),
      bindings_(std::make_unique<QObject>()) {
    auto appearance = dependencies_.get<HasAppearanceService>().appearanceService();
    // Loaded before the view model because the view model is given these images.
    voteButtonImages_ = VoteButtonImages::fromResources();
    viewModel_ = std::make_unique<MainWindowViewModel>(
        feed_, appearance->general(), dependencies_.get<HasSearchService>().searchService(),
        voteButtonImages_);
    postListViewModel_ = std::make_unique<PostListViewModel>(
        feed_, dependencies_.get<HasRedditStore>().redditStore());
    detailViewModel_ = std::make_unique<PostDetailOrEmptyViewModel>();

    // Needs the three view models already made, since the split view keeps references to them.
    QMainWindow* window = makeWindow(commands);
    setWindow(std::unique_ptr<QWidget>(window), QStringLiteral("Main Window"));
    // These four run after makeWindow because they use toolbar_, splitView_ and mainWindow_.
    bindModels();
    bindToolbar();
    wireSearchField();
    wireColumns();
}

MainWindowController::~MainWindowController() {
    // Closed suggestion windows go with this object; an open one goes first.
    delete searchHintWindowController_.data();
    delete customization_.data();
    // The views go before the models they were given.
    bindings_.reset();
    // The split view holds references to the view models, which the member destructors free after
    // this body, so it is taken out of the window first.
    delete splitView_;
}

QString MainWindowController::windowTitleFor(const RedditFeed& feed) {
    QString shown;
    if (const auto name = feed.subreddit()) {
        shown = QStringLiteral("r/") + QString::fromStdString(*name);
    } else {
        // Example: a subreddit "cpp" gives "r/cpp"; no category reads as "home"; "popular" and
        // "all" get their own titles, and any other raw value shows as Home.
        const std::string category = feed.frontpageCategoryRawValue().value_or("home");
        shown = category == "popular" ? tr("Popular") : category == "all" ? tr("All") : tr("Home");
    }
    return isDemoBuild ? tr("%1 (Demo)").arg(shown) : shown;
}

QMainWindow* MainWindowController::makeWindow(ApplicationCommands& commands) {
    auto* window = new QMainWindow;
    // Set before makeActions, which parents every action to this window.
    mainWindow_ = window;
    window->setObjectName(QStringLiteral("mainWindow"));
    window->setWindowTitle(isDemoBuild ? tr("Feed (Demo)") : tr("Feed"));
    window->resize(1024, 600);
    makeActions();

    toolbar_ = new MainWindowToolbar(NamedImages::fromResources(), toggleSidebarAction_, window);
    // The toolbar constructor already showed the default items; a saved list replaces them here.
    toolbar_->setItems(toolbar_->configuration().load(QSettings()));
    window->addToolBar(toolbar_);
    window->setUnifiedTitleAndToolBarOnMac(true);

    splitView_ = new MainSplitViewController(
        account_,
        dependencies_
            .narrowed<HasAppearanceService, HasImageService, HasRedditService, HasRedditStore>(),
        *postListViewModel_, *detailViewModel_, window);
    window->setCentralWidget(splitView_);

    rateLimitLabel_ = new QLabel(window);
    rateLimitLabel_->setObjectName(QStringLiteral("rateLimit"));
    // Clear of the window's edge, as the platform's status lines keep their text.
    rateLimitLabel_->setContentsMargins(0, 0, 8, 0);
    window->statusBar()->addPermanentWidget(rateLimitLabel_);
    window->statusBar()->setSizeGripEnabled(false);

    // Added to the window so the "/" shortcut works anywhere in it, not only from the menu.
    window->addAction(searchAction_);
    WindowMenuItems items;
    items.showToolbar = showToolbarAction_;
    items.customizeToolbar = customizeToolbarAction_;
    items.toggleSidebar = toggleSidebarAction_;
    items.menus.push_back({tr("&Go"), {searchAction_}});
    // The Post menu reuses the post list's own actions, so menu and list share shortcuts and
    // enabled state.
    const PostListActions& post = splitView_->postListColumn().view->actions();
    auto entry = [window](QAction* action) { return menuEntryFor(action, window); };
    items.menus.push_back({tr("&Post"),
                           {entry(post.nextPost), entry(post.previousPost), entry(post.openPost),
                            entry(post.previewMedia), nullptr, entry(post.upvote),
                            entry(post.downvote), nullptr, entry(post.reload)}});
    installAppMenu(*window, commands, items);
    return window;
}

void MainWindowController::makeActions() {
    QWidget* window = mainWindow_;
    toggleSidebarAction_ =
        new QAction(tintedIcon(NamedImages::fromResources(), QStringLiteral("toggle-sidebar"),
                               QPalette::ButtonText, MainWindowToolbar::toolbarImageSide),
                    tr("Toggle Sidebar"), window);
    toggleSidebarAction_->setObjectName(QStringLiteral("toggle-sidebar"));
    // The same action sits in the toolbar and the window menu, so this shortcut works from either.
    toggleSidebarAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    connect(toggleSidebarAction_, &QAction::triggered, this,
            [this] { splitView_->toggleSidebar(); });

    showToolbarAction_ = new QAction(tr("Show Toolbar"), window);
    showToolbarAction_->setCheckable(true);
    // Checked from the start because the toolbar is visible when the window opens.
    showToolbarAction_->setChecked(true);
    showToolbarAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+T")));
    connect(showToolbarAction_, &QAction::toggled, this,
            [this](bool shown) { toolbar_->setVisible(shown); });

    customizeToolbarAction_ = new QAction(tr("Customize Toolbar…"), window);
    connect(customizeToolbarAction_, &QAction::triggered, this, [this] { customizeToolbar(); });

    // A text field takes "/" as text first (it claims printable keys before shortcuts), so this
    // only fires from elsewhere in the window.
    searchAction_ = new QAction(tr("Search"), window);
    searchAction_->setObjectName(QStringLiteral("focusSearch"));
    searchAction_->setShortcut(QKeySequence(QStringLiteral("/")));
    // Limited to this window, so "/" in a post window or dialog does not reach this field.
    searchAction_->setShortcutContext(Qt::WindowShortcut);
    connect(searchAction_, &QAction::triggered, this, [this] { focusSearchField(); });
}

void MainWindowController::wireColumns() {
    PostListViewController* list = splitView_->postListColumn().view;
    PostDetailOrEmptyViewController* detail = splitView_->detailColumn().view;
    list->setOpenPostInNewWindow([this](const RedditPost& post) { openPostWindow(post); });
    list->setShowMediaPreview([this, detail](const RedditPost& post, std::optional<QRect> from) {
        // The picture in the detail pane is where the preview grows from, when it shows one.
        if (PostDetailViewController* shown = detail->postView()) {
            // The list's rectangle is kept unless the detail pane shows a post with an image on
            // screen.
            if (auto frame = shown->mediaImageFrameOnScreen()) from = frame;
        }
        showMediaPreview(post, from);
    });
    detail->setImageClicked([this](const RedditPost& post, std::optional<QRect> from) {
        showMediaPreview(post, from);
    });
}

void MainWindowController::openPostWindow(const RedditPost& post) {
    PostDetailWindowController::create(
        windows_, commands_, post,
        dependencies_
            .narrowed<HasAppearanceService, HasImageService, HasRedditService, HasRedditStore>(),
        voteButtonImages_)
        ->showWindow();
}

void MainWindowController::showMediaPreview(const RedditPost& post, std::optional<QRect> from) {
    WindowController::make<MediaPreviewWindowController>(windows_, post, from, true,
                                                         dependencies_.narrowed<HasImageService>())
        ->showWindow();
}

void MainWindowController::bindModels() {
    QObject* receiver = bindings_.get();
    auto& window = viewModel_->inputs();
    const auto& list = postListViewModel_->outputs();
    // The window's view model gets the shown post, the selection and the post count; bindToolbar
    // reads the enabled states it derives from them.
    Basalt::bind(
        detailViewModel_->outputs().currentPost(), receiver,
        [&window](const std::optional<RedditPost>& post) { window.displayedPostChanged(post); });
    Basalt::bind(list.selectedPostIndex(), receiver,
                 [&window](std::optional<int> index) { window.selectedPostIndexChanged(index); });
    Basalt::bind(list.numberOfPosts(), receiver,
                 [&window](int count) { window.numberOfPostsChanged(count); });
    Basalt::bind(list.feed(), receiver, [this](const RedditFeed& feed) {
        // Kept so feed() reports the feed the list shows now, also after the sidebar or a search
        // result changes it.
        feed_ = feed;
        mainWindow_->setWindowTitle(windowTitleFor(feed));
    });
    Basalt::bind(dependencies_.get<Threadwork::HasRedditApiService>().redditApi()->rateLimitInfo(),
                 receiver, [this](const Threadwork::RateLimitInfo& info) { showRateLimit(info); });
}

void MainWindowController::bindToolbar() {
    QObject* receiver = bindings_.get();
    const auto& outputs = viewModel_->outputs();
    auto enable = [receiver](const Basalt::Stream<bool>& stream,
                             std::initializer_list<QAction*> actions) {
        // Copied out, because the initializer_list's array does not outlive this call but the
        // binding does.
        std::vector<QAction*> targets(actions);
        Basalt::bind(stream, receiver, [targets](bool enabled) {
            for (QAction* action : targets) action->setEnabled(enabled);
        });
    };
    enable(outputs.isVotingButtonsEnabled(),
           {toolbar_->voteUpButton(), toolbar_->voteDownButton()});
    enable(outputs.isOpenInBrowserEnabled(), {toolbar_->openInBrowserButton()});
    enable(outputs.isPostListNavigationButtonPreviousEnabled(),
           {toolbar_->postListNavigateToPreviousPostButton()});
    enable(outputs.isPostListNavigationButtonNextEnabled(),
           {toolbar_->postListNavigateToNextPostButton()});
    // A vote's picture keeps its colour; the plain one takes the toolbar's.
    Basalt::bind(outputs.upvoteToolbarButtonImage(), receiver, [this](const QImage& image) {
        // When the stream's image equals the plain one, voteIcon tints it like the other toolbar
        // icons; a vote's image keeps its own colours.
        toolbar_->voteUpButton()->setIcon(
            MainWindowToolbar::voteIcon(image, voteButtonImages_->plainUp()));
    });
    Basalt::bind(outputs.downvoteToolbarButtonImage(), receiver, [this](const QImage& image) {
        toolbar_->voteDownButton()->setIcon(
            MainWindowToolbar::voteIcon(image, voteButtonImages_->plainDown()));
    });
    // Results are stored even while no suggestion window is open; see setCurrentSearchResults.
    Basalt::bind(outputs.searchResults(), receiver,
                 [this](const SearchResult& results) { setCurrentSearchResults(results); });

    connect(toolbar_->openInBrowserButton(), &QAction::triggered, this,
            [this] { performOpenInBrowser(); });
    connect(toolbar_->voteUpButton(), &QAction::triggered, this, [this] { performUpvote(); });
    connect(toolbar_->voteDownButton(), &QAction::triggered, this, [this] { performDownvote(); });
    connect(toolbar_->postListNavigateToPreviousPostButton(), &QAction::triggered, this,
            [this] { performPostListPreviousPost(); });
    connect(toolbar_->postListNavigateToNextPostButton(), &QAction::triggered, this,
            [this] { performPostListNextPost(); });
}

void MainWindowController::wireSearchField() {
    QLineEdit* field = toolbar_->searchField();
    // textEdited fires only for the user's typing, not for setText, so programmatic changes start
    // no search.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The suggestion window exists before the new text reaches the view model, so results it
        // may emit at once land in an open window.
        showSearchHints();
        viewModel_->inputs().searchTextChanged(text);
    });
    // Owned by the field through its parent, so nothing here deletes it.
    new SearchFieldWatcher(field, [this] { showSearchHints(); });
}

void MainWindowController::performOpenInBrowser() {
    const auto& detail = splitView_->detailColumn();
    // An empty function means the detail column has not been built; a built one still gives
    // nullopt while no post is shown.
    if (!detail.webUrl) return;
    if (const auto url = detail.webUrl()) openBrowser_(*url);
}

void MainWindowController::performUpvote() {
    const auto& detail = splitView_->detailColumn();
    // Does nothing while the detail pane shows no post, since the column's function checks for a
    // post view.
    if (detail.voteOnPost) detail.voteOnPost(Threadwork::VoteAction::upvote);
}

void MainWindowController::performDownvote() {
    const auto& detail = splitView_->detailColumn();
    if (detail.voteOnPost) detail.voteOnPost(Threadwork::VoteAction::downvote);
}

void MainWindowController::performPostListPreviousPost() {
    const auto& list = splitView_->postListColumn();
    if (list.selectPreviousPost) list.selectPreviousPost();
}

void MainWindowController::performPostListNextPost() {
    const auto& list = splitView_->postListColumn();
    if (list.selectNextPost) list.selectNextPost();
}

SearchHintWindowController* MainWindowController::searchHintWindowController() const {
    auto* hints = searchHintWindowController_.data();
    // A window that is closed but not yet deleted counts as none, so the next showSearchHints
    // makes a new one.
    return hints && !hints->isClosed() ? hints : nullptr;
}

void MainWindowController::setCurrentSearchResults(SearchResult results) {
    // Kept so a suggestion window opened later starts with the latest results.
    currentSearchResults_ = std::move(results);
    if (auto* hints = searchHintWindowController())
        hints->viewController()->setSearchResults(currentSearchResults_);
}

void MainWindowController::showSearchHints() {
    auto* hints = searchHintWindowController();
    // Reuses an open window; a missing or closed one is replaced by a new one attached to the
    // search field.
    if (!hints) {
        hints = new SearchHintWindowController(toolbar_->searchField(), this);
        hints->viewController()->didClickOnSearchResult = [this](const SearchResult::Item& item) {
            didClickOnSearchResult(item);
        };
        hints->viewController()->setSearchResults(currentSearchResults_);
        searchHintWindowController_ = hints;
    }
    // The query is set on every call, both for a new window and for one already open.
    hints->viewController()->setQuery(toolbar_->searchField()->text());
    hints->showAttached();
}

void MainWindowController::didClickOnSearchResult(const SearchResult::Item& item) {
    if (const auto* post = std::get_if<SearchResult::Post>(&item)) {
        // A post opens in the detail pane by its id; the list's selection is not changed here.
        detailViewModel_->inputs().startLoadingPost(post->postId);
    } else {
        // The list shows the subreddit; the sidebar keeps its selection.
        postListViewModel_->inputs().showSubreddit(std::get<SearchResult::Subreddit>(item).name);
    }
    // Closed after either kind of choice.
    if (auto* hints = searchHintWindowController()) hints->close();
}

void MainWindowController::focusSearchField() {
    QLineEdit* field = toolbar_->searchField();
    // Does nothing when the search item has been taken off the toolbar or the toolbar is hidden.
    if (!field->isVisibleTo(mainWindow_)) return;
    // ShortcutFocusReason passes the watcher's filter, so a field that already holds text reopens
    // its suggestions.
    field->setFocus(Qt::ShortcutFocusReason);
    // Selected so the next keystroke replaces the old query.
    field->selectAll();
}

ToolbarCustomizationDialog* MainWindowController::toolbarCustomizationDialog() const {
    return customization_;
}

void MainWindowController::customizeToolbar() {
    // One dialog at a time: a second request brings the open one to the front.
    if (customization_) {
        customization_->raise();
        customization_->activateWindow();
        return;
    }
    customization_ =
        new ToolbarCustomizationDialog(toolbar_->configuration(), toolbar_->items(), mainWindow_);
    // Deleted when closed, and the QPointer then reads null, so the next request builds a fresh
    // dialog.
    customization_->setAttribute(Qt::WA_DeleteOnClose);
    connect(customization_, &QDialog::accepted, this, [this] {
        const QStringList items = customization_->items();
        toolbar_->setItems(items);
        QSettings settings;
        // toolbar_->items() is read after setItems, so what is saved is the validated list, not
        // the dialog's raw one.
        toolbar_->configuration().save(settings, toolbar_->items());
    });
    // open() shows it window-modal and returns at once; the accepted connection above applies the
    // result later.
    customization_->open();
}

void MainWindowController::showRateLimit(const Threadwork::RateLimitInfo& info) {
    const RateLimitStatus status = RateLimitStatus::of(info);
    rateLimitLabel_->setText(status.text);
    rateLimitLabel_->setProperty("warning", status.warning);
    // Taken fresh from the window each time, so the red goes away again once the warning ends.
    QPalette palette = mainWindow_->palette();
    if (status.warning) {
        palette.setColor(QPalette::WindowText,
                         NamedColors::fromResources().color(ColorRole::systemRed, palette));
    }
    rateLimitLabel_->setPalette(palette);
}

}  // namespace Tavrin

#include "MainWindowController.moc"
