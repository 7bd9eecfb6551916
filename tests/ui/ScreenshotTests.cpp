/*
 * Takes screenshots of the onboarding pages, the About window, the main window and both
 * preferences panes, mostly in light and dark schemes, through TestSupport helpers. Along the way
 * it checks a few pixels against named colours and checks that the About window's lines fit. Each
 * scheme pass builds its own world, registry and controllers inside the inLightAndDark callback,
 * so no window is shared between schemes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "MainWindowTesting.h"
#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/ui/about/AboutWindowController.h"
#include "Tavrin/ui/onboarding/OnboardingViewController.h"
#include "Tavrin/ui/onboarding/OnboardingWindowController.h"
#include "Tavrin/ui/onboarding/WelcomeViewController.h"
#include "Tavrin/ui/preferences/PreferencesWindowController.h"
#include "Tavrin/ui/support/TintedImageView.h"
#include "UiTesting.h"
#include "support/EventLoop.h"
#include "support/Screenshots.h"

using namespace Tavrin;

namespace {

// Both pages in both schemes: the background is the named colour, and the picture is drawn in
// the system blue of that scheme.
TEST(OnboardingScreenshots, BothPagesInLightAndDark) {
    TestSupport::inLightAndDark([](const QString& scheme, const QPalette&) {
        TestSupport::SignInWorld world;
        UiTesting::Registry registry;
        auto controller = OnboardingWindowController::create(
            registry, UiTesting::SignInDependencies(world), [](const QUrl&) { return true; });
        controller->window()->show();
        const NamedColors colors = NamedColors::fromResources();
        // Only the scheme name "dark" selects the dark colours; any other name selects light.
        const ColorScheme expected = scheme == "dark" ? ColorScheme::dark : ColorScheme::light;

        // The cast relies on the welcome page being the content shown before Get Started is
        // clicked.
        auto* welcome = static_cast<WelcomeViewController*>(
            controller->viewController()->contentViewController());
        QImage shot = TestSupport::saveScreenshot(*welcome, "onboarding-welcome-" + scheme);
        // Pixel (5, 5) is near the corner and is taken to show the page background.
        EXPECT_EQ(shot.pixelColor(5, 5), colors.color("background-color", expected));
        // imageRect is in the image view's coordinates; shifting it by the view's offset inside
        // the page puts it in the screenshot's coordinates.
        const QRect picture = welcome->imageView()->imageRect().translated(
            welcome->imageView()->mapTo(welcome, QPoint()));
        // The probe sits left of centre by a seventh of the picture's width: 140 pixels wide gives
        // 20 pixels left. Only rgb is compared, ignoring alpha.
        EXPECT_EQ(shot.pixelColor(picture.center() + QPoint(-picture.width() / 7, 0)).rgb(),
                  colors.color(ColorRole::systemBlue, expected).rgb())
            << scheme.toStdString();

        // QPointer turns null when the welcome widget is destroyed, so the wait confirms the page
        // was replaced.
        QPointer<QWidget> old = welcome;
        welcome->getStartedButton()->click();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return old.isNull(); }));
        // The sign-in page is driven through a request and a callback before its screenshot is
        // taken.
        controller->signInViewController()->sendSignInRequest();
        controller->signInViewController()->handleAuthCallback("forged", "code");
        shot = TestSupport::saveScreenshot(*controller->signInViewController(),
                                           "onboarding-sign-in-" + scheme);
        EXPECT_EQ(shot.pixelColor(5, 5), colors.color("background-color", expected));
    });
}

// A fixed bundle identity. Version 1.2 and build 34 produce the "Version 1.2 (34)" label checked
// below, and bundleService hands back a fresh Bundle each time.
struct Bundle : BundleServiceType, HasBundleService {
    std::string bundleIdentifier() const override { return "app.tavrin.Test"; }
    std::string shortVersion() const override { return "1.2"; }
    std::string buildNumber() const override { return "34"; }
    std::string userAgent() const override { return {}; }
    std::shared_ptr<BundleServiceType> bundleService() const override {
        return std::make_shared<Bundle>();
    }
};

// Every line of the About window fits in it.
TEST(AboutScreenshot, NothingIsCutOff) {
    UiTesting::Registry registry;
    auto about = AboutWindowController::create(registry, Bundle());
    about->showWindow();
    QWidget* window = about->window();
    EXPECT_EQ(window->width(), 250);
    auto* view = about->viewController();
    for (QWidget* line : {static_cast<QWidget*>(view->appIconImageView()),
                          static_cast<QWidget*>(view->appNameLabel()),
                          static_cast<QWidget*>(view->appVersionLabel()),
                          static_cast<QWidget*>(view->copyrightLabel()),
                          static_cast<QWidget*>(view->appIconCopyrightLabel())}) {
        // Wrapping labels must be at least as tall as heightForWidth at their width; other lines
        // at least their size hint's height, so no text is clipped vertically.
        EXPECT_GE(line->height(), line->heightForWidth(line->width()) > 0
                                      ? line->heightForWidth(line->width())
                                      : line->sizeHint().height());
        // Every line ends at least 20 pixels above the window's bottom edge.
        EXPECT_LE(line->geometry().bottom(), window->height() - 20);
    }
    EXPECT_EQ(view->appVersionLabel()->text(), "Version 1.2 (34)");
    TestSupport::saveScreenshot(*window, "about-light");
}

// The main window in both schemes, with subreddits in the sidebar and the status line, and the
// preferences window's two panes.
TEST(MainWindowScreenshots, LightDarkAndPreferences) {
    TestSupport::inLightAndDark([](const QString& scheme, const QPalette&) {
        // Forgetting saved window settings keeps the previous scheme's geometry from shaping this
        // pass.
        UiTesting::forgetWindowSettings();
        UiTesting::MainWorld world;
        world.saveInBackground([](const std::shared_ptr<Graph::Context>& background) {
            for (const char* name : {"pics", "AskScience", "linux"})
                insertRecord<RedditSubreddit>(background).setName(name);
        });
        UiTesting::Registry registry;
        UiTesting::Commands commands;
        auto main = world.openMainWindow(registry, commands);
        main->detailViewModel().inputs().displayPost(world.insertPost());
        // The 100 ms spin lets the background save and the displayed post reach the widgets before
        // the shot.
        TestSupport::spin(std::chrono::milliseconds(100));
        const QImage shot = TestSupport::saveScreenshot(*main->window(), "main-window-" + scheme);
        // The screenshot is in device pixels: an 800×600 window at ratio 2 gives 1600×1200.
        EXPECT_EQ(shot.size(), main->window()->size() * main->window()->devicePixelRatio());

        auto preferences =
            PreferencesWindowController::create(registry, world.dependencies(), [] {});
        preferences->showWindow();
        TestSupport::saveScreenshot(*preferences->window(), "preferences-general-" + scheme);
        // The appearance pane is selected directly, without the toolbar action.
        preferences->showPane("appearance");
        TestSupport::saveScreenshot(*preferences->window(), "preferences-appearance-" + scheme);
    });
}

}  // namespace
