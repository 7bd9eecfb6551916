#pragma once

#include <QAction>
#include <QPointer>
#include <memory>

#include "Basalt/stream/Cancellable.h"
#include "Tavrin/presentation/PostDetailWindowViewModel.h"
#include "Tavrin/ui/detail/PostDetailViewController.h"
#include "Tavrin/ui/support/ToolbarConfiguration.h"
#include "Tavrin/ui/support/WindowController.h"

class QMainWindow;
class QToolBar;

namespace Tavrin {

class ApplicationCommands;

// A post in a window of its own ("Display in new window"): the post view under a toolbar with
// open in browser, share, save and the vote buttons. A click on the header's picture opens the
// media preview, as in the main window.
class PostDetailWindowController : public WindowController {
    Q_OBJECT

public:
    using Dependencies = PostDetailViewController::Dependencies;

    static std::shared_ptr<PostDetailWindowController> create(
        WindowRegistry& registry, ApplicationCommands& commands, RedditPost post,
        Dependencies dependencies,
        std::shared_ptr<const VoteButtonImages> voteButtonImages = nullptr);
    PostDetailWindowController(WindowRegistry& registry, ApplicationCommands& commands,
                               RedditPost post, Dependencies dependencies,
                               std::shared_ptr<const VoteButtonImages> voteButtonImages);
    ~PostDetailWindowController() override;

    PostDetailViewController* postDetailViewController() const { return postDetailViewController_; }
    QToolBar* toolbar() const { return toolbar_; }
    // The toolbar's commands by item identifier ("open-in-browser", "vote-up"...).
    QAction* action(const QString& identifier) const;

    void performOpenInBrowser();
    void performUpvote();
    void performDownvote();

    // Shows these items, in order, and keeps them for the next post window.
    void setToolbarItems(const QStringList& items);

private:
    void makeActions();
    void buildToolbar(const QStringList& items);
    void showToolbarMenu(const QPoint& at);
    // The header's picture, large, as the main window shows it.
    void showMediaPreview(const RedditPost& post, std::optional<QRect> from);

    WindowRegistry& windows_;
    Dependencies dependencies;
    std::unique_ptr<PostDetailWindowViewModel> viewModel_;
    QPointer<PostDetailViewController> postDetailViewController_;
    QToolBar* toolbar_ = nullptr;
    ToolbarConfiguration toolbarConfiguration_ = ToolbarConfiguration::postDetailToolbar();
    QStringList toolbarItems_;
    std::map<QString, QAction*> actions_;
    Basalt::DisposeBag disposables;
};

}  // namespace Tavrin
