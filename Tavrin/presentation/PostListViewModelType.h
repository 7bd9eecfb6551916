#pragma once

#include <optional>
#include <string>

#include "Basalt/stream/Stream.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/sync/SortOrder.h"

namespace Tavrin {

// What the user asks of a post list. Call on the GUI thread.
class PostListViewModelInputs {
public:
    virtual ~PostListViewModelInputs() = default;
    virtual void changeSortOrder(const SortOrder& sortOrder) = 0;
    virtual void showFrontpage(FrontpageCategory category) = 0;
    virtual void showSubreddit(const std::string& name) = 0;
    virtual void reload() = 0;
    virtual void selectPost(const RedditPost& post, int index) = 0;
    virtual void deselectPost() = 0;
    virtual void numberOfPostsChanged(int count) = 0;
};

// The feed the list shows (a new record for every change of listing, already saved), its sort
// order, the selection and the row count. Each hands its current value to a new subscriber.
class PostListViewModelOutputs {
public:
    virtual ~PostListViewModelOutputs() = default;
    virtual Basalt::Stream<RedditFeed> feed() const = 0;
    virtual Basalt::Stream<std::optional<RedditPost>> selectedPost() const = 0;
    virtual Basalt::Stream<std::optional<int>> selectedPostIndex() const = 0;
    virtual Basalt::Stream<int> numberOfPosts() const = 0;
    virtual Basalt::Stream<SortOrder> sortOrder() const = 0;
};

class PostListViewModelType {
public:
    virtual ~PostListViewModelType() = default;
    virtual PostListViewModelInputs& inputs() = 0;
    virtual const PostListViewModelOutputs& outputs() const = 0;
};

}  // namespace Tavrin
