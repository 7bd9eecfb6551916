/*
 * Builds the window for one post: a QMainWindow with the post view as its central widget, a
 * toolbar and the app menu, and then hands that window to the WindowController base. The toolbar
 * is laid out from a list of item identifiers that ToolbarConfiguration validates. It is rebuilt
 * whenever the list changes through its context menu, which also saves the list to QSettings.
 * Toolbar actions forward to the post view, and the vote buttons' icons follow the view model's
 * image streams. Clicking the header picture opens a media preview window.
 */
#include "Tavrin/ui/detail/PostDetailWindowController.h"

#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QStyle>
#include <QToolBar>

#include "Basalt/stream/Bind.h"
#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/presentation/VoteButtonImages.h"
#include "Tavrin/ui/main/MainWindowToolbar.h"
#include "Tavrin/ui/media/MediaPreviewWindowController.h"
#include "Tavrin/ui/support/AppMenu.h"
#include "Tavrin/ui/support/TintedIcon.h"

namespace Tavrin {

namespace {

// The main window's pictures, so both windows look alike in either palette.
QIcon named(const char* name) {
    return MainWindowToolbar::namedIcon(NamedImages::fromResources(), name);
}

QWidget* flexibleSpaceWidget(QWidget* parent) {
    // The expanding width pushes the items after it toward the far end of the toolbar.
    auto* spacer = new QWidget(parent);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return spacer;
}

QWidget* fixedSpaceWidget(QWidget* parent) {
    auto* spacer = new QWidget(parent);
    // A fixed 16-pixel gap between toolbar items.
    spacer->setFixedWidth(16);
    return spacer;
}

}  // namespace

std::shared_ptr<PostDetailWindowController> PostDetailWindowController::create(
    WindowRegistry& registry, ApplicationCommands& commands, RedditPost post,
    Dependencies dependencies, std::shared_ptr<const VoteButtonImages> voteButtonImages) {
    return make<PostDetailWindowController>(registry, commands, std::move(post),
                                            std::move(dependencies), std::move(voteButtonImages));
}

PostDetailWindowController::PostDetailWindowController(
    WindowRegistry& registry, ApplicationCommands& commands, RedditPost post,
    Dependencies dependencies, std::shared_ptr<const VoteButtonImages> voteButtonImages)
    : WindowController("PostDetailWindowController", registry),
      windows_(registry),
      dependencies(std::move(dependencies)) {
    // With no images passed in, the ones from resources are used.
    if (!voteButtonImages) voteButtonImages = VoteButtonImages::fromResources();
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QString::fromStdString(post.title()));
    window->resize(800, 600);
    // The view model gets a copy of the post before the next statement moves the post into the
    // view controller; the two statements cannot swap places.
    viewModel_ = std::make_unique<PostDetailWindowViewModel>(
        post, this->dependencies.get<HasAppearanceService>().appearanceService()->general(),
        std::move(voteButtonImages));
    postDetailViewController_ =
        new PostDetailViewController(std::move(post), this->dependencies, window.get());
    window->setCentralWidget(postDetailViewController_);
    postDetailViewController_->setImageClicked(
        [self = QPointer<PostDetailWindowController>(this)](const RedditPost& clicked,
                                                            std::optional<QRect> from) {
            if (self) self->showMediaPreview(clicked, from);
        });

    toolbar_ = new QToolBar(tr("Toolbar"), window.get());
    toolbar_->setObjectName(QStringLiteral("PostDetailToolbar"));
    toolbar_->setMovable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(toolbar_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showToolbarMenu(at); });
    window->addToolBar(toolbar_);
    // The actions must exist before the toolbar is built, because buildToolbar looks each item up
    // in actions_ and skips any it cannot find.
    makeActions();
    buildToolbar(toolbarConfiguration_.load(QSettings()));

    installAppMenu(*window, commands);
    // From here on the base holds the window; only raw pointers into it remain in this object.
    setWindow(std::move(window), QStringLiteral("Post Detail Window"));
}

PostDetailWindowController::~PostDetailWindowController() = default;

