/*
 * Declares the detail pane model, which takes its input and output interfaces as private bases and
 * hands itself out through inputs and outputs, so callers reach those methods only through the
 * interfaces. Each input and each output is backed by a CurrentValueSubject member. The
 * constructor's subscriptions capture this and live in disposables_.
 */
#pragma once

#include "Basalt/stream/Cancellable.h"
#include "Tavrin/presentation/PostDetailOrEmptyViewModelType.h"

namespace Tavrin {

// The detail pane's content: a post, a post to load by identifier, or nothing (how it starts).
// Lives on the GUI thread.
class PostDetailOrEmptyViewModel final : public PostDetailOrEmptyViewModelType,
                                         private PostDetailOrEmptyViewModelInputs,
                                         private PostDetailOrEmptyViewModelOutputs {
public:
    PostDetailOrEmptyViewModel();

    // The conversion to a private base is allowed here, inside the class, and nowhere outside it.
    PostDetailOrEmptyViewModelInputs& inputs() override { return *this; }
    const PostDetailOrEmptyViewModelOutputs& outputs() const override { return *this; }

private:
    void startLoadingPost(const std::string& postId) override;
    void didFinishLoadingPost(const RedditPost& post) override;
    void displayPost(const RedditPost& post) override;
    void displayEmpty() override;

    Basalt::Stream<std::optional<RedditPost>> currentPost() const override;
    Basalt::Stream<std::string> loadPostById() const override;
    Basalt::Stream<RedditPost> postLoaded() const override;
    Basalt::Stream<PostDetailOrEmpty::ViewState> viewState() const override;

    // The value displayEmpty sends; it carries no data and all of its values compare equal.
    struct Signal {
        friend bool operator==(Signal, Signal) { return true; }
    };

    Basalt::CurrentValueSubject<std::optional<RedditPost>> currentlyDisplayedPost_{std::nullopt};
    Basalt::CurrentValueSubject<PostDetailOrEmpty::ViewState> viewStateSubject_{
        PostDetailOrEmpty::ViewState::empty};
    Basalt::CurrentValueSubject<std::optional<std::string>> startLoadingPostSubject_{std::nullopt};
    Basalt::CurrentValueSubject<std::optional<RedditPost>> didFinishLoadingPostSubject_{
        std::nullopt};
    Basalt::CurrentValueSubject<std::optional<RedditPost>> displayPostSubject_{std::nullopt};
    // Starting with a value means any subscriber receives one Signal at once.
    Basalt::CurrentValueSubject<Signal> displayEmptySubject_{Signal{}};
    // Declared last, so it is destroyed first, ending the subscriptions that use this before the
    // subjects they send to are destroyed.
    Basalt::DisposeBag disposables_;
};

}  // namespace Tavrin
