#pragma once

#include <functional>
#include <memory>

#include "Tavrin/presentation/PostListViewModelType.h"
#include "Tavrin/store/RedditStore.h"

namespace Tavrin {

// Which feed a post list shows and what is selected in it. A feed record is never changed once
// shown: every other listing, sort order or reload is a new record in the view context, saved
// before the list sees it. Lives on the GUI thread.
class PostListViewModel final : public PostListViewModelType,
                                private PostListViewModelInputs,
                                private PostListViewModelOutputs {
public:
    PostListViewModel(RedditFeed feed, std::shared_ptr<RedditStoreType> redditStore);

    PostListViewModelInputs& inputs() override { return *this; }
    const PostListViewModelOutputs& outputs() const override { return *this; }

private:
    void changeSortOrder(const SortOrder& sortOrder) override;
    void showFrontpage(FrontpageCategory category) override;
    void showSubreddit(const std::string& name) override;
    void reload() override;
    void selectPost(const RedditPost& post, int index) override;
    void deselectPost() override;
    void numberOfPostsChanged(int count) override;

    Basalt::Stream<RedditFeed> feed() const override { return feed_.stream(); }
    Basalt::Stream<std::optional<RedditPost>> selectedPost() const override {
        return selectedPost_.stream();
    }
    Basalt::Stream<std::optional<int>> selectedPostIndex() const override {
        return selectedPostIndex_.stream();
    }
    Basalt::Stream<int> numberOfPosts() const override { return numberOfPosts_.stream(); }
    Basalt::Stream<SortOrder> sortOrder() const override;

    // Makes the new feed in the view context, saves, and shows it.
    void showNewFeed(const std::function<RedditFeed(const std::shared_ptr<Graph::Context>&)>& make);

    std::shared_ptr<RedditStoreType> redditStore_;
    Basalt::CurrentValueSubject<RedditFeed> feed_;
    Basalt::CurrentValueSubject<std::optional<RedditPost>> selectedPost_{std::nullopt};
    Basalt::CurrentValueSubject<std::optional<int>> selectedPostIndex_{std::nullopt};
    Basalt::CurrentValueSubject<int> numberOfPosts_{0};
};

}  // namespace Tavrin
