/*
 * Tests the main toolbar's configuration: which item identifiers it allows and shows by default,
 * how a saved list is filtered, how it round-trips through QSettings, and when an item may be
 * added. Every test uses one shared configuration object. The filtering rule set by these tests
 * is: drop unknown identifiers, keep only the first copy of an ordinary item, and let the three
 * spacer items repeat freely.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "Tavrin/ui/support/ToolbarConfiguration.h"

using namespace Tavrin;

namespace {

// Built once and shared by every test; the tests only call its const members.
const ToolbarConfiguration mainToolbar = ToolbarConfiguration::mainToolbar();

TEST(ToolbarConfiguration, TheMainToolbarsAllowedAndDefaultItems) {
    EXPECT_EQ(mainToolbar.name(), "MainToolbar");
    EXPECT_EQ(mainToolbar.allowedItems(),
              QStringList({"flexible-space", "separator", "space", "toggle-sidebar",
                           "compose-new-post", "open-in-browser", "share", "save",
                           "navigation-group", "voting-group", "search", "post-list-group"}));
    EXPECT_EQ(mainToolbar.defaultItems(),
              QStringList({"compose-new-post", "space", "navigation-group", "flexible-space",
                           "search", "flexible-space", "voting-group", "space", "save", "share",
                           "open-in-browser"}));
    // Previous and next post come only through customisation.
    EXPECT_FALSE(mainToolbar.defaultItems().contains("post-list-group"));
    // The default list already obeys the filtering rule, so filtering it changes nothing.
    EXPECT_EQ(mainToolbar.validated(mainToolbar.defaultItems()), mainToolbar.defaultItems());
}

// The first row drops the empty string and "vote-up", which is not allowed; only "voting-group"
// is. The second row keeps the first appearance of each item in its original order, so "share,
// search, share, search" becomes "share, search".
TEST(ToolbarConfiguration, ASavedListKeepsOnlyWhatTheToolbarCanShow) {
    const struct {
        const char* name;
        QStringList saved;
        QStringList kept;
    } rows[] = {
        {"unknown identifiers",
         {"search", "teleport", "", "vote-up", "share"},
         {"search", "share"}},
        {"second copies of an item", {"share", "search", "share", "search"}, {"share", "search"}},
        {"spaces repeat",
         {"space", "space", "flexible-space", "separator", "separator"},
         {"space", "space", "flexible-space", "separator", "separator"}},
        {"nothing", {}, {}},
    };
    // The row's name is added to any failure message, so it shows which case broke.
    for (const auto& row : rows) EXPECT_EQ(mainToolbar.validated(row.saved), row.kept) << row.name;
}

TEST(ToolbarConfiguration, SavedUnderItsNameAndReadBack) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
    // A fresh file has no "MainToolbar" key, so loading falls back to the defaults.
    EXPECT_EQ(mainToolbar.load(settings), mainToolbar.defaultItems());

    const QStringList arranged{"post-list-group", "flexible-space", "search", "toggle-sidebar"};
    mainToolbar.save(settings, arranged);
    // Flushing to disk lets the second QSettings read the list from the file rather than from the
    // first object's cache.
    settings.sync();
    QSettings reread(dir.filePath("settings.ini"), QSettings::IniFormat);
    EXPECT_EQ(reread.value("MainToolbar").toStringList(), arranged);
    EXPECT_EQ(mainToolbar.load(reread), arranged);

    // A list an older or newer program wrote.
    reread.setValue("MainToolbar", QStringList{"search", "future-item", "search", "save"});
    // Loading filters as well: "future-item" and the second "search" are dropped.
    EXPECT_EQ(mainToolbar.load(reread), QStringList({"search", "save"}));
    // A user who removed every item gets an empty toolbar, not the default one.
    mainToolbar.save(reread, {});
    // A stored empty list is not treated like a missing key, so it does not fall back to the
    // defaults.
    EXPECT_EQ(mainToolbar.load(reread), QStringList());
}

TEST(ToolbarConfiguration, OnlySpacesMayBeAddedTwice) {
    const QStringList items{"search", "space"};
    // "search" is already present and is not a spacer. "share" is allowed and absent. "vote-up" is
    // not allowed at all.
    EXPECT_FALSE(mainToolbar.canAdd(items, "search"));
    EXPECT_TRUE(mainToolbar.canAdd(items, "space"));
    EXPECT_TRUE(mainToolbar.canAdd(items, "share"));
    EXPECT_FALSE(mainToolbar.canAdd(items, "vote-up"));
}

}  // namespace
