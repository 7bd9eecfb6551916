#include <gtest/gtest.h>

#include <QAction>
#include <QListView>
#include <QPainter>
#include <QToolBar>
#include <functional>

#include "MainWindowTesting.h"
#include "Tavrin/ui/main/MainSplitViewController.h"
#include "Tavrin/ui/main/MainWindowToolbar.h"
#include "Tavrin/ui/preferences/PreferencesWindowController.h"
#include "Tavrin/ui/sidebar/SidebarListModel.h"
#include "Tavrin/ui/sidebar/SidebarViewController.h"
#include "Tavrin/ui/support/TintedIcon.h"
#include "Tavrin/ui/support/ToolbarConfiguration.h"
#include "support/Screenshots.h"

using namespace Tavrin;
using namespace UiTesting;

namespace {

constexpr QSize probeSize(48, 48);

QImage drawn(const QIcon& icon, QIcon::Mode mode = QIcon::Normal) {
    return icon.pixmap(probeSize, 1.0, mode)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The most opaque pixel: where the picture's colour shows best.
QPoint solidestPixel(const QImage& image) {
    QPoint best(-1, -1);
    int bestAlpha = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const int alpha = qAlpha(image.pixel(x, y)); alpha > bestAlpha) {
                bestAlpha = alpha;
                best = QPoint(x, y);
            }
    return best;
}

// Colours compared after undoing the alpha, which loses a step or two of each channel.
::testing::AssertionResult sameColour(const QColor& seen, const QColor& expected) {
    const int off =
        std::max({std::abs(seen.red() - expected.red()), std::abs(seen.green() - expected.green()),
                  std::abs(seen.blue() - expected.blue())});
    if (off <= 4) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "saw " << seen.name().toStdString() << ", expected " << expected.name().toStdString();
}

// One of the program's icons, where a user sees it.
struct Shown {
    const char* where;
    std::function<QIcon()> icon;
    // Drawn as this named picture would be, in this colour role and at most this size.
    const char* picture;
    QPalette::ColorRole role;
    qreal maxSide;
};

class ProgramIcons : public ::testing::Test {
protected:
    void SetUp() override {
        forgetWindowSettings();
        world.saveInBackground([](const std::shared_ptr<Graph::Context>& background) {
            insertRecord<RedditSubreddit>(background).setName("pics");
        });
        main = world.openMainWindow(registry, commands);
        preferences = PreferencesWindowController::create(registry, world.dependencies(), [] {});
        SidebarListModel* sidebar =
            main->mainSplitViewController()->sidebarViewController()->model();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return sidebar->subredditCount() == 1; }));
    }

    QIcon sidebarIcon(int row) const {
        const SidebarListModel* model =
            main->mainSplitViewController()->sidebarViewController()->model();
        return model->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
    }
    std::function<QIcon()> toolbarIcon(const QString& item) const {
        return [this, item] { return main->toolbar()->command(item)->icon(); };
    }

    std::vector<Shown> everyIcon() const {
        namespace Item = MainToolbarItem;
        const qreal bar = MainWindowToolbar::toolbarImageSide;
        const auto button = QPalette::ButtonText;
        return {
            {"toolbar: compose", toolbarIcon(Item::composeNewPost), "compose", button, bar},
            {"toolbar: open in browser", toolbarIcon(Item::openInBrowser), "open-in-browser",
             button, bar},
            {"toolbar: share", toolbarIcon(Item::share), "share", button, bar},
            {"toolbar: save", toolbarIcon(Item::save), "bookmark", button, bar},
            {"toolbar: back", toolbarIcon(Item::navigateBack), "navigate-back", button, bar},
            {"toolbar: forward", toolbarIcon(Item::navigateForward), "navigate-forward", button,
             bar},
            {"toolbar: previous post", toolbarIcon(Item::postListPreviousPost),
             "navigate-to-previous-post", button, bar},
            {"toolbar: next post", toolbarIcon(Item::postListNextPost), "navigate-to-next-post",
             button, bar},
            {"toolbar and View menu: toggle sidebar",
             [this] { return main->toggleSidebarAction()->icon(); }, "toggle-sidebar", button, bar},
            {"sidebar: home", [this] { return sidebarIcon(0); }, "sidebar-home", QPalette::Text, 0},
            {"sidebar: popular", [this] { return sidebarIcon(1); }, "sidebar-popular",
             QPalette::Text, 0},
            {"sidebar: all", [this] { return sidebarIcon(2); }, "sidebar-all", QPalette::Text, 0},
            {"sidebar: a subreddit", [this] { return sidebarIcon(3); }, "sidebar-subreddit",
             QPalette::Text, 0},
            {"preferences: general", [this] { return preferences->paneActions().at(0)->icon(); },
             "preferences-general", button, 0},
            {"preferences: appearance", [this] { return preferences->paneActions().at(1)->icon(); },
             "preferences-appearance", button, 0},
        };
    }

    MainWorld world;
    Registry registry;
    Commands commands;
    std::shared_ptr<MainWindowController> main;
    std::shared_ptr<PreferencesWindowController> preferences;
    NamedImages images = NamedImages::fromResources();
};

