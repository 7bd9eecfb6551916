#include "Tavrin/presentation/MainWindowSidebarViewModel.h"
#include "Tavrin/presentation/PostListViewModel.h"
#include "WindowModelStore.h"

using namespace Tavrin;
using namespace WindowModelTesting;
using Item = MainWindowSidebarItem;

namespace Tavrin {
void PrintTo(const MainWindowSidebarItem& item, std::ostream* out) {
    *out << int(item.kind()) << ":" << item.name();
}
}  // namespace Tavrin

namespace {

TEST(SidebarItem, EqualityComparesTheCaseAndASubredditsName) {
    EXPECT_EQ(Item::subreddit("rust"), Item::subreddit("rust"));
    EXPECT_NE(Item::subreddit("rust"), Item::subreddit("cpp"));
    EXPECT_NE(Item::home(), Item::popularPosts());
    EXPECT_NE(Item::allPosts(), Item::subreddit(""));
    EXPECT_EQ(Item::home(), Item::home());
}

TEST(Sidebar, StartsOnHome) {
    MainWindowSidebarViewModel sidebar;
    Recorded<Item> adjusted{sidebar.adjustedSelectedItem()};
    EXPECT_EQ(sidebar.currentSelectedItem(), Item::home());
    EXPECT_EQ(adjusted.values, std::vector<Item>{Item::home()});
}

TEST(Sidebar, ClearingTheSelectionSelectsThePreviousItemAgainAndSendsItOnceMore) {
    MainWindowSidebarViewModel sidebar;
    Recorded<Item> adjusted{sidebar.adjustedSelectedItem()};
    sidebar.setSelectedItem(Item::subreddit("rust"));
    sidebar.setSelectedItem(std::nullopt);
    EXPECT_EQ(sidebar.currentSelectedItem(), Item::subreddit("rust"));
    EXPECT_EQ(adjusted.values,
              (std::vector<Item>{Item::home(), Item::subreddit("rust"), Item::subreddit("rust")}));
}

TEST(Sidebar, EveryObserverOfTheSelectionSeesItClearedAndThenRestored) {
    MainWindowSidebarViewModel sidebar;
    sidebar.setSelectedItem(Item::popularPosts());
    Recorded<std::optional<Item>> first{sidebar.selectedItem()};
    Recorded<std::optional<Item>> second{sidebar.selectedItem()};
    sidebar.setSelectedItem(std::nullopt);
    const std::vector<std::optional<Item>> seen{Item::popularPosts(), std::nullopt,
                                                Item::popularPosts()};
    EXPECT_EQ(first.values, seen);
    EXPECT_EQ(second.values, seen);
}

// The sidebar driving a post list, as a main window connects them.
class SidebarAndPostList : public StoreTest {
protected:
    SidebarAndPostList() {
        store->save();
        connection = sidebar.adjustedSelectedItem().subscribe(
            [this](const Item& item) { showInPostList(item, postList.inputs()); });
    }

    PostListViewModel postList{
        makeFrontpageFeed(FrontpageCategory::home, FrontpageSortOrder::best, view()), store};
    Recorded<RedditFeed> feeds{postList.outputs().feed()};
    MainWindowSidebarViewModel sidebar;
    Basalt::Cancellable connection;
};

TEST_F(SidebarAndPostList, TheFirstHomeChangesNothing) {
    EXPECT_EQ(feeds.values.size(), 1u);
}

TEST_F(SidebarAndPostList, ClearingOnASubredditAsksForANewFeedOfIt) {
    sidebar.setSelectedItem(Item::subreddit("rust"));
    const auto before = feedCount();
    sidebar.setSelectedItem(std::nullopt);
    ASSERT_EQ(feeds.values.size(), 3u);
    EXPECT_EQ(feeds.last().subreddit(), "rust");
    EXPECT_NE(feeds.values[1].id(), feeds.values[2].id());
    EXPECT_EQ(feedCount(), before + 1);
}

TEST_F(SidebarAndPostList, EachFrontPageRowShowsItsCategory) {
    sidebar.setSelectedItem(Item::popularPosts());
    EXPECT_EQ(feeds.last().frontpageCategoryRawValue(), "popular");
    sidebar.setSelectedItem(Item::allPosts());
    EXPECT_EQ(feeds.last().frontpageCategoryRawValue(), "all");
    sidebar.setSelectedItem(Item::home());
    EXPECT_EQ(feeds.last().frontpageCategoryRawValue(), "home");
    EXPECT_EQ(feeds.values.size(), 4u);
}

}  // namespace
