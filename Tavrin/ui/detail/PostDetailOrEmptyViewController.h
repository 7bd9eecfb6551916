#pragma once

#include <QPointer>
#include <QWidget>

#include <string>
#include <variant>

#include "Tavrin/presentation/PostDetailOrEmptyViewModelType.h"
#include "Tavrin/ui/detail/PostDetailPlaceholderViews.h"
#include "Tavrin/ui/detail/PostDetailViewController.h"

namespace Tavrin {

// The detail pane of a main window: the post view, a post being loaded by identifier, or
// "No posts selected", as the detail-or-empty model says. The post view is kept across posts.
class PostDetailOrEmptyViewController : public QWidget {
    Q_OBJECT

public:
    using Dependencies = PostDetailViewController::Dependencies;

    struct Empty {};
    using State = std::variant<RedditPost, std::string, Empty>;  // post, load(id), empty

    PostDetailOrEmptyViewController(PostDetailOrEmptyViewModelType& model,
                                    Dependencies dependencies, QWidget* parent = nullptr);

    // Null unless a post is shown.
    PostDetailViewController* postView() const { return contentViewController_; }
    PostDetailLoadingViewController* loadingView() const { return loadingViewController_; }
    PostDetailEmptyViewController* emptyView() const { return emptyViewController_; }
    const State& state() const { return state_; }

    // Handed to every post view made here.
    void setImageClicked(PostDetailViewController::ImageClicked imageClicked);

private:
    void showPost(const RedditPost& post);
    void load(const std::string& postId);
    void showEmpty();
    void embed(QWidget* child);
    void remove(QPointer<PostDetailViewController>& view);
    void remove(QPointer<PostDetailLoadingViewController>& view);
    void removeEmpty();

    PostDetailOrEmptyViewModelType& model_;
    Dependencies dependencies;
    State state_ = Empty{};
    QPointer<PostDetailViewController> contentViewController_;
    QPointer<PostDetailLoadingViewController> loadingViewController_;
    QPointer<PostDetailEmptyViewController> emptyViewController_;
    PostDetailViewController::ImageClicked imageClicked_;
};

}  // namespace Tavrin