void PostDetailWindowController::makeActions() {
    // Each action is owned by the toolbar and registered under its identifier; making the same
    // identifier twice would replace the map entry.
    auto make = [&](const QString& identifier, const QString& label, const QString& toolTip,
                    QIcon icon) {
        auto* action = new QAction(icon, label, toolbar_);
        action->setToolTip(toolTip);
        actions_[identifier] = action;
        return action;
    };
    auto* open = make(QStringLiteral("open-in-browser"), tr("Open in Browser"),
                      tr("Open current post in a web browser"), named("open-in-browser"));
    connect(open, &QAction::triggered, this, [this] { performOpenInBrowser(); });
    // Share and Save have nothing to do yet: they stay disabled.
    make(QStringLiteral("share"), tr("Share"), tr("Share"), named("share"))->setEnabled(false);
    make(QStringLiteral("save"), tr("Save"), tr("Save current post for later"), named("bookmark"))
        ->setEnabled(false);
    // The vote actions start with no icon; the bindings below give them one from the view model's
    // images.
    auto* up = make(QStringLiteral("vote-up"), tr("Upvote"), tr("Vote on the current post up"), {});
    auto* down =
        make(QStringLiteral("vote-down"), tr("Downvote"), tr("Vote on the current post down"), {});
    connect(up, &QAction::triggered, this, [this] { performUpvote(); });
    connect(down, &QAction::triggered, this, [this] { performDownvote(); });
    const auto votes = VoteButtonImages::fromResources();
    // Each binding is tied to the toolbar's lifetime, and every image combines the view model's
    // current picture with the plain arrow from resources.
    Basalt::bind(viewModel_->upvoteToolbarButtonImage(), toolbar_,
                 [up, votes](const QImage& image) {
                     up->setIcon(MainWindowToolbar::voteIcon(image, votes->plainUp()));
                 });
    Basalt::bind(viewModel_->downvoteToolbarButtonImage(), toolbar_,
                 [down, votes](const QImage& image) {
                     down->setIcon(MainWindowToolbar::voteIcon(image, votes->plainDown()));
                 });
}

QAction* PostDetailWindowController::action(const QString& identifier) const {
    auto found = actions_.find(identifier);
    // Unknown identifiers give null.
    return found == actions_.end() ? nullptr : found->second;
}

void PostDetailWindowController::buildToolbar(const QStringList& items) {
    // Only the validated list is kept and laid out; a "voting-group" item adds both vote actions,
    // and any identifier without an action adds nothing.
    toolbarItems_ = toolbarConfiguration_.validated(items);
    toolbar_->clear();
    for (const QString& item : toolbarItems_) {
        if (item == MainToolbarItem::flexibleSpace) {
            toolbar_->addWidget(flexibleSpaceWidget(toolbar_));
        } else if (item == MainToolbarItem::space) {
            toolbar_->addWidget(fixedSpaceWidget(toolbar_));
        } else if (item == MainToolbarItem::separator) {
            toolbar_->addSeparator();
        } else if (item == QStringLiteral("voting-group")) {
            toolbar_->addAction(action(QStringLiteral("vote-up")));
            toolbar_->addAction(action(QStringLiteral("vote-down")));
        } else if (QAction* known = action(item)) {
            toolbar_->addAction(known);
        }
        // The sidebar toggle has no sidebar to toggle in a post window.
    }
}

void PostDetailWindowController::setToolbarItems(const QStringList& items) {
    buildToolbar(items);
    QSettings settings;
    // The validated list is saved, not the raw one that was passed in.
    toolbarConfiguration_.save(settings, toolbarItems_);
}

void PostDetailWindowController::showToolbarMenu(const QPoint& at) {
    QMenu menu;
    // The sidebar toggle is left out; repeatable items such as spaces get an "Add" entry that
    // appends one more copy, while every other item gets a checkable entry showing whether it is
    // present.
    for (const QString& item : toolbarConfiguration_.allowedItems()) {
        if (item == QStringLiteral("toggle-sidebar")) continue;
        if (ToolbarConfiguration::isRepeatable(item)) {
            menu.addAction(tr("Add %1").arg(ToolbarConfiguration::label(item)), this,
                           [this, item] { setToolbarItems(toolbarItems_ + QStringList{item}); });
            continue;
        }
        QAction* toggle = menu.addAction(ToolbarConfiguration::label(item));
        toggle->setCheckable(true);
        toggle->setChecked(toolbarItems_.contains(item));
        connect(toggle, &QAction::toggled, this, [this, item](bool shown) {
            QStringList items = toolbarItems_;
            if (shown)
                items.append(item);
            else
                items.removeAll(item);
            setToolbarItems(items);
        });
    }
    menu.addSeparator();
    menu.addAction(tr("Restore Default Items"), this,
                   [this] { setToolbarItems(toolbarConfiguration_.defaultItems()); });
    // exec blocks until the menu closes, so the stack-allocated menu outlives all of its actions.
    menu.exec(toolbar_->mapToGlobal(at));
}

void PostDetailWindowController::showMediaPreview(const RedditPost& post,
                                                  std::optional<QRect> from) {
    // Each click opens a new preview window that receives only the image service.
    WindowController::make<MediaPreviewWindowController>(windows_, post, from, true,
                                                         dependencies.narrowed<HasImageService>())
        ->showWindow();
}

void PostDetailWindowController::performOpenInBrowser() {
    if (postDetailViewController_) postDetailViewController_->openInBrowser();
}

void PostDetailWindowController::performUpvote() {
    if (postDetailViewController_)
        postDetailViewController_->voteOnPost(Threadwork::VoteAction::upvote);
}

void PostDetailWindowController::performDownvote() {
    if (postDetailViewController_)
        postDetailViewController_->voteOnPost(Threadwork::VoteAction::downvote);
}

}  // namespace Tavrin
