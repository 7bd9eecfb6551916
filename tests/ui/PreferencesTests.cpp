/*
 * Drives the preferences window through its controller. The fixture builds it over a MainWorld's
 * dependencies and a Registry, shows it, and counts calls to the sign-out callback instead of
 * removing anything. The tests switch panes from the toolbar actions, answer the sign-out
 * confirmation both ways, and close and reopen the window. They also move the appearance pane's
 * sliders and check button, then read the settings back from the world's appearance. One test
 * instead reads the title point size that a post list row view model publishes.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QToolBar>

#include "MainWindowTesting.h"
#include "Tavrin/presentation/PostListItemViewModel.h"
#include "Tavrin/ui/preferences/AppearancePreferenceViewController.h"
#include "Tavrin/ui/preferences/GeneralPreferenceViewController.h"
#include "Tavrin/ui/preferences/PreferencesWindowController.h"

using namespace Tavrin;
using namespace UiTesting;
using ImageSize = PostListAppearance::ImageSize;

namespace {

class Preferences : public ::testing::Test {
protected:
    void SetUp() override {
        // The callback only bumps signOuts, so a test can tell whether, and how many times, the
        // controller chose to sign out.
        preferences = PreferencesWindowController::create(registry, world.dependencies(),
                                                          [this] { ++signOuts; });
        // Shown in SetUp, so every test finds the window already open.
        preferences->showWindow();
    }
    // Shortcuts for the appearance pane and the post list settings that the appearance tests read
    // after each control change.
    AppearancePreferenceViewController& pane() { return *preferences->appearancePane(); }
    PostListAppearance& postList() { return world.appearance->postList(); }

    // Declared before preferences, so world and registry are built first and destroyed last; the
    // controller is released while both still exist.
    MainWorld world;
    Registry registry;
    int signOuts = 0;
    std::shared_ptr<PreferencesWindowController> preferences;
};

// The pane actions behave as an exclusive checkable group: triggering one unchecks the other and
// retitles the window after the chosen pane.
TEST_F(Preferences, TwoPanesSwitchedFromTheToolbar) {
    ASSERT_EQ(preferences->paneActions().size(), 2);
    EXPECT_EQ(preferences->paneActions()[0]->text(), "General");
    EXPECT_EQ(preferences->paneActions()[1]->text(), "Appearance");
    EXPECT_EQ(preferences->currentPane(), "general");
    EXPECT_EQ(preferences->generalPane()->size(), QSize(400, 300));
    EXPECT_TRUE(preferences->paneActions()[0]->isChecked());

    preferences->paneActions()[1]->trigger();
    EXPECT_EQ(preferences->currentPane(), "appearance");
    EXPECT_FALSE(preferences->paneActions()[0]->isChecked());
    EXPECT_EQ(preferences->window()->windowTitle(), "Appearance");
    EXPECT_EQ(pane().gridView()->contentsMargins(), QMargins(40, 40, 40, 40));

    preferences->paneActions()[0]->trigger();
    EXPECT_EQ(preferences->generalPane()->signOutButton()->text(), "Logout");
}

// Signing out removes what is stored: it asks first, and Cancel changes nothing.
TEST_F(Preferences, LogoutAsksBeforeSigningOut) {
    auto* general = preferences->generalPane();
    general->signOutButton()->click();
    QMessageBox* question = general->signOutConfirmation();
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->isVisible());
    EXPECT_EQ(question->text(), "Sign out of Tavrin?");
    EXPECT_EQ(signOuts, 0);
    // Cancel must not run the callback. The dialog goes away later, not at once, hence waitUntil
    // rather than a direct null check.
    question->button(QMessageBox::Cancel)->click();
    EXPECT_EQ(signOuts, 0);
    ASSERT_TRUE(waitUntil([&] { return general->signOutConfirmation() == nullptr; }));

    general->signOutButton()->click();
    // The confirming button is found by its text; clicking it runs the callback exactly once.
    for (QAbstractButton* button : general->signOutConfirmation()->buttons()) {
        if (button->text() == "Sign Out") button->click();
    }
    EXPECT_EQ(signOuts, 1);
}

TEST_F(Preferences, ClosingOnlyHidesTheWindowForTheNextTime) {
    // A weak_ptr watches the controller's lifetime without keeping it alive.
    std::weak_ptr<PreferencesWindowController> weak = preferences;
    preferences->paneActions()[1]->trigger();
    preferences->close();
    EXPECT_FALSE(preferences->window()->isVisible());
    // Drops the test's only strong reference. The controller then survives only if the registry
    // holds it.
    preferences.reset();
    // Spinning the event loop lets any deferred deletion happen before the check.
    TestSupport::spin(std::chrono::milliseconds(20));
    ASSERT_FALSE(weak.expired()) << "still registered";
    weak.lock()->showWindow();
    // Reopening shows the pane that was chosen before closing, not the first one.
    EXPECT_EQ(weak.lock()->currentPane(), "appearance");
}

TEST_F(Preferences, EachControlWritesItsSettingAsItMoves) {
    EXPECT_EQ(pane().postListPreviewSizeSlider()->minimum(), 0);
    EXPECT_EQ(pane().postListPreviewSizeSlider()->maximum(), 2);
    for (QSlider* text : {pane().postListTextSizeSlider(), pane().postDetailTextSizeSlider()}) {
        EXPECT_EQ(text->minimum(), -2);
        EXPECT_EQ(text->maximum(), 8);
        EXPECT_EQ(text->tickInterval(), 1);
        EXPECT_NE(text->tickPosition(), QSlider::NoTicks);
    }
    // The controls start where the settings are.
    EXPECT_EQ(pane().postListPreviewSizeSlider()->value(), 1);
    EXPECT_EQ(pane().postListTextSizeSlider()->value(), 0);
    EXPECT_TRUE(pane().postListDisplayVotingButton()->isChecked());

    // Slider positions 0, 1 and 2 map to small, medium and large. Visiting 0, 2, 1 changes the
    // value at every step and ends on the starting medium.
    for (const auto& [position, size] :
         {std::pair{0, ImageSize::small}, {2, ImageSize::large}, {1, ImageSize::medium}}) {
        pane().postListPreviewSizeSlider()->setValue(position);
        EXPECT_EQ(postList().previewImageSize.value(), size) << position;
    }
    // Both ends of the -2…8 range are written through unchanged, then a middle value.
    for (int value : {8, -2, 3}) {
        pane().postListTextSizeSlider()->setValue(value);
        EXPECT_EQ(postList().textSizeAdjustment.value(), value);
    }
    for (int value : {-2, 8, 1}) {
        pane().postDetailTextSizeSlider()->setValue(value);
        EXPECT_EQ(world.appearance->postDetail().textSizeAdjustment.value(), value);
    }
    // Moving the detail slider left the list's value at the 3 set earlier.
    EXPECT_EQ(postList().textSizeAdjustment.value(), 3) << "each slider writes its own";
    pane().postListDisplayVotingButton()->click();
    EXPECT_FALSE(postList().displayVotingButtons.value());
    pane().postListDisplayVotingButton()->click();
    EXPECT_TRUE(postList().displayVotingButtons.value());
}

// What an open window shows follows a slider at once: a row of its post list, as that list
// builds it over the window's own services, gets a larger title.
TEST_F(Preferences, AChangeReachesWhatAnOpenWindowShows) {
    Commands commands;
    auto main = world.openMainWindow(registry, commands);
    // The subscription delivers the current title at once, which is why one size is expected
    // before any change.
    PostListItemViewModel row(world.insertPost(), world.images, world.appearance);
    std::vector<double> titleSizes;
    auto handle = row.titleText().subscribe([&](const StyledText& title) {
        titleSizes.push_back(title.paragraphs().at(0).runs.at(0).style.pointSize);
    });
    ASSERT_EQ(titleSizes.size(), 1u);
    // The change arrives synchronously and adds the adjustment to the point size: a first size of
    // 13 must become 18.
    pane().postListTextSizeSlider()->setValue(5);
    ASSERT_EQ(titleSizes.size(), 2u);
    EXPECT_EQ(titleSizes[1], titleSizes[0] + 5);
    EXPECT_TRUE(main->window()->isVisible());
}

}  // namespace