// Each place shows our own picture meant for it, the same on every desktop, whatever icon theme
// the desktop has or lacks.
TEST_F(ProgramIcons, EachPlaceShowsItsOwnPicture) {
    for (const Shown& shown : everyIcon()) {
        SCOPED_TRACE(shown.where);
        ASSERT_TRUE(images.contains(shown.picture)) << shown.picture;
        const QImage seen = drawn(shown.icon());
        EXPECT_EQ(seen, drawn(tintedIcon(images, shown.picture, shown.role, shown.maxSide)));
        EXPECT_NE(solidestPixel(seen), QPoint(-1, -1)) << "nothing drawn";
    }
}

// Pictures only the lead wires in, which must exist by the time they are asked for.
TEST(ProgramIconNames, PicturesKeptForLaterExist) {
    const NamedImages images = NamedImages::fromResources();
    for (const char* name : {"reload"}) {
        EXPECT_TRUE(images.contains(name)) << name;
        EXPECT_NE(solidestPixel(drawn(tintedIcon(images, name))), QPoint(-1, -1)) << name;
    }
}

// A switch to a dark palette while the window is open recolours every icon: a dark picture on a
// dark toolbar would vanish.
TEST_F(ProgramIcons, FollowAPaletteSwitchWhileTheWindowIsOpen) {
    TestSupport::PaletteGuard guard;
    std::vector<Shown> shownIcons = everyIcon();
    // The plain vote pictures are tinted too; a vote's coloured one is not.
    shownIcons.push_back(
        {"toolbar: upvote", toolbarIcon(MainToolbarItem::voteUp), "", QPalette::ButtonText, 0});
    shownIcons.push_back(
        {"toolbar: downvote", toolbarIcon(MainToolbarItem::voteDown), "", QPalette::ButtonText, 0});
    std::vector<QPoint> probes;
    for (const Shown& shown : shownIcons) {
        SCOPED_TRACE(shown.where);
        const QImage before = drawn(shown.icon());
        probes.push_back(solidestPixel(before));
        ASSERT_NE(probes.back(), QPoint(-1, -1));
        EXPECT_TRUE(sameColour(before.pixelColor(probes.back()),
                               QApplication::palette().color(shown.role)));
    }

    const QPalette dark = TestSupport::darkPalette();
    QApplication::setPalette(dark);
    for (std::size_t i = 0; i < shownIcons.size(); ++i) {
        SCOPED_TRACE(shownIcons[i].where);
        EXPECT_TRUE(sameColour(drawn(shownIcons[i].icon()).pixelColor(probes[i]),
                               dark.color(shownIcons[i].role)));
    }
    // The toolbar as drawn now shows light pictures, not the black of before.
    QToolBar* toolbar = main->toolbar();
    QWidget* composeButton = toolbar->widgetForAction(main->toolbar()->composeNewPostButton());
    ASSERT_NE(composeButton, nullptr);
    const QImage button = composeButton->grab().toImage();
    int lightPixels = 0;
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x)
            if (qGray(button.pixel(x, y)) > 0x90) ++lightPixels;
    EXPECT_GT(lightPixels, 0);
}

// A selected sidebar row is drawn in the highlight: its icon takes the highlighted text colour,
// and a disabled command's icon a colour apart from the usual one, in either palette.
TEST_F(ProgramIcons, SelectedAndDisabledIconsStandApart) {
    TestSupport::inLightAndDark([&](const QString&, const QPalette& palette) {
        const QImage selected = drawn(sidebarIcon(0), QIcon::Selected);
        EXPECT_TRUE(sameColour(selected.pixelColor(solidestPixel(selected)),
                               palette.color(QPalette::HighlightedText)));

        const QIcon share = main->toolbar()->shareButton()->icon();
        const QImage normal = drawn(share);
        const QImage disabled = drawn(share, QIcon::Disabled);
        const QPoint probe = solidestPixel(normal);
        EXPECT_NE(disabled.pixel(probe), normal.pixel(probe));
    });
}

// Every icon at a glance in both palettes, saved where TAVRIN_SHOTS_DIR says, for a person to
// judge.
TEST_F(ProgramIcons, SheetForAPersonToLookAt) {
    if (TestSupport::screenshotFolder().isEmpty()) GTEST_SKIP() << "TAVRIN_SHOTS_DIR is not set";
    const std::vector<Shown> shownIcons = everyIcon();
    TestSupport::inLightAndDark([&](const QString& scheme, const QPalette& palette) {
        const int cell = 52;
        QImage sheet(QSize(cell * int(shownIcons.size()), cell * 3), QImage::Format_ARGB32);
        sheet.fill(palette.color(QPalette::Window));
        QPainter painter(&sheet);
        auto place = [&](int column, int row, const QImage& image) {
            painter.drawImage(QPoint(column * cell + (cell - image.width()) / 2,
                                     row * cell + (cell - image.height()) / 2),
                              image);
        };
        for (std::size_t i = 0; i < shownIcons.size(); ++i) {
            // As used at 16 and 24 pixels, magnified to show the pixels; then the picture
            // itself, large.
            const QIcon asUsed = shownIcons[i].icon();
            for (const auto& [row, side] : {std::pair{0, 16}, std::pair{1, 24}})
                place(int(i), row,
                      asUsed.pixmap(QSize(side, side), 1.0).toImage().scaled(2 * side, 2 * side));
            place(int(i), 2,
                  tintedIcon(images, shownIcons[i].picture).pixmap(QSize(32, 32), 1.0).toImage());
        }
        painter.end();
        EXPECT_TRUE(TestSupport::saveScreenshot(sheet, "icons-" + scheme));
    });
}

}  // namespace
