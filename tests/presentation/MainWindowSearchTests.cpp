#include <QThread>
#include <thread>

#include "FakeSearchService.h"
#include "ManualClock.h"
#include "Tavrin/presentation/MainWindowViewModel.h"
#include "WindowModelStore.h"
#include "support/EventLoop.h"

using namespace Tavrin;
using namespace WindowModelTesting;
using namespace std::chrono_literals;

namespace {

std::vector<std::string> names(const SearchResult& result) {
    std::vector<std::string> names;
    for (const auto& item : result.results) {
        if (const auto* subreddit = std::get_if<SearchResult::Subreddit>(&item))
            names.push_back(subreddit->name);
    }
    return names;
}

// The search field on a clock the test moves: each step of 500 ms closes the pacing interval.
class Search : public StoreTest {
protected:
    // Lets the interval opened by the previous text go by.
    void waitOutInterval() { clock->advance(500ms); }

    std::vector<std::vector<std::string>> shown() const {
        std::vector<std::vector<std::string>> shown;
        for (const auto& result : results.values) shown.push_back(names(result));
        return shown;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeSearchService> service = std::make_shared<FakeSearchService>();
    GeneralAppearance appearance;
    MainWindowViewModel model{
        makeFrontpageFeed(FrontpageCategory::home, FrontpageSortOrder::best, view()), appearance,
        service, VoteButtonImages::fromResources(), SearchPacing{clock, 500ms}};
    Recorded<SearchResult> results{model.outputs().searchResults()};
};

TEST_F(Search, StartsWithTheEmptyResultAndNoSearch) {
    EXPECT_EQ(shown(), (std::vector<std::vector<std::string>>{{}}));
    EXPECT_TRUE(service->texts().empty());
}

TEST_F(Search, TextWithSpacesThenTheSameTextWithinOneIntervalIsOneSearch) {
    waitOutInterval();
    model.inputs().searchTextChanged(" news \n");
    model.inputs().searchTextChanged("news");
    waitOutInterval();
    waitOutInterval();
    EXPECT_EQ(service->texts(), std::vector<QString>{"news"});
}

TEST_F(Search, TextsWithinOneIntervalSearchTheFirstAtOnceAndThenOnlyTheLatest) {
    waitOutInterval();
    model.inputs().searchTextChanged("n");
    model.inputs().searchTextChanged("ne");
    model.inputs().searchTextChanged("new");
    EXPECT_EQ(service->texts(), std::vector<QString>{"n"});
    clock->advance(499ms);
    EXPECT_EQ(service->texts(), std::vector<QString>{"n"});
    clock->advance(1ms);
    EXPECT_EQ(service->texts(), (std::vector<QString>{"n", "new"}));
}

TEST_F(Search, ResultsArriveAsTheServiceAnswers) {
    waitOutInterval();
    model.inputs().searchTextChanged("news");
    service->at(0).answer.succeed(subreddits({"news", "worldnews"}));
    EXPECT_EQ(shown().back(), (std::vector<std::string>{"news", "worldnews"}));
}

TEST_F(Search, WhiteSpaceOnlyGivesTheEmptyResultWithoutSearching) {
    waitOutInterval();
    model.inputs().searchTextChanged("news");
    service->at(0).answer.succeed(subreddits({"news"}));
    waitOutInterval();
    model.inputs().searchTextChanged(" \t\n ");
    EXPECT_EQ(service->texts(), std::vector<QString>{"news"});
    EXPECT_EQ(shown(), (std::vector<std::vector<std::string>>{{}, {"news"}, {}}));
}

// The field must be able to say that the search failed instead of waiting for it forever.
TEST_F(Search, AFailedSearchIsShownAsTheAnswerToItsText) {
    waitOutInterval();
    model.inputs().searchTextChanged("news");
    service->at(0).answer.succeed(subreddits({"news"}));
    waitOutInterval();
    model.inputs().searchTextChanged("newz");
    service->at(1).answer.fail(Threadwork::RedditError::of(Threadwork::RedditError::Kind::network));
    waitOutInterval();
    EXPECT_EQ(shown(), (std::vector<std::vector<std::string>>{{}, {"news"}, {}}));
    EXPECT_EQ(results.values.back().query, "newz");
    ASSERT_TRUE(results.values.back().failure);
    EXPECT_EQ(results.values.back().failure->kind, Threadwork::RedditError::Kind::network);
    EXPECT_EQ(results.values[1].query, "news");
    EXPECT_FALSE(results.values[1].failure);
}

TEST_F(Search, ANewerSearchDoesNotCancelAnOlderOne) {
    waitOutInterval();
    model.inputs().searchTextChanged("ne");
    waitOutInterval();
    model.inputs().searchTextChanged("news");
    ASSERT_EQ(service->texts(), (std::vector<QString>{"ne", "news"}));
    EXPECT_FALSE(service->at(0).answer.isCancelled());
    service->at(0).answer.succeed(subreddits({"netflix"}));
    service->at(1).answer.succeed(subreddits({"news"}));
    EXPECT_EQ(shown(), (std::vector<std::vector<std::string>>{{}, {"netflix"}, {"news"}}));
}

TEST_F(Search, AnOlderAnswerArrivingAfterANewerOneIsNotShown) {
    waitOutInterval();
    model.inputs().searchTextChanged("ne");
    waitOutInterval();
    model.inputs().searchTextChanged("news");
    service->at(1).answer.succeed(subreddits({"news"}));
    service->at(0).answer.succeed(subreddits({"netflix"}));
    EXPECT_EQ(shown(), (std::vector<std::vector<std::string>>{{}, {"news"}}));
}

TEST_F(Search, AnAnswerArrivingAfterTheFieldWasClearedIsNotShown) {
    waitOutInterval();
    model.inputs().searchTextChanged("news");
    waitOutInterval();
    model.inputs().searchTextChanged("");
    service->at(0).answer.succeed(subreddits({"news"}));
    EXPECT_EQ(shown(), (std::vector<std::vector<std::string>>{{}, {}}));
}

TEST_F(Search, EndingTheSubscriptionCancelsTheRunningSearches) {
    waitOutInterval();
    model.inputs().searchTextChanged("news");
    results.subscription.cancel();
    EXPECT_TRUE(service->at(0).answer.isCancelled());
}

// The program's pacing: the GUI thread's loop, here with a short interval.
class SearchOnTheMainLoop : public StoreTest {
protected:
    std::shared_ptr<FakeSearchService> service = std::make_shared<FakeSearchService>();
    GeneralAppearance appearance;
    MainWindowViewModel model{
        makeFrontpageFeed(FrontpageCategory::home, FrontpageSortOrder::best, view()), appearance,
        service, VoteButtonImages::fromResources(), SearchPacing{Basalt::Scheduler::main(), 20ms}};
};

TEST_F(SearchOnTheMainLoop, AnAnswerFromAnotherThreadIsDeliveredOnTheMainThread) {
    std::vector<bool> onMainThread;
    std::vector<std::vector<std::string>> shown;
    auto subscription = model.outputs().searchResults().subscribe([&](const SearchResult& r) {
        onMainThread.push_back(QThread::currentThread() == qApp->thread());
        shown.push_back(names(r));
    });
    model.inputs().searchTextChanged("news");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return service->texts().size() == 1; }));
    std::thread([answer = service->at(0).answer] { answer.succeed(subreddits({"news"})); }).join();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !shown.empty() && !shown.back().empty(); }));
    EXPECT_EQ(shown.back(), std::vector<std::string>{"news"});
    EXPECT_EQ(onMainThread, std::vector<bool>(onMainThread.size(), true));
}

}  // namespace
