#pragma once

#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "Basalt/log/Logger.h"
#include "Basalt/stream/Cancellable.h"
#include "Tavrin/presentation/AppearanceServiceType.h"
#include "Tavrin/presentation/MarkdownCache.h"
#include "Tavrin/presentation/PostDetailViewModel.h"
#include "Tavrin/store/RedditStore.h"
#include "Tavrin/sync/ImageServiceType.h"
#include "Tavrin/sync/RedditServiceType.h"
#include "Tavrin/ui/support/Dependencies.h"
#include "Tavrin/ui/support/LinkOpener.h"

namespace Tavrin {

class PostDetailHeaderView;
class PostDetailListModel;
class PostDetailListView;
class PostDetailRowDelegate;

// One post with its comment tree, as one list: the header, the loading row and a row per
// element of the flattened tree. Reused across posts (setPost); fetches the comments when the
// store has none and expands "more" rows on request.
class PostDetailViewController : public QWidget {
    Q_OBJECT

public:
    using Dependencies = Tavrin::Dependencies<HasAppearanceService, HasImageService,
                                              HasRedditService, HasRedditStore>;
    // Opens the media preview window for the post, from the picture's frame on screen.
    using ImageClicked =
        std::function<void(const RedditPost& post, std::optional<QRect> fromFrame)>;

    PostDetailViewController(RedditPost post, Dependencies dependencies, QWidget* parent = nullptr);
    ~PostDetailViewController() override;

    void setPost(RedditPost post);
    const RedditPost& post() const { return viewModel_->post(); }
    const PostDetailViewModel& viewModel() const { return *viewModel_; }

    void voteOnPost(Threadwork::VoteAction pressed);
    QUrl webUrl() const { return viewModel_->webUrl(); }
    // The post's page on the web site, in the browser.
    void openInBrowser() { links_.open(webUrl(), this); }
    // The header picture's rectangle on screen; none while it is not shown in a window.
    std::optional<QRect> mediaImageFrameOnScreen() const;
    void setImageClicked(ImageClicked imageClicked) { imageClicked_ = std::move(imageClicked); }

    // Fetches the replies a "more" row stands for; nothing while it is already loading.
    void expand(int row);
    bool isLoadingRowVisible() const { return isLoadingRowVisible_; }

    PostDetailListModel& model() const { return *model_; }
    PostDetailListView* listView() const { return listView_; }
    PostDetailRowDelegate& delegate() const { return *delegate_; }
    PostDetailHeaderView* header() const;

private:
    void rebuild();
    // Before the rows of a thread go.
    void letGoOfTheThread();
    void installHeader();
    void loadComments();
    void showNoComments();
    void showCommentsFailure(const Threadwork::RedditError& error);
    void setLoadingRowVisible(bool visible, bool force = false);
    void linkPreviewClicked(std::optional<QUrl> address);
    void followModelChanges();

    Dependencies dependencies;
    std::shared_ptr<Graph::Context> viewContext_;
    MarkdownCache markdown_;
    LinkOpener links_;
    std::unique_ptr<PostDetailViewModel> viewModel_;
    std::unique_ptr<PostDetailListModel> model_;
    std::unique_ptr<PostDetailRowDelegate> delegate_;
    PostDetailListView* listView_ = nullptr;
    QPointer<PostDetailHeaderView> header_;
    bool isLoadingRowVisible_ = false;
    ImageClicked imageClicked_;
    Basalt::Logger log_;
    Basalt::DisposeBag disposables;
    Basalt::DisposeBag appearanceBindings_;
};

}  // namespace Tavrin
