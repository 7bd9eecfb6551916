/*
 * Tests the main window end to end over MainWorld's real services: its title and columns, the
 * toolbar's identifiers, enablement, vote images and customisation, and the sidebar and toolbar
 * toggles. It also covers the menu bar's items and shortcuts, where keys go when the list, the
 * search field or a video player has the focus, the edit commands and the rate-limit line in the
 * status bar. The fixture clears the saved window settings, opens one window before each test, and
 * afterwards drops it, empties the registry and clears the settings again, so a saved arrangement
 * never reaches the next test. A plain test checks the status line's text and warning on its own.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include "MainWindowTesting.h"
#include "Tavrin/presentation/VoteButtonImages.h"
#include "Tavrin/ui/detail/PostDetailOrEmptyViewController.h"
#include "Tavrin/ui/detail/PostDetailViewController.h"
#include "Tavrin/ui/main/MainSplitViewController.h"
#include "Tavrin/ui/main/MainWindowToolbar.h"
#include "Tavrin/ui/main/RateLimitStatus.h"
#include "Tavrin/ui/main/ToolbarCustomizationDialog.h"
#include "Tavrin/ui/media/VideoPlayerView.h"
#include "Tavrin/ui/postlist/PostListModel.h"
#include "Tavrin/ui/postlist/PostListViewController.h"
#include "Tavrin/ui/sidebar/SidebarViewController.h"
#include "Tavrin/ui/support/AppMenu.h"
#include "UnplayableMedia.h"
#include "VideoTesting.h"

using namespace Tavrin;
using namespace UiTesting;
using TestSupport::Reply;
using TestSupport::waitUntil;

namespace {

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        forgetWindowSettings();
        controller = world.openMainWindow(registry, commands);
    }
    void TearDown() override {
        // Drops this test's window, any others it opened through the registry, and the settings
        // they saved.
        controller.reset();
        registry.controllers.clear();
        forgetWindowSettings();
    }

    MainWindowToolbar& toolbar() { return *controller->toolbar(); }
    // The controller hands out a plain widget; the menu bar and key tests need it as a
    // QMainWindow.
    QMainWindow& window() { return *static_cast<QMainWindow*>(controller->window()); }
    // The identifiers of the toolbar's actions as shown, spaces by their kind.
    QStringList shownActions() {
        // Separators show as "|", named actions by their object name and unnamed ones as "_"; the
        // default arrangement has unnamed items between its groups and no separator.
        QStringList names;
        for (QAction* action : toolbar().actions()) {
            if (action->isSeparator())
                names.append("|");
            else if (!action->objectName().isEmpty())
                names.append(action->objectName());
            else
                names.append("_");
        }
        return names;
    }
    QImage iconImage(QAction* action) {
        // Renders at a fixed 12 by 12 and converts to one format, so two renders of the same icon
        // compare equal pixel for pixel.
        return action->icon()
            .pixmap(QSize(12, 12))
            .toImage()
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    MainWorld world;
    Registry registry;
    Commands commands;
    std::shared_ptr<MainWindowController> controller;
};

TEST_F(MainWindow, TitleSizeAndColumns) {
    // Titled by what it shows, as the window list and the task bar name it.
    EXPECT_TRUE(window().windowTitle().startsWith("Home")) << window().windowTitle().toStdString();
    // Showing a subreddit and then a frontpage category retitles the window each time.
    controller->postListViewModel().inputs().showSubreddit("python");
    EXPECT_TRUE(window().windowTitle().startsWith("r/python"));
    controller->postListViewModel().inputs().showFrontpage(
        Threadwork::FrontpageCategory::popularPosts);
    EXPECT_TRUE(window().windowTitle().startsWith("Popular"));
    auto* split = controller->mainSplitViewController();
    // Sidebar, post list and detail pane, in that order; only the sidebar can collapse, and the
    // two other columns keep at least 300 pixels.
    ASSERT_EQ(split->count(), 3);
    EXPECT_EQ(split->widget(0), static_cast<QWidget*>(split->sidebarViewController()));
    EXPECT_GE(split->widget(1)->minimumWidth(), 300);
    EXPECT_GE(split->widget(2)->minimumWidth(), 300);
    EXPECT_TRUE(split->isCollapsible(0));
    EXPECT_FALSE(split->isCollapsible(1));
    EXPECT_FALSE(split->isCollapsible(2));
}

TEST_F(MainWindow, ToolbarItemsCarryTheirIdentifiersLabelsAndTips) {
    const struct {
        QAction* action;
        const char* identifier;
        const char* label;
        const char* toolTip;
    } rows[] = {
        {toolbar().composeNewPostButton(), "compose-new-post", "Compose", "Compose new post"},
        {toolbar().openInBrowserButton(), "open-in-browser", "Open in Browser",
         "Open current post in a web browser"},
        {toolbar().shareButton(), "share", "Share", "Share"},
        {toolbar().saveButton(), "save", "Save", "Save current post for later"},
        {toolbar().navigateBackButton(), "navigate-back", "Back", "Go back"},
        {toolbar().navigateForwardButton(), "navigate-forward", "Forward", "Go forward"},
        {toolbar().voteUpButton(), "vote-up", "Upvote", "Vote on the current post up"},
        {toolbar().voteDownButton(), "vote-down", "Downvote", "Vote on the current post down"},
        {toolbar().postListNavigateToPreviousPostButton(), "post-list-previous-post",
         "Previous post", "Show the previous post"},
        {toolbar().postListNavigateToNextPostButton(), "post-list-next-post", "Next post",
         "Show the next post"},
    };
    // Each action must carry its identifier as object name, its label, its tooltip and an icon.
    for (const auto& row : rows) {
        EXPECT_EQ(row.action->objectName(), row.identifier);
        EXPECT_EQ(row.action->text(), row.label) << row.identifier;
        EXPECT_EQ(row.action->toolTip(), row.toolTip) << row.identifier;
        EXPECT_FALSE(row.action->icon().isNull()) << row.identifier;
    }
    EXPECT_EQ(toolbar().searchField()->objectName(), "search");
    // The default arrangement, groups as their two members.
    EXPECT_EQ(shownActions(), QStringList({"compose-new-post", "_", "navigate-back",
                                           "navigate-forward", "_", "search", "_", "vote-up",
                                           "vote-down", "_", "save", "share", "open-in-browser"}));
}

TEST_F(MainWindow, ToolbarEnablementFollowsTheDetailPane) {
    // These three follow the detail pane: enabled only while it shows a post.
    const auto enabled = [&] {
        return std::vector<bool>{toolbar().voteUpButton()->isEnabled(),
                                 toolbar().voteDownButton()->isEnabled(),
                                 toolbar().openInBrowserButton()->isEnabled()};
    };
    // Nothing ever enables these.
    for (QAction* idle :
         {toolbar().composeNewPostButton(), toolbar().shareButton(), toolbar().saveButton(),
          toolbar().navigateBackButton(), toolbar().navigateForwardButton()})
        EXPECT_FALSE(idle->isEnabled()) << idle->objectName().toStdString();
    EXPECT_EQ(enabled(), std::vector<bool>({false, false, false}));

    auto post = world.insertPost();
    controller->detailViewModel().inputs().displayPost(post);
    EXPECT_EQ(enabled(), std::vector<bool>({true, true, true}));
    controller->detailViewModel().inputs().displayEmpty();
    EXPECT_EQ(enabled(), std::vector<bool>({false, false, false}));

    // The list's selection drives the detail pane, and previous / next follow the position.
    controller->postListViewModel().inputs().numberOfPostsChanged(3);
    EXPECT_TRUE(toolbar().postListNavigateToNextPostButton()->isEnabled());
    EXPECT_FALSE(toolbar().postListNavigateToPreviousPostButton()->isEnabled());
    // Selecting the third post, index 2, shows it in the detail pane and leaves no next post.
    controller->postListViewModel().inputs().selectPost(post, 2);
    EXPECT_EQ(enabled(), std::vector<bool>({true, true, true}));
    EXPECT_FALSE(toolbar().postListNavigateToNextPostButton()->isEnabled());
    EXPECT_TRUE(toolbar().postListNavigateToPreviousPostButton()->isEnabled());
    // Deselecting empties the detail pane again.
    controller->postListViewModel().inputs().deselectPost();
    EXPECT_EQ(enabled(), std::vector<bool>({false, false, false}));
}

TEST_F(MainWindow, VoteImagesFollowAVoteSavedInTheStore) {
    auto post = world.insertPost();
    controller->detailViewModel().inputs().displayPost(post);
    const auto images = VoteButtonImages::fromResources();
    // Plain renders taken before any vote, to compare against.
    const QImage plainUp = iconImage(toolbar().voteUpButton());
    const QImage plainDown = iconImage(toolbar().voteDownButton());

    // An upvote saved on another context must reach the window and change only the up icon.
    world.saveInBackground([&](const std::shared_ptr<Graph::Context>& background) {
        RedditPost(background, post.objectID()).setVoteStatusRawValue(true);
    });
    ASSERT_TRUE(waitUntil([&] { return iconImage(toolbar().voteUpButton()) != plainUp; }));
    EXPECT_EQ(iconImage(toolbar().voteDownButton()), plainDown);

    // The raw value false swaps the images: down changes, up goes back to plain.
    world.saveInBackground([&](const std::shared_ptr<Graph::Context>& background) {
        RedditPost(background, post.objectID()).setVoteStatusRawValue(false);
    });
    ASSERT_TRUE(waitUntil([&] { return iconImage(toolbar().voteDownButton()) != plainDown; }));
    EXPECT_EQ(iconImage(toolbar().voteUpButton()), plainUp);
}

TEST_F(MainWindow, TheToolbarArrangementIsSavedAndTheNextWindowHasIt) {
    controller->customizeToolbarAction()->trigger();
    ToolbarCustomizationDialog* dialog = controller->toolbarCustomizationDialog();
    ASSERT_TRUE(dialog);
    // Add the previous / next group after the search field, remove Compose.
    dialog->itemList()->setCurrentRow(int(toolbar().items().indexOf("search")));
    dialog->allowedList()->setCurrentRow(
        int(toolbar().configuration().allowedItems().indexOf("post-list-group")));
    dialog->addButton()->click();
    // A second copy of the search field is not offered.
    dialog->allowedList()->setCurrentRow(
        int(toolbar().configuration().allowedItems().indexOf("search")));
    EXPECT_FALSE(dialog->addButton()->isEnabled());
    // Row 0 is Compose in the default arrangement.
    dialog->itemList()->setCurrentRow(0);
    dialog->removeButton()->click();
    dialog->accept();

    // The defaults with the group after search and the first item, Compose, removed.
    QStringList expected = toolbar().configuration().defaultItems();
    expected.insert(expected.indexOf("search") + 1, "post-list-group");
    expected.removeFirst();
    EXPECT_EQ(toolbar().items(), expected);
    EXPECT_TRUE(shownActions().contains("post-list-next-post"));
    EXPECT_FALSE(shownActions().contains("compose-new-post"));
    // The arrangement is saved as a string list under "MainToolbar".
    EXPECT_EQ(QSettings().value("MainToolbar").toStringList(), expected);

    // A window opened now starts from the saved arrangement.
    auto second = world.openMainWindow(registry, commands);
    EXPECT_EQ(second->toolbar()->items(), expected);

    // Restoring the defaults brings the default arrangement back, saved.
    second->customizeToolbarAction()->trigger();
    second->toolbarCustomizationDialog()->restoreDefaultsButton()->click();
    second->toolbarCustomizationDialog()->accept();
    EXPECT_EQ(second->toolbar()->items(), toolbar().configuration().defaultItems());
    EXPECT_EQ(QSettings().value("MainToolbar").toStringList(),
              toolbar().configuration().defaultItems());
}

TEST_F(MainWindow, TheSidebarFoldsAwayAndTheWidthsComeBack) {
    auto* split = controller->mainSplitViewController();
    // QSplitter::setSizes does not emit splitterMoved, so it is emitted by hand for the controller
    // to note the sidebar's width; the width read back may differ from 180 once the splitter
    // applies its limits.
    split->setSizes({180, 350, 494});
    emit split->splitterMoved(180, 1);
    const int sidebar = split->sizes()[0];
    ASSERT_GT(sidebar, 0);

    // Ctrl+Alt+S is Toggle Sidebar.
    QTest::keyClick(&window(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(split->isSidebarCollapsed());
    EXPECT_EQ(split->sizes()[0], 0);

    // A new window opens as this one was left; toggling it brings the sidebar back at its width.
    auto second = world.openMainWindow(registry, commands);
    EXPECT_TRUE(second->mainSplitViewController()->isSidebarCollapsed());
    second->toggleSidebarAction()->trigger();
    // The width noted before the collapse.
    EXPECT_EQ(second->mainSplitViewController()->sizes()[0], sidebar);
    EXPECT_TRUE(split->isSidebarCollapsed()) << "only the window asked changes";
}

TEST_F(MainWindow, ShowToolbarHidesAndShowsIt) {
    EXPECT_TRUE(toolbar().isVisible());
    // Ctrl+Shift+T is Show Toolbar; its checked state follows the toolbar.
    QTest::keyClick(&window(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(toolbar().isVisible());
    EXPECT_FALSE(controller->showToolbarAction()->isChecked());
    controller->showToolbarAction()->trigger();
    EXPECT_TRUE(toolbar().isVisible());
}

TEST_F(MainWindow, SlashFocusesTheSearchFieldButTypesInAField) {
    QWidget* list = controller->mainSplitViewController()->widget(1);
    list->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), list);
    // A zero delay sends the key at once; from the list, "/" moves the focus to the search field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Slash, Qt::NoModifier, 0);
    EXPECT_EQ(QApplication::focusWidget(), toolbar().searchField());
    // Inside the field the same key is plain text.
    QTest::keyClicks(toolbar().searchField(), "r/a");
    EXPECT_EQ(toolbar().searchField()->text(), "r/a");
}

TEST_F(MainWindow, TheMenuBarWithTheDesktopsConventions) {
    const QMenuBar& bar = *window().menuBar();
    const struct {
        const char* menu;
        const char* item;
        const char* shortcut;
    } rows[] = {
        {"File", "New Window", "Ctrl+N"},
        {"File", "Close Window", "Ctrl+W"},
        {"File", "Quit Tavrin", "Ctrl+Q"},
        {"Edit", "Undo", "Ctrl+Z"},
        {"Edit", "Redo", "Ctrl+Shift+Z"},
        {"Edit", "Cut", "Ctrl+X"},
        {"Edit", "Copy", "Ctrl+C"},
        {"Edit", "Paste", "Ctrl+V"},
        {"Edit", "Select All", "Ctrl+A"},
        {"Edit", "Preferences…", "Ctrl+,"},
        {"View", "Show Toolbar", "Ctrl+Shift+T"},
        {"View", "Customize Toolbar…", ""},
        {"View", "Toggle Sidebar", "Ctrl+Alt+S"},
        {"Go", "Search", "/"},
        {"Window", "Minimize", "Ctrl+M"},
        {"Window", "Zoom", ""},
        {"Help", "About Tavrin", ""},
        {"Help", "Check for Updates…", ""},
    };
    // An empty shortcut in the table expects an empty key sequence.
    for (const auto& row : rows) {
        QAction* action = findMenuAction(bar, row.menu, row.item);
        ASSERT_TRUE(action) << row.menu << " / " << row.item;
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromUtf8(row.shortcut))) << row.item;
    }
    // Application-menu items that this window must have in none of its menus.
    for (const char* missing :
         {"Hide Tavrin", "Hide Others", "Show All", "Services", "Bring All to Front"}) {
        for (const char* menu : {"File", "Edit", "View", "Window", "Help"})
            EXPECT_FALSE(findMenuAction(bar, menu, missing)) << missing;
    }

    // Both items go to the counted commands.
    findMenuAction(bar, "Edit", "Preferences…")->trigger();
    findMenuAction(bar, "File", "New Window")->trigger();
    EXPECT_EQ(commands.preferences, 1);
    EXPECT_EQ(commands.newWindows, 1);
}

// The list's keys act only where the focus is: the Post menu shows and triggers them, and
// typing the same keys into the search field types them.
TEST_F(MainWindow, ThePostMenuShowsTheListsKeysWithoutTakingThemFromTheSearchField) {
    auto* list = controller->mainSplitViewController()->postListColumn().view;
    // The list must have rows before Next Post can select one.
    ASSERT_TRUE(waitUntil([&] { return list->model().rowCount() > 0; }));
    const QMenuBar& bar = *window().menuBar();
    // Each item's key follows a tab in its text, but no item binds a shortcut, so none can fire
    // while another widget has the focus.
    for (const char* entry : {"Next Post\tJ", "Previous Post\tK", "Open Post in New Window\tReturn",
                              "Preview Media\tSpace", "Upvote\tA", "Downvote\tZ", "Reload\tR"}) {
        QAction* action = findMenuAction(bar, "Post", QString::fromUtf8(entry));
        ASSERT_TRUE(action) << entry;
        EXPECT_TRUE(action->shortcut().isEmpty()) << entry << " takes its key window-wide";
    }
    // From no selection, Next Post selects the first row.
    findMenuAction(bar, "Post", "Next Post\tJ")->trigger();
    ASSERT_TRUE(list->selectedPost());
    EXPECT_EQ(list->selectedPost()->first, 0);

    QLineEdit* field = toolbar().searchField();
    field->setFocus();
    // Every letter is one of the list's keys and the space previews, yet typed into the field they
    // stay text and the selection stays at row 0.
    QTest::keyClicks(field, "jkaz r");
    EXPECT_EQ(field->text(), "jkaz r");
    EXPECT_EQ(list->selectedPost()->first, 0);
}

// With a video in the detail pane, the post list keeps its keys while it has the keyboard:
// the arrows move the selection and Space previews the post, the video left alone. Once the
// player has the keyboard, Space is the player's and opens no preview.
TEST_F(MainWindow, TheListKeepsItsKeysBesideAVideo) {
    auto* list = controller->mainSplitViewController()->postListColumn().view;
    ASSERT_TRUE(waitUntil([&] { return list->model().rowCount() > 2; }));
    // The second row becomes a hosted video at an address from refusedAddress, saved so the detail
    // pane builds a player for it.
    RedditPost video = list->model().post(1);
    VideoTesting::makeHostedVideoPost(video, MediaTesting::refusedAddress("/clip.m3u8"));
    world.store->save();
    QListView* rows = list->listView();
    rows->setFocus();
    auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    // With nothing selected, the first J selects row 0 and the second row 1, the video.
    press(Qt::Key_J);
    press(Qt::Key_J);
    ASSERT_EQ(list->selectedPost()->first, 1);
    auto* detail = controller->mainSplitViewController()->detailColumn().view;
    VideoPlayerView* player = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        player = detail->postView() ? detail->postView()->findChild<VideoPlayerView*>() : nullptr;
        return player && player->isVisible();
    }));

    ASSERT_EQ(QApplication::focusWidget(), rows);
    press(Qt::Key_Down);
    EXPECT_EQ(list->selectedPost()->first, 2);
    press(Qt::Key_Up);
    EXPECT_EQ(list->selectedPost()->first, 1);
    // The player is looked up again after the selection comes back to row 1, and must be visible
    // before Space is tried.
    ASSERT_TRUE(waitUntil([&] {
        player = detail->postView()->findChild<VideoPlayerView*>();
        return player && player->isVisible();
    }));
    // A preview opens as another controller in the registry, so the count shows whether Space
    // previewed.
    const std::size_t windows = registry.controllers.size();
    press(Qt::Key_Space);
    ASSERT_EQ(registry.controllers.size(), windows + 1) << "Space previewed the post";
    EXPECT_EQ(player->player(), nullptr) << "and did not play the video";
    // The preview must leave the registry before the main window is made active again.
    registry.controllers.back()->close();
    ASSERT_TRUE(waitUntil([&] { return registry.controllers.size() == windows; }));

    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    // Clicking the time label gives the player's stage the keyboard.
    QTest::mouseClick(player->timeLabel(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), player->stage());
    press(Qt::Key_Space);
    EXPECT_NE(player->player(), nullptr) << "the player's Space plays";
    EXPECT_EQ(registry.controllers.size(), windows) << "and opens no preview";
    EXPECT_EQ(list->selectedPost()->first, 1);
}

TEST_F(MainWindow, EditCommandsActOnTheFocusedField) {
    QLineEdit* field = toolbar().searchField();
    field->setFocus();
    QTest::keyClicks(field, "python");
    // Select All then Cut moves the whole text to the clipboard, Paste puts it back and Undo takes
    // back only the paste.
    findMenuAction(*window().menuBar(), "Edit", "Select All")->trigger();
    findMenuAction(*window().menuBar(), "Edit", "Cut")->trigger();
    EXPECT_EQ(field->text(), "");
    findMenuAction(*window().menuBar(), "Edit", "Paste")->trigger();
    EXPECT_EQ(field->text(), "python");
    findMenuAction(*window().menuBar(), "Edit", "Undo")->trigger();
    EXPECT_EQ(field->text(), "");
}

TEST(RateLimitStatus, WarnsNearTheEndOfTheWindow) {
    // The remaining count is shown truncated, 61.5 as 61, and "request" is singular at 1. The
    // pairs pin where the warning starts: with 540 used and 40 s left it is on at 60 and off at
    // 61.5; with 4 used and 12 s left, on at 5 and off at 6.
    const struct {
        float remaining;
        std::int64_t used, reset;
        const char* text;
        bool warning;
    } rows[] = {
        {598, 2, 300, "598 requests left · resets in 300 s", false},
        {61.5, 539, 40, "61 requests left · resets in 40 s", false},
        {60, 540, 40, "60 requests left · resets in 40 s", true},
        {6, 4, 12, "6 requests left · resets in 12 s", false},
        {5, 4, 12, "5 requests left · resets in 12 s", true},
        {1, 599, 3, "1 request left · resets in 3 s", true},
        {0, 600, 0, "0 requests left · resets in 0 s", true},
    };
    for (const auto& row : rows) {
        const auto status = RateLimitStatus::of({row.remaining, row.used, row.reset});
        EXPECT_EQ(status.text, QString::fromUtf8(row.text));
        EXPECT_EQ(status.warning, row.warning) << row.text;
    }
}

TEST_F(MainWindow, TheStatusBarTellsTheRequestsLeftOnceTheServiceAnswered) {
    QLabel* line = controller->rateLimitLabel();
    // Empty until an answer with rate-limit headers has come.
    EXPECT_TRUE(line->text().isEmpty());
    world.api->setCredential({"access",
                              Threadwork::OAuthCredential::Clock::now() + std::chrono::hours(1),
                              "refresh", "identity read mysubreddits vote"});
    // Serves the next "/best" fetch with a fixture and the given rate-limit headers, then fetches
    // and waits for it to finish, with a value or an error.
    auto answer = [&](const char* remaining, const char* used) {
        world.service.on("/best", Reply::fixture("listing-best-02.json")
                                      .withHeader("x-ratelimit-used", used)
                                      .withHeader("x-ratelimit-remaining", remaining)
                                      .withHeader("x-ratelimit-reset", "100"));
        bool done = false;
        auto handle =
            world.api
                ->fetchFrontpageLinks(Threadwork::FrontpageCategory::home,
                                      Threadwork::FrontpageSortOrder::best, {})
                .subscribe([&](const auto&) { done = true; }, [&](const auto&) { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    };
    // "590.0" shows as 590, with no warning.
    answer("590.0", "10");
    ASSERT_TRUE(waitUntil([&] { return !line->text().isEmpty(); }));
    EXPECT_EQ(line->text(), "590 requests left · resets in 100 s");
    EXPECT_FALSE(line->property("warning").toBool());
    // Lets the new text lay the status bar out before its place is measured.
    QApplication::processEvents();
    const int textRight = line->mapTo(&window(), line->contentsRect().topRight()).x();
    EXPECT_LE(textRight, window().width() - 8) << "the text keeps clear of the window's edge";
    const QColor normal = line->palette().color(QPalette::WindowText);

    // 4 left turns the warning on and changes the label's text colour.
    answer("4.0", "596");
    ASSERT_TRUE(waitUntil([&] { return line->text().startsWith("4 "); }));
    EXPECT_TRUE(line->property("warning").toBool());
    EXPECT_NE(line->palette().color(QPalette::WindowText), normal);
}

}  // namespace
