#pragma once

#include <chrono>
#include <memory>

#include "Basalt/stream/Scheduler.h"
#include "Tavrin/presentation/GeneralAppearance.h"
#include "Tavrin/presentation/MainWindowViewModelType.h"
#include "Tavrin/presentation/VoteButtonImages.h"
#include "Tavrin/sync/SearchServiceType.h"

namespace Tavrin {

// When searches start: at most one per interval, with the latest text, timed and delivered on
// the scheduler (the GUI thread's loop in the program).
struct SearchPacing {
    Basalt::SchedulerPtr scheduler = Basalt::Scheduler::main();
    std::chrono::milliseconds interval{500};
};

// The toolbar of a main window: which buttons are enabled, the vote pictures for the post the
// detail pane shows, and the suggestions for the search field. Lives on the GUI thread.
class MainWindowViewModel final : public MainWindowViewModelType,
                                  private MainWindowViewModelInputs,
                                  private MainWindowViewModelOutputs {
public:
    MainWindowViewModel(RedditFeed feed, const GeneralAppearance& generalAppearance,
                        std::shared_ptr<SearchServiceType> searchService,
                        std::shared_ptr<const VoteButtonImages> voteButtonImages,
                        SearchPacing searchPacing = {});

    MainWindowViewModelInputs& inputs() override { return *this; }
    const MainWindowViewModelOutputs& outputs() const override { return *this; }

    // The feed the window was opened with.
    Basalt::Stream<RedditFeed> feed() const { return feed_.stream(); }

private:
    void displayedPostChanged(std::optional<RedditPost> post) override;
    void selectedPostIndexChanged(std::optional<int> index) override;
    void numberOfPostsChanged(int count) override;
    void searchTextChanged(const QString& text) override;

    Basalt::Stream<bool> isVotingButtonsEnabled() const override;
    Basalt::Stream<bool> isPostListNavigationButtonNextEnabled() const override;
    Basalt::Stream<bool> isPostListNavigationButtonPreviousEnabled() const override;
    Basalt::Stream<bool> isOpenInBrowserEnabled() const override;
    Basalt::Stream<QImage> upvoteToolbarButtonImage() const override;
    Basalt::Stream<QImage> downvoteToolbarButtonImage() const override;
    Basalt::Stream<SearchResult> searchResults() const override;

    // The selected index and the number of posts, repeats of an equal pair dropped.
    Basalt::Stream<std::pair<std::optional<int>, int>> listPosition() const;

    Basalt::CurrentValueSubject<RedditFeed> feed_;
    Basalt::CurrentValueSubject<std::optional<RedditPost>> currentlyDisplayedPost_{std::nullopt};
    Basalt::CurrentValueSubject<std::optional<int>> currentlySelectedPostIndex_{std::nullopt};
    Basalt::CurrentValueSubject<int> numberOfPosts_{0};
    Basalt::CurrentValueSubject<QString> currentSearchText_{QString()};
    VoteButtonImageStreams voteImages_;
    Basalt::Stream<SearchResult> searchResults_;
};

// Whether the toolbar's previous and next buttons can move the list's selection.
bool isPreviousPostEnabled(std::optional<int> selectedIndex, int numberOfPosts);
bool isNextPostEnabled(std::optional<int> selectedIndex, int numberOfPosts);

// The suggestions for a field's text: trimmed, repeats dropped, paced; empty text gives the
// empty result without a search; a failed search gives its failure. Searches run side by side; a
// result is shown unless a later text's result has been shown already.
Basalt::Stream<SearchResult> searchResults(const Basalt::Stream<QString>& text,
                                           std::shared_ptr<SearchServiceType> searchService,
                                           SearchPacing pacing);

}  // namespace Tavrin
