/*
 * Implements the main window's toolbar model. Each input call only pushes a value into a
 * current-value subject, and every output is a stream derived from those subjects. Enabled states
 * follow the displayed post or the list position. Vote images come from the displayed post and the
 * general appearance. Search suggestions come from the search text through searchResults, which
 * paces the searches, numbers them and orders their answers.
 */
#include "Tavrin/presentation/MainWindowViewModel.h"

#include <cstdint>
#include <mutex>

#include "Basalt/stream/Cancellable.h"

namespace Tavrin {

// The subjects are declared before voteImages_ and searchResults_, so they are constructed first,
// and both streams are built from them here. Moving those two members above the subjects in the
// header would make this read unconstructed objects.
MainWindowViewModel::MainWindowViewModel(RedditFeed feed,
                                         const GeneralAppearance& generalAppearance,
                                         std::shared_ptr<SearchServiceType> searchService,
                                         std::shared_ptr<const VoteButtonImages> voteButtonImages,
                                         SearchPacing searchPacing)
    : feed_(std::move(feed)),
      voteImages_(Tavrin::voteButtonImages(
          currentlyDisplayedPost_.stream().flatMapLatest(observedVoteStatus), generalAppearance,
          std::move(voteButtonImages))),
      searchResults_(Tavrin::searchResults(currentSearchText_.stream(), std::move(searchService),
                                           std::move(searchPacing))) {}

void MainWindowViewModel::displayedPostChanged(std::optional<RedditPost> post) {
    currentlyDisplayedPost_.send(post);
}

void MainWindowViewModel::selectedPostIndexChanged(std::optional<int> index) {
    currentlySelectedPostIndex_.send(index);
}

void MainWindowViewModel::numberOfPostsChanged(int count) {
    numberOfPosts_.send(count);
}

void MainWindowViewModel::searchTextChanged(const QString& text) {
    currentSearchText_.send(text);
}

Basalt::Stream<bool> MainWindowViewModel::isVotingButtonsEnabled() const {
    return currentlyDisplayedPost_.stream().map(
        [](const std::optional<RedditPost>& post) { return post.has_value(); });
}

Basalt::Stream<bool> MainWindowViewModel::isOpenInBrowserEnabled() const {
    // Uses the voting rule: enabled exactly when a post is displayed.
    return isVotingButtonsEnabled();
}

Basalt::Stream<std::pair<std::optional<int>, int>> MainWindowViewModel::listPosition() const {
    // combineLatest pairs the latest index with the latest count. removeDuplicates keeps a
    // repeated pair, such as the same count sent twice, from emitting the enabled states again.
    return Basalt::combineLatest(currentlySelectedPostIndex_.stream(), numberOfPosts_.stream())
        .removeDuplicates();
}

Basalt::Stream<bool> MainWindowViewModel::isPostListNavigationButtonNextEnabled() const {
    return listPosition().map([](const std::pair<std::optional<int>, int>& position) {
        return isNextPostEnabled(position.first, position.second);
    });
}

Basalt::Stream<bool> MainWindowViewModel::isPostListNavigationButtonPreviousEnabled() const {
    return listPosition().map([](const std::pair<std::optional<int>, int>& position) {
        return isPreviousPostEnabled(position.first, position.second);
    });
}

Basalt::Stream<QImage> MainWindowViewModel::upvoteToolbarButtonImage() const {
    return voteImages_.up;
}

Basalt::Stream<QImage> MainWindowViewModel::downvoteToolbarButtonImage() const {
    return voteImages_.down;
}

Basalt::Stream<SearchResult> MainWindowViewModel::searchResults() const {
    return searchResults_;
}

// Only the index matters: no selection or row 0 disables it.
bool isPreviousPostEnabled(std::optional<int> selectedIndex, int /*numberOfPosts*/) {
    return selectedIndex && *selectedIndex > 0;
}

// With 5 posts, index 3 gives 3 < 4, enabled, and index 4 gives false. No selection with 5 posts
// gives true, and an empty list gives false whatever the index.
bool isNextPostEnabled(std::optional<int> selectedIndex, int numberOfPosts) {
    // With nothing selected, Next selects the first row.
    if (!selectedIndex || numberOfPosts <= 0) return numberOfPosts > 0;
    return *selectedIndex < numberOfPosts - 1;
}

Basalt::Stream<SearchResult> searchResults(const Basalt::Stream<QString>& text,
                                           std::shared_ptr<SearchServiceType> searchService,
                                           SearchPacing pacing) {
    // Trimming before removeDuplicates makes "cat" and "cat " one text. throttle then lets at most
    // one text per interval through, and the true argument keeps the latest of those held back.
    auto paced = text.map([](const QString& t) { return t.trimmed(); })
                     .removeDuplicates()
                     .throttle(pacing.interval, pacing.scheduler, true);
    auto scheduler = pacing.scheduler;
    // This closure runs once per subscription, so each subscriber gets its own counters and its
    // own running searches.
    return Basalt::Stream<SearchResult>(
        [paced, searchService, scheduler](Basalt::StreamEmitter<SearchResult> out) {
            // Texts are numbered as they come; an answer older than one already shown would put
            // back suggestions for text the field no longer holds.
            struct Searches {
                std::mutex mutex;
                std::uint64_t started = 0;
                std::uint64_t shown = 0;
                Basalt::DisposeBag running;  // a finished search leaves by itself
            };
            auto searches = std::make_shared<Searches>();
            // Cancelling the subscription cancels every search still running.
            out.onCancel([searches] { searches->running.cancelAll(); });
            // Hands a numbered result to the scheduler's thread, delivering at once when already
            // on it.
            auto show = [out, searches, scheduler](std::uint64_t number, SearchResult result) {
                auto deliver = [out, searches, number, result = std::move(result)] {
                    if (out.isCancelled()) return;
                    {
                        std::lock_guard lock(searches->mutex);
                        // Drops an answer older than one already shown. If text 1 is "a" and text
                        // 2 is "ab", and "ab" answers first, shown becomes 2 and the later answer
                        // for "a" is discarded.
                        if (number < searches->shown) return;
                        searches->shown = number;
                    }
                    out.send(result);
                };
                if (scheduler->isCurrent())
                    deliver();
                else
                    scheduler->schedule(std::move(deliver));
            };
            // out.hold ties the paced subscription to this subscriber's lifetime.
            out.hold(paced.subscribe([searches, searchService, show](const QString& query) {
                std::uint64_t number;
                {
                    std::lock_guard lock(searches->mutex);
                    // Numbers come from one counter under the lock, in the order texts leave the
                    // throttle.
                    number = ++searches->started;
                }
                // Empty text takes a number too, so a search started before the field was cleared
                // cannot put its suggestions back.
                if (query.isEmpty()) {
                    show(number, SearchResult{});
                    return;
                }
                const std::string text = query.toStdString();
                searches->running.insert(searchService->search(query).subscribe(
                    [show, number, text](SearchResult result) {
                        // Each result carries the text it answers, whether the search succeeded or
                        // failed.
                        result.query = text;
                        show(number, std::move(result));
                    },
                    [show, number, text](const Threadwork::RedditError& error) {
                        SearchResult failed;
                        failed.query = text;
                        failed.failure = error;
                        show(number, std::move(failed));
                    }));
            }));
        });
}

}  // namespace Tavrin
