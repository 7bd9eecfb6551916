#include "FakeSearchService.h"
#include "Tavrin/presentation/MainWindowViewModel.h"
#include "WindowModelStore.h"

using namespace Tavrin;
using namespace WindowModelTesting;

namespace {

class MainWindowToolbar : public StoreTest {
protected:
    GeneralAppearance appearance;
    MainWindowViewModel model{
        makeFrontpageFeed(FrontpageCategory::home, FrontpageSortOrder::best, view()), appearance,
        std::make_shared<FakeSearchService>(), VoteButtonImages::fromResources()};
    Recorded<bool> voting{model.outputs().isVotingButtonsEnabled()};
    Recorded<bool> openInBrowser{model.outputs().isOpenInBrowserEnabled()};
    Recorded<bool> next{model.outputs().isPostListNavigationButtonNextEnabled()};
    Recorded<bool> previous{model.outputs().isPostListNavigationButtonPreviousEnabled()};
};

TEST_F(MainWindowToolbar, StartsWithEveryButtonDisabled) {
    EXPECT_EQ(voting.values, std::vector<bool>{false});
    EXPECT_EQ(openInBrowser.values, std::vector<bool>{false});
    EXPECT_EQ(next.values, std::vector<bool>{false});
    EXPECT_EQ(previous.values, std::vector<bool>{false});
}

TEST_F(MainWindowToolbar, VotingAndOpeningInTheBrowserNeedADisplayedPost) {
    auto post = storedPosts().front();
    model.inputs().displayedPostChanged(post);
    EXPECT_TRUE(voting.last());
    EXPECT_TRUE(openInBrowser.last());
    model.inputs().displayedPostChanged(std::nullopt);
    EXPECT_EQ(voting.values, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(openInBrowser.values, (std::vector<bool>{false, true, false}));
}

TEST_F(MainWindowToolbar, AnUnchangedSelectionAndCountGiveNoNewValues) {
    model.inputs().numberOfPostsChanged(3);
    model.inputs().selectedPostIndexChanged(1);
    const auto nextSeen = next.values.size();
    const auto previousSeen = previous.values.size();
    model.inputs().selectedPostIndexChanged(1);
    model.inputs().numberOfPostsChanged(3);
    EXPECT_EQ(next.values.size(), nextSeen);
    EXPECT_EQ(previous.values.size(), previousSeen);
    model.inputs().numberOfPostsChanged(4);
    EXPECT_EQ(next.values.size(), nextSeen + 1);
}

struct Position {
    std::optional<int> index;
    int count;
    bool next;
    bool previous;
};

void PrintTo(const Position& p, std::ostream* out) {
    *out << (p.index ? std::to_string(*p.index) : "none") << "_of_" << p.count;
}

class NavigationEnablement : public ::testing::TestWithParam<Position> {};

TEST_P(NavigationEnablement, FollowsTheSelectionAndTheCount) {
    const Position& p = GetParam();
    EXPECT_EQ(isNextPostEnabled(p.index, p.count), p.next);
    EXPECT_EQ(isPreviousPostEnabled(p.index, p.count), p.previous);
}

INSTANTIATE_TEST_SUITE_P(Table, NavigationEnablement,
                         ::testing::Values(Position{std::nullopt, 0, false, false},
                                           Position{std::nullopt, 3, true, false},
                                           Position{0, 3, true, false}, Position{1, 3, true, true},
                                           Position{2, 3, false, true},
                                           Position{0, 1, false, false},
                                           Position{1, 1, false, true}, Position{2, 0, false, true},
                                           Position{-1, 3, true, false}));

// The same table through the model's streams, as the toolbar sees it.
TEST_F(MainWindowToolbar, ButtonsFollowTheListThroughTheStreams) {
    model.inputs().numberOfPostsChanged(3);
    EXPECT_TRUE(next.last());
    EXPECT_FALSE(previous.last());
    model.inputs().selectedPostIndexChanged(2);
    EXPECT_FALSE(next.last());
    EXPECT_TRUE(previous.last());
    model.inputs().selectedPostIndexChanged(std::nullopt);
    EXPECT_TRUE(next.last());
    EXPECT_FALSE(previous.last());
    model.inputs().numberOfPostsChanged(0);
    EXPECT_FALSE(next.last());
}

}  // namespace
