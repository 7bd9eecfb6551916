/*
 * Switches the detail pane among three child widgets (a post view, a loading view for one
 * identifier, and the empty message), driven by three model outputs bound in the constructor. Each
 * switch records the new state_ first, then takes out the widgets of the other states and embeds
 * the one wanted, so after any call at most one of them sits in the layout. The post view is
 * reused: a later post is handed to it with setPost instead of building a new one. The loading
 * view hands a loaded post to the model's didFinishLoadingPost input rather than showing it
 * directly.
 */
#include "Tavrin/ui/detail/PostDetailOrEmptyViewController.h"

#include <QVBoxLayout>

#include "Basalt/stream/Bind.h"
#include "Tavrin/ui/detail/PostDetailPlaceholderViews.h"

namespace Tavrin {

PostDetailOrEmptyViewController::PostDetailOrEmptyViewController(
    PostDetailOrEmptyViewModelType& model, Dependencies dependencies, QWidget* parent)
    : QWidget(parent), model_(model), dependencies(std::move(dependencies)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto& outputs = model_.outputs();
    Basalt::bind(outputs.postLoaded(), this, [this](const RedditPost& post) { showPost(post); });
    Basalt::bind(outputs.loadPostById(), this, [this](const std::string& id) { load(id); });
    Basalt::bind(outputs.viewState(), this, [this](PostDetailOrEmpty::ViewState viewState) {
        // Other view states are ignored here; posts and loads arrive through their own outputs.
        if (viewState == PostDetailOrEmpty::ViewState::empty) showEmpty();
    });
    // state_ starts as Empty, so unless a binding has already put a view in place, the pane opens
    // on the empty message.
    if (std::holds_alternative<Empty>(state_) && !emptyViewController_) showEmpty();
}

void PostDetailOrEmptyViewController::setImageClicked(
    PostDetailViewController::ImageClicked imageClicked) {
    imageClicked_ = std::move(imageClicked);
    // The current post view gets the new handler at once; a post view built later gets it in
    // showPost.
    if (contentViewController_) contentViewController_->setImageClicked(imageClicked_);
}

void PostDetailOrEmptyViewController::showPost(const RedditPost& post) {
    state_ = post;
    remove(loadingViewController_);
    removeEmpty();
    // Only this branch keeps the existing post view; load and showEmpty take it out, so the next
    // post builds a new one.
    if (contentViewController_) {
        contentViewController_->setPost(post);
        return;
    }
    contentViewController_ = new PostDetailViewController(post, dependencies, this);
    contentViewController_->setImageClicked(imageClicked_);
    embed(contentViewController_);
}

void PostDetailOrEmptyViewController::load(const std::string& postId) {
    state_ = postId;
    remove(contentViewController_);
    remove(loadingViewController_);
    removeEmpty();
    loadingViewController_ = new PostDetailLoadingViewController(
        postId, dependencies.narrowed<HasRedditService>(), this);
    // The callback can run after the pane is destroyed; the guarded pointer is then null and the
    // post is dropped.
    QPointer<PostDetailOrEmptyViewController> self(this);
    loadingViewController_->didFinishLoading = [self](const RedditPost& post) {
        if (self) self->model_.inputs().didFinishLoadingPost(post);
    };
    embed(loadingViewController_);
}

void PostDetailOrEmptyViewController::showEmpty() {
    state_ = Empty{};
    remove(contentViewController_);
    remove(loadingViewController_);
    removeEmpty();
    emptyViewController_ = new PostDetailEmptyViewController(this);
    embed(emptyViewController_);
}

void PostDetailOrEmptyViewController::embed(QWidget* child) {
    layout()->addWidget(child);
    // A child added after the pane is already visible stays hidden until shown explicitly.
    child->show();
}

// A view may be the one calling back into the pane (the loading view's result): it is taken
// out at once and deleted when control returns to the event loop.
void PostDetailOrEmptyViewController::remove(QPointer<PostDetailViewController>& view) {
    if (!view) return;
    // Hidden at once so it no longer paints while it waits for deletion.
    view->hide();
    layout()->removeWidget(view);
    view->deleteLater();
    // Clearing the pointer now makes the getters return null even though the object lives until
    // the event loop deletes it.
    view = nullptr;
}

void PostDetailOrEmptyViewController::remove(QPointer<PostDetailLoadingViewController>& view) {
    if (!view) return;
    view->hide();
    layout()->removeWidget(view);
    view->deleteLater();
    view = nullptr;
}

void PostDetailOrEmptyViewController::removeEmpty() {
    if (!emptyViewController_) return;
    emptyViewController_->hide();
    layout()->removeWidget(emptyViewController_);
    emptyViewController_->deleteLater();
    emptyViewController_ = nullptr;
}

}  // namespace Tavrin
