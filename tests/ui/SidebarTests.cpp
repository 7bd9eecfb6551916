/*
 * Tests the sidebar's list model and its view in the main window. The model lists three fixed
 * rows, Home, Popular Posts and All Posts, then the stored subreddits sorted by name regardless of
 * case. Background saves reach it only after they merge, so tests wait for the row count, and
 * inserts, renames and deletes are all followed. QAbstractItemModelTester checks every change the
 * model signals. The Sidebar fixture stores "pics" before opening, waits for its fourth row, then
 * clicks rows to check which feed each one chooses.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QListView>
#include <QTest>

#include "MainWindowTesting.h"
#include "Tavrin/ui/main/MainSplitViewController.h"
#include "Tavrin/ui/sidebar/SidebarListModel.h"
#include "Tavrin/ui/sidebar/SidebarViewController.h"

using namespace Tavrin;
using namespace UiTesting;
using TestSupport::waitUntil;

namespace {

QStringList titles(const QAbstractItemModel& model) {
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown.append(model.index(row, 0).data().toString());
    return shown;
}

TEST(SidebarListModel, FollowsTheStoredSubredditsByNameAsBackgroundSavesMerge) {
    MainWorld world;
    SidebarListModel model(world.view());
    // Fatal mode stops the test at the first inconsistent signal or index the model produces.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(titles(model), QStringList({"Home", "Popular Posts", "All Posts"}));

    std::vector<Graph::ObjectID> ids;
    world.saveInBackground([&](const std::shared_ptr<Graph::Context>& background) {
        for (const char* name : {"rust", "Apple", "zebra", "banana"}) {
            auto subreddit = insertRecord<RedditSubreddit>(background);
            subreddit.setName(name);
            ids.push_back(subreddit.objectID());
        }
    });
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 7; }));
    EXPECT_EQ(titles(model), QStringList({"Home", "Popular Posts", "All Posts", "Apple", "banana",
                                          "rust", "zebra"}));
    // Three fixed rows come first, so Apple is row 3 and banana row 4.
    EXPECT_EQ(model.itemAt(4), MainWindowSidebarItem::subreddit("banana"));
    EXPECT_EQ(model.rowOf(MainWindowSidebarItem::subreddit("rust")), 5);
    EXPECT_EQ(model.rowOf(MainWindowSidebarItem::allPosts()), 2);

    // A rename moves the row; a delete removes it.
    world.saveInBackground([&](const std::shared_ptr<Graph::Context>& background) {
        // ids[0] is "rust", renamed to sort first; ids[2] is "zebra", deleted, so seven rows
        // become six.
        RedditSubreddit(background, ids[0]).setName("aardvark");
        background->remove(ids[2]);
    });
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 6; }));
    EXPECT_EQ(titles(model),
              QStringList({"Home", "Popular Posts", "All Posts", "aardvark", "Apple", "banana"}));
}

class Sidebar : public ::testing::Test {
protected:
    void SetUp() override {
        forgetWindowSettings();
        world.saveInBackground([&](const std::shared_ptr<Graph::Context>& background) {
            insertRecord<RedditSubreddit>(background).setName("pics");
        });
        controller = world.openMainWindow(registry, commands);
        // Three fixed rows plus "pics".
        ASSERT_TRUE(waitUntil([&] { return list()->model()->rowCount() == 4; }));
    }
    void TearDown() override {
        controller.reset();
        registry.controllers.clear();
    }
    QListView* list() {
        return controller->mainSplitViewController()->sidebarViewController()->listView();
    }
    void click(int row) {
        // Clicks the centre of the row's rectangle, which is in viewport coordinates.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualRect(list()->model()->index(row, 0)).center());
    }
    int selectedRow() {
        const auto rows = list()->selectionModel()->selectedRows();
        // -1 when no row is selected.
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    MainWorld world;
    Registry registry;
    Commands commands;
    std::shared_ptr<MainWindowController> controller;
};

TEST_F(Sidebar, ARowChoosesTheFeedOfTheList) {
    // Home is selected when the window opens.
    EXPECT_EQ(selectedRow(), 0);
    const auto home = controller->feed().objectID();
    click(0);
    EXPECT_EQ(controller->feed().objectID(), home) << "home again is the same feed";

    click(2);
    // Row 2, All Posts, chooses the "all" category, sorted "best".
    EXPECT_EQ(controller->feed().frontpageCategoryRawValue(), "all");
    EXPECT_EQ(controller->feed().frontpageSortOrderRawValue(), "best");
    click(3);
    EXPECT_EQ(controller->feed().subreddit(), "pics");
    EXPECT_EQ(controller->feed().subredditSortOrderRawValue(), "hot");
    // The chosen feed is saved, leaving no pending changes.
    EXPECT_FALSE(controller->feed().context()->hasChanges());
    EXPECT_EQ(selectedRow(), 3);
}

TEST_F(Sidebar, ClearingTheSelectionSelectsTheRowAgainAndKeepsTheFeed) {
    click(1);
    const auto popular = controller->feed().objectID();
    // A Ctrl-click on the selected row would clear the selection; the sidebar selects the row
    // again and leaves the feed as it was.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list()->visualRect(list()->model()->index(1, 0)).center());
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(controller->feed().objectID(), popular);
}

}  // namespace
