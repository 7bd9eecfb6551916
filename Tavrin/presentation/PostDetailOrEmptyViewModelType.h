#pragma once

#include <optional>
#include <string>

#include "Basalt/stream/Stream.h"
#include "Tavrin/store/RedditRecords.h"

namespace Tavrin {

namespace PostDetailOrEmpty {
enum class ViewState { empty, loading, displayingPost };
}

// What the detail pane of a main window is asked to show. Call on the GUI thread.
class PostDetailOrEmptyViewModelInputs {
public:
    virtual ~PostDetailOrEmptyViewModelInputs() = default;
    // A post known by its bare identifier only (a pasted link), to be loaded.
    virtual void startLoadingPost(const std::string& postId) = 0;
    virtual void didFinishLoadingPost(const RedditPost& post) = 0;
    virtual void displayPost(const RedditPost& post) = 0;
    virtual void displayEmpty() = 0;
};

class PostDetailOrEmptyViewModelOutputs {
public:
    virtual ~PostDetailOrEmptyViewModelOutputs() = default;
    // The post the pane shows, none at first and after displayEmpty.
    virtual Basalt::Stream<std::optional<RedditPost>> currentPost() const = 0;
    // The identifiers of posts to load, from the latest on.
    virtual Basalt::Stream<std::string> loadPostById() const = 0;
    // The shown post whenever there is one.
    virtual Basalt::Stream<RedditPost> postLoaded() const = 0;
    virtual Basalt::Stream<PostDetailOrEmpty::ViewState> viewState() const = 0;
};

class PostDetailOrEmptyViewModelType {
public:
    virtual ~PostDetailOrEmptyViewModelType() = default;
    virtual PostDetailOrEmptyViewModelInputs& inputs() = 0;
    virtual const PostDetailOrEmptyViewModelOutputs& outputs() const = 0;
};

}  // namespace Tavrin
