/*
 * Routes the four inputs through subjects into the outputs. displayPost and didFinishLoadingPost
 * both set the shown post, displayEmpty clears it and sets the view state to empty, and
 * startLoadingPost only feeds loadPostById.
 */
#include "Tavrin/presentation/PostDetailOrEmptyViewModel.h"

namespace Tavrin {

PostDetailOrEmptyViewModel::PostDetailOrEmptyViewModel() {
    // The subjects only hold values and are released with the model, so the subscriptions may
    // refer to it.
    auto show = [this](const std::optional<RedditPost>& post) {
        // Each subject reports its initial none on subscription; this guard keeps that report from
        // clearing the shown post.
        if (post) currentlyDisplayedPost_.send(post);
    };
    disposables_.insert(displayPostSubject_.stream().subscribe(show));
    disposables_.insert(didFinishLoadingPostSubject_.stream().subscribe(show));
    // This subject starts holding a Signal, so subscribing runs this branch once during
    // construction; it sends empty and none, the values both subjects already hold.
    disposables_.insert(displayEmptySubject_.stream().subscribe([this](Signal) {
        viewStateSubject_.send(PostDetailOrEmpty::ViewState::empty);
        currentlyDisplayedPost_.send(std::nullopt);
    }));
}

void PostDetailOrEmptyViewModel::startLoadingPost(const std::string& postId) {
    startLoadingPostSubject_.send(postId);
}

void PostDetailOrEmptyViewModel::didFinishLoadingPost(const RedditPost& post) {
    didFinishLoadingPostSubject_.send(post);
}

void PostDetailOrEmptyViewModel::displayPost(const RedditPost& post) {
    displayPostSubject_.send(post);
}

void PostDetailOrEmptyViewModel::displayEmpty() {
    displayEmptySubject_.send(Signal{});
}

Basalt::Stream<std::optional<RedditPost>> PostDetailOrEmptyViewModel::currentPost() const {
    return currentlyDisplayedPost_.stream();
}

Basalt::Stream<std::string> PostDetailOrEmptyViewModel::loadPostById() const {
    // compactMap drops the initial none, so only real identifiers are sent, the latest at once on
    // subscription.
    return startLoadingPostSubject_.stream().compactMap(
        [](const std::optional<std::string>& id) { return id; });
}

Basalt::Stream<RedditPost> PostDetailOrEmptyViewModel::postLoaded() const {
    // Subscribers get the shown post now and after each change, skipping every none.
    return currentlyDisplayedPost_.stream().compactMap(
        [](const std::optional<RedditPost>& post) { return post; });
}

Basalt::Stream<PostDetailOrEmpty::ViewState> PostDetailOrEmptyViewModel::viewState() const {
    return viewStateSubject_.stream();
}

}  // namespace Tavrin
