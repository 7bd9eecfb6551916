/*
 * Tests three shared widgets by painting them with grab() and reading pixels, next to direct
 * checks on the values they compute. VoteButton shows its highlight when exactly one of active and
 * pressed holds, and resolves a colour role to the light or dark variant by the palette's window
 * colour. MiniToolbar places left items, then space, then right items inside its insets, and draws
 * a one-pixel separator along its bottom. AspectFillImageView crops the overflow evenly on both
 * sides and clips the rounded corners when it paints.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include "Tavrin/ui/support/AspectFillImageView.h"
#include "Tavrin/ui/support/MiniToolbar.h"
#include "Tavrin/ui/support/VoteButton.h"

using namespace Tavrin;

namespace {

// The colour in the middle of the arrow as drawn on screen.
QColor arrowColor(VoteButton& button) {
    // The button must already be sized, so that its centre pixel falls on the arrow.
    const QImage shot = button.grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

struct VoteButtonCase {
    bool active;
    bool pressed;
    bool highlighted;
};

TEST(VoteButton, ActiveShowsTheHighlightAndPressesToPlainAndTheReverse) {
    // Each case: highlighted is true exactly when active and pressed differ.
    for (const VoteButtonCase c : {VoteButtonCase{false, false, false},
                                   {false, true, true},
                                   {true, false, true},
                                   {true, true, false}}) {
        VoteButton button(VoteButton::Direction::up);
        button.resize(20, 20);
        button.setHighlightColor(QColor(Qt::red));
        button.setActive(c.active);
        button.setDown(c.pressed);
        EXPECT_EQ(button.showsHighlighted(), c.highlighted) << c.active << c.pressed;
        const QColor drawn = arrowColor(button);
        if (c.highlighted) {
            EXPECT_EQ(drawn.rgb(), QColor(Qt::red).rgb()) << c.active << c.pressed;
        } else {
            // The plain arrow: the secondary label grey over the window.
            EXPECT_TRUE(drawn.red() == drawn.green() && drawn.green() == drawn.blue())
                << c.active << c.pressed;
            // The grey must differ from the window, which shows the arrow was actually drawn.
            EXPECT_NE(drawn.rgb(), button.palette().color(QPalette::Window).rgb());
        }
    }
}

TEST(VoteButton, EachDirectionDrawsItsOwnArrowAndARoleFollowsThePalette) {
    VoteButton up(VoteButton::Direction::up);
    VoteButton down(VoteButton::Direction::down);
    for (VoteButton* b : {&up, &down}) {
        b->resize(20, 20);
        b->setActive(true);
    }
    // The two directions must paint different images.
    EXPECT_NE(up.grab().toImage(), down.grab().toImage());
    EXPECT_EQ(VoteButton::imageName(VoteButton::Direction::down), "vote-button-down");

    const NamedColors colors = NamedColors::fromResources();
    up.setHighlightColor(ColorRole::systemRed);
    EXPECT_EQ(up.highlightColor(), colors.color(ColorRole::systemRed, ColorScheme::light));
    QPalette dark = up.palette();
    // A dark window colour makes the same role resolve to its dark variant, which highlightColor
    // picks up after setPalette.
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x22));
    up.setPalette(dark);
    EXPECT_EQ(up.highlightColor(), colors.color(ColorRole::systemRed, ColorScheme::dark));
}

TEST(MiniToolbar, PlacesLeftItemsThenSpaceThenRightItemsWithinItsInsets) {
    MiniToolbar bar;
    auto* left = new QLabel("Left");
    auto* right = new QLabel("Right");
    bar.setLeftItems({left});
    bar.setRightItems({right});
    bar.resize(300, 40);
    bar.show();
    QApplication::processEvents();
    // The bar keeps toolbarHeight even though it was resized to 40.
    EXPECT_EQ(bar.height(), MiniToolbar::toolbarHeight);
    EXPECT_EQ(left->geometry().left(), 8);
    // right() is inclusive, so 300 - 8 - 1 = 291 leaves 8 pixels up to the 300-pixel edge.
    EXPECT_EQ(right->geometry().right(), 300 - 8 - 1);
    // The leading inset replaces the 8-pixel left inset.
    bar.setContentLeadingInset(70);
    QApplication::processEvents();
    EXPECT_EQ(left->geometry().left(), 70);

    const QImage shot = bar.grab().toImage();
    EXPECT_EQ(shot.pixelColor(150, 2), bar.backgroundColor());
    // The separator along the bottom edge.
    EXPECT_NE(shot.pixelColor(150, bar.height() - 1), bar.backgroundColor());
    // Background just above the last row, so the separator is a single pixel tall.
    EXPECT_EQ(shot.pixelColor(150, bar.height() - 2), bar.backgroundColor());
}

TEST(AspectFillImageView, CoversTheTargetAndCutsTheOverflowEvenly) {
    // A wide picture in a square keeps its full height and loses equal parts left and right.
    EXPECT_EQ(AspectFillImageView::sourceRect({200, 100}, {70, 70}), QRectF(50, 0, 100, 100));
    // A tall 100 by 300 picture in a square keeps its width of 100; the 200 extra rows are split
    // evenly, so the crop starts at y 100.
    EXPECT_EQ(AspectFillImageView::sourceRect({100, 300}, {50, 50}), QRectF(0, 100, 100, 100));

    QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    AspectFillImageView view;
    view.resize(40, 40);
    view.setImage(picture);
    view.setCornerRadius(8);
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(shot.pixelColor(20, 20).rgb(), QColor(Qt::blue).rgb());
    // The rounded corner is clipped: the window shows through.
    EXPECT_NE(shot.pixelColor(0, 0).rgb(), QColor(Qt::blue).rgb());
}

}  // namespace
