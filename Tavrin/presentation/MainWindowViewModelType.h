#pragma once

#include <QImage>
#include <QString>

#include <optional>

#include "Basalt/stream/Stream.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/sync/SearchResult.h"

namespace Tavrin {

// What the main window tells its model: the post the detail pane shows, the list's selection
// and size, the search field's text. Call on the GUI thread.
class MainWindowViewModelInputs {
public:
    virtual ~MainWindowViewModelInputs() = default;
    virtual void displayedPostChanged(std::optional<RedditPost> post) = 0;
    virtual void selectedPostIndexChanged(std::optional<int> index) = 0;
    virtual void numberOfPostsChanged(int count) = 0;
    virtual void searchTextChanged(const QString& text) = 0;
};

// The toolbar's state. Each stream hands its current state to a new subscriber at once;
// subscribe on the GUI thread, where every value arrives.
class MainWindowViewModelOutputs {
public:
    virtual ~MainWindowViewModelOutputs() = default;
    virtual Basalt::Stream<bool> isVotingButtonsEnabled() const = 0;
    virtual Basalt::Stream<bool> isPostListNavigationButtonNextEnabled() const = 0;
    virtual Basalt::Stream<bool> isPostListNavigationButtonPreviousEnabled() const = 0;
    virtual Basalt::Stream<bool> isOpenInBrowserEnabled() const = 0;
    virtual Basalt::Stream<QImage> upvoteToolbarButtonImage() const = 0;
    virtual Basalt::Stream<QImage> downvoteToolbarButtonImage() const = 0;
    // The suggestions for the search field; each subscription runs searches of its own.
    virtual Basalt::Stream<SearchResult> searchResults() const = 0;
};

class MainWindowViewModelType {
public:
    virtual ~MainWindowViewModelType() = default;
    virtual MainWindowViewModelInputs& inputs() = 0;
    virtual const MainWindowViewModelOutputs& outputs() const = 0;
};

}  // namespace Tavrin
