/*
 * Tests the search field's suggestion popup in a main window opened from a MainWorld whose service
 * gives recorded replies. Each test types into the focused field, usually waits for ten
 * suggestions, then checks what arrow keys, Return, Escape, clicks and focus changes do: move the
 * selection, open a subreddit or a post, or close the popup while the field keeps the keyboard.
 * KeysReaching filters the toolbar's events to record which Up and Down presses got past the
 * field. hints() is null once the popup is closed, and shownRows() then gives -1.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include "MainWindowTesting.h"
#include "Tavrin/ui/main/MainSplitViewController.h"
#include "Tavrin/ui/main/MainWindowToolbar.h"
#include "Tavrin/ui/search/SearchHintViewController.h"
#include "Tavrin/ui/search/SearchHintWindowController.h"
#include "Tavrin/ui/sidebar/SidebarViewController.h"
#include "support/Screenshots.h"

using namespace Tavrin;
using namespace UiTesting;
using TestSupport::waitUntil;

namespace {

// The arrow keys that reach a widget (the search field passes them on to it when it does not
// use them).
struct KeysReaching : QObject {
    explicit KeysReaching(QWidget* widget) { widget->installEventFilter(this); }
    // Returns false for every event, so recording never swallows a key; the toolbar handles each
    // one as if no filter were there.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only Up and Down are kept, so a Return or a letter that reaches the toolbar leaves keys
        // unchanged.
        if (key == Qt::Key_Up || key == Qt::Key_Down) keys.push_back(key);
        return false;
    }
    std::vector<int> keys;
};

class SearchHints : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before each open so every test starts from the same window state.
        forgetWindowSettings();
        controller = world.openMainWindow(registry, commands);
        // expectFieldKeepsTheKeyboard compares the focus widget with the field, so the field must
        // hold focus from the start.
        field()->setFocus();
    }
    void TearDown() override {
        // Both the fixture's pointer and the registry's list are dropped, so no controller
        // outlives the test.
        controller.reset();
        registry.controllers.clear();
    }

    QLineEdit* field() { return controller->toolbar()->searchField(); }
    SearchHintWindowController* hints() { return controller->searchHintWindowController(); }
    int shownRows() {
        // -1 stands for "no popup", which tells a closed popup from an open one with zero rows.
        return hints() ? hints()->viewController()->listView()->model()->rowCount() : -1;
    }
    int selectedRow() { return hints()->viewController()->selectedRow(); }
    // Types into the field and waits for the service's suggestions (the recorded ten names).
    void typeAndWaitForSuggestions(const QString& text) {
        QTest::keyClicks(field(), text);
        // An ASSERT here returns only from this helper; the calling test keeps running after a
        // failure.
        ASSERT_TRUE(hints());
        ASSERT_TRUE(waitUntil([&] { return shownRows() == 10; }));
    }
    void expectFieldKeepsTheKeyboard() {
        EXPECT_EQ(QApplication::focusWidget(), field());
        EXPECT_EQ(QApplication::activeWindow(), controller->window());
    }
    QString feedSubreddit() {
        return QString::fromStdString(controller->feed().subreddit().value_or(""));
    }

    MainWorld world;
    Registry registry;
    Commands commands;
    std::shared_ptr<MainWindowController> controller;
};

TEST_F(SearchHints, KeysGoToTheFieldUntilThereIsSomethingToMove) {
    KeysReaching beyond(controller->toolbar());
    QSignalSpy returns(field(), &QLineEdit::returnPressed);
    QTest::keyClick(field(), Qt::Key_P);
    ASSERT_TRUE(hints());
    // Nothing listed yet (or nothing selected): the field gets every key.
    if (shownRows() == 0) {
        QTest::keyClick(field(), Qt::Key_Down);
        QTest::keyClick(field(), Qt::Key_Up);
        QTest::keyClick(field(), Qt::Key_Return);
        EXPECT_EQ(beyond.keys, std::vector<int>({Qt::Key_Down, Qt::Key_Up}));
        EXPECT_EQ(returns.count(), 1);
    }
    // The spies are reset once the ten rows arrive, so the next checks see only the keys that
    // follow.
    ASSERT_TRUE(waitUntil([&] { return shownRows() == 10; }));
    beyond.keys.clear();
    returns.clear();
    // With nothing selected, Up has no row to move to, so it is passed on just as before the list
    // filled.
    ASSERT_EQ(selectedRow(), -1);
    QTest::keyClick(field(), Qt::Key_Up);
    EXPECT_EQ(beyond.keys, std::vector<int>({Qt::Key_Up}));
    expectFieldKeepsTheKeyboard();
}

TEST_F(SearchHints, DownAndUpMoveTheSelectionWithinTheList) {
    KeysReaching beyond(controller->toolbar());
    typeAndWaitForSuggestions("python");
    EXPECT_TRUE(hints()->isShown());
    expectFieldKeepsTheKeyboard();

    // Down from no selection lands on row 0, not row 1.
    QTest::keyClick(field(), Qt::Key_Down);
    EXPECT_EQ(selectedRow(), 0);
    QTest::keyClick(field(), Qt::Key_Down);
    EXPECT_EQ(selectedRow(), 1);
    QTest::keyClick(field(), Qt::Key_Up);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_TRUE(beyond.keys.empty());
    // Up on the first row stays there, and the field gets the key.
    QTest::keyClick(field(), Qt::Key_Up);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(beyond.keys, std::vector<int>({Qt::Key_Up}));
    // Down on the last row too.
    for (int i = 0; i < 9; ++i) QTest::keyClick(field(), Qt::Key_Down);
    // Nine Downs from row 0 reach the last of the ten rows, row 9.
    EXPECT_EQ(selectedRow(), 9);
    QTest::keyClick(field(), Qt::Key_Down);
    EXPECT_EQ(selectedRow(), 9);
    // keys accumulates: only the Up from the top row and the Down from the bottom row, none from
    // moves inside the list.
    EXPECT_EQ(beyond.keys, std::vector<int>({Qt::Key_Up, Qt::Key_Down}));
    expectFieldKeepsTheKeyboard();
    // Moving the selection never writes a suggestion into the field.
    EXPECT_EQ(field()->text(), "python");
}

TEST_F(SearchHints, ReturnChoosesASubredditForTheListWhileTheSidebarKeepsItsRow) {
    auto& sidebar = controller->mainSplitViewController()->sidebarViewController()->viewModel();
    const auto before = controller->feed().objectID();
    QSignalSpy returns(field(), &QLineEdit::returnPressed);
    typeAndWaitForSuggestions("python");
    QTest::keyClick(field(), Qt::Key_Down);
    QTest::keyClick(field(), Qt::Key_Down);
    // Two Downs went from no selection to row 0 and then row 1, so row 1's name is the one Return
    // must open.
    const QString chosen =
        hints()->viewController()->listView()->model()->index(1, 0).data().toString();
    QTest::keyClick(field(), Qt::Key_Return);

    // The popup takes Return: the field's returnPressed is never emitted.
    EXPECT_EQ(returns.count(), 0);
    EXPECT_FALSE(hints());
    EXPECT_NE(controller->feed().objectID(), before);
    EXPECT_EQ(feedSubreddit(), chosen);
    EXPECT_EQ(controller->feed().subredditSortOrderRawValue(), "hot");
    // The new feed is saved: its context holds no pending changes.
    EXPECT_FALSE(controller->feed().context()->hasChanges());
    // The sidebar stays on Home even though the list now shows a subreddit.
    EXPECT_EQ(sidebar.currentSelectedItem(), MainWindowSidebarItem::home());
    expectFieldKeepsTheKeyboard();
}

TEST_F(SearchHints, APastedPostAddressIsLoadedInTheDetailPane) {
    std::vector<std::string> loading;
    auto handle = controller->detailViewModel().outputs().loadPostById().subscribe(
        [&](const std::string& id) { loading.push_back(id); });
    field()->setText("https://www.reddit.com/r/pics/comments/abc123/a_title/");
    // QLineEdit::setText does not emit textEdited, so it is emitted by hand to make the popup
    // react as it would to a paste.
    emit field()->textEdited(field()->text());
    ASSERT_TRUE(waitUntil([&] { return shownRows() == 1; }));
    EXPECT_EQ(hints()->viewController()->listView()->model()->index(0, 0).data().toString(),
              "https://www.reddit.com/r/pics/comments/abc123/a_title/");
    QTest::keyClick(field(), Qt::Key_Down);
    QTest::keyClick(field(), Qt::Key_Return);
    // The id is the path segment after "comments" in the pasted address, "abc123".
    EXPECT_EQ(loading, std::vector<std::string>({"abc123"}));
    EXPECT_FALSE(hints());
}

TEST_F(SearchHints, EscapeCloses) {
    typeAndWaitForSuggestions("python");
    QPointer<QWidget> window = hints()->window();
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(hints());
    // The QPointer clears only once the widget is really destroyed, so pending deferred deletions
    // are run first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    expectFieldKeepsTheKeyboard();
    EXPECT_EQ(field()->text(), "python");
}

TEST_F(SearchHints, AClickElsewhereClosesAndStillHappensAClickInsideDoesNot) {
    typeAndWaitForSuggestions("python");
    // On the window's edge, above the first suggestion.
    QTest::mouseClick(hints()->window(), Qt::LeftButton, {}, QPoint(20, 2));
    EXPECT_TRUE(hints());
    expectFieldKeepsTheKeyboard();

    // A click outside the popup both closes it and reaches the row beneath; sidebar row 1 is
    // Popular Posts.
    auto* sidebar = controller->mainSplitViewController()->sidebarViewController()->listView();
    const QRect popular = sidebar->visualRect(sidebar->model()->index(1, 0));
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, popular.center());
    EXPECT_FALSE(hints());
    // The click selected the row it fell on.
    EXPECT_EQ(controller->feed().frontpageCategoryRawValue(), "popular");
}

TEST_F(SearchHints, ClickingIntoAFieldWithTextReopensWithTheLastSuggestions) {
    typeAndWaitForSuggestions("python");
    QTest::keyClick(field(), Qt::Key_Escape);
    ASSERT_FALSE(hints());
    // A click inside the field, with its text kept from before, reopens the popup with no new
    // typing.
    QTest::mouseClick(field(), Qt::LeftButton, {}, QPoint(10, field()->height() / 2));
    ASSERT_TRUE(hints());
    EXPECT_TRUE(hints()->isShown());
    EXPECT_EQ(shownRows(), 10);
    // Hanging under the field, left edges aligned.
    EXPECT_EQ(hints()->window()->geometry().topLeft(),
              field()->mapToGlobal(QPoint(0, field()->height())));
    // At least 300 pixels wide, and exactly as tall as the view controller asks.
    EXPECT_GE(hints()->window()->width(), 300);
    EXPECT_EQ(hints()->window()->height(), hints()->viewController()->preferredHeight());

    QTest::keyClick(field(), Qt::Key_Escape);
    field()->clear();
    // With the field empty, the same click opens nothing.
    QTest::mouseClick(field(), Qt::LeftButton, {}, QPoint(10, field()->height() / 2));
    EXPECT_FALSE(hints());
}

TEST_F(SearchHints, TheProgramLosingTheDesktopsFocusCloses) {
    typeAndWaitForSuggestions("python");
    // What the platform reports when another program comes to the front.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(hints());
}

// The list is as tall as what it holds, says when it waits and when nothing matches, and
// Return with nothing highlighted opens what was typed.
TEST_F(SearchHints, TheListSaysWhatItIsDoingAndFitsItsRows) {
    // A parked reply is held until releaseParked, so the popup can be seen while it waits.
    world.service.on("/api/search_reddit_names",
                     std::vector<TestSupport::Reply>{
                         TestSupport::Reply::json(200, R"({"names": []})").parked()});
    QTest::keyClicks(field(), "zzqx");
    ASSERT_TRUE(hints());
    QLabel* status = hints()->viewController()->statusLabel();
    EXPECT_EQ(status->text(), "Searching\u2026");
    EXPECT_TRUE(status->isVisible());
    // The height with only the status line, used below to check that the "no match" text keeps it.
    const int oneLine = hints()->window()->height();
    EXPECT_LT(oneLine, 80) << "a status line, not a 200-pixel box";
    ASSERT_TRUE(waitUntil([&] {
        // Released on every poll, so the reply goes out even if the request arrives after the
        // first poll.
        world.service.releaseParked();
        return status->text() == "No subreddits match";
    }));
    EXPECT_EQ(hints()->window()->height(), oneLine);
    TestSupport::saveScreenshot(*hints()->window(), "search-no-match");

    // The next keystroke starts a new search, which now gets a 503.
    world.service.on("/api/search_reddit_names", TestSupport::Reply::json(503, "{}"));
    QTest::keyClick(field(), Qt::Key_Z);
    ASSERT_TRUE(
        waitUntil([&] { return status->text() == "Couldn't search: Reddit is having trouble."; }));
}

TEST_F(SearchHints, ReturnWithNothingHighlightedOpensTheTypedSubreddit) {
    const auto cases = std::vector<std::pair<QString, QString>>{
        {"r/AskScience", "AskScience"}, {"/r/linux/", "linux"}, {"python", "python"}};
    for (const auto& [typed, opened] : cases) {
        SCOPED_TRACE(typed.toStdString());
        // Cleared each pass so a case's text is not appended to the one before.
        field()->clear();
        QTest::keyClicks(field(), typed);
        ASSERT_TRUE(hints());
        // Return comes straight after typing, with no row highlighted, so the typed name opens
        // after losing its "r/" and slashes.
        QTest::keyClick(field(), Qt::Key_Return);
        EXPECT_FALSE(hints());
        EXPECT_EQ(feedSubreddit(), opened);
    }
    // Not a name: the first suggestion.
    field()->clear();
    // The space makes it no valid name, so Return falls back to the first suggestion, which must
    // be waited for.
    typeAndWaitForSuggestions("py thon");
    const QString first =
        hints()->viewController()->listView()->model()->index(0, 0).data().toString();
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(feedSubreddit(), first);
}

}  // namespace
