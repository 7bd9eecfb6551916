#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPalette>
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

using namespace Tavrin;

namespace {

QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2e));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x20));
    palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
    palette.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    return palette;
}

// The page as drawn, saved where TAVRIN_SHOTS_DIR says (for a person to look at) when set.
QImage shoot(QWidget& page, const QString& name) {
    QImage image = page.grab().toImage();
    const QString folder = qEnvironmentVariable("TAVRIN_SHOTS_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(name + ".png"));
    }
    return image;
}

// Both pages in both schemes: the background is the named colour, and the picture is drawn in
// the system blue of that scheme.
TEST(OnboardingScreenshots, BothPagesInLightAndDark) {
    const QPalette original = QApplication::palette();
    for (const auto& [scheme, palette] :
         {std::pair{QString("light"), original}, std::pair{QString("dark"), darkPalette()}}) {
        QApplication::setPalette(palette);
        TestSupport::SignInWorld world;
        UiTesting::Registry registry;
        auto controller = OnboardingWindowController::create(
            registry, UiTesting::SignInDependencies(world), [](const QUrl&) { return true; });
        controller->window()->show();
        const NamedColors colors = NamedColors::fromResources();
        const ColorScheme expected = scheme == "dark" ? ColorScheme::dark : ColorScheme::light;

        auto* welcome = static_cast<WelcomeViewController*>(
            controller->viewController()->contentViewController());
        QImage shot = shoot(*welcome, "onboarding-welcome-" + scheme);
        EXPECT_EQ(shot.pixelColor(5, 5), colors.color("background-color", expected));
        const QRect picture = welcome->imageView()->imageRect().translated(
            welcome->imageView()->mapTo(welcome, QPoint()));
        EXPECT_EQ(shot.pixelColor(picture.center() + QPoint(-picture.width() / 7, 0)).rgb(),
                  colors.color(ColorRole::systemBlue, expected).rgb())
            << scheme.toStdString();

        QPointer<QWidget> old = welcome;
        welcome->getStartedButton()->click();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return old.isNull(); }));
        controller->signInViewController()->sendSignInRequest();
        controller->signInViewController()->handleAuthCallback("forged", "code");
        shot = shoot(*controller->signInViewController(), "onboarding-sign-in-" + scheme);
        EXPECT_EQ(shot.pixelColor(5, 5), colors.color("background-color", expected));
    }
    QApplication::setPalette(original);
}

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
        EXPECT_GE(line->height(), line->heightForWidth(line->width()) > 0
                                      ? line->heightForWidth(line->width())
                                      : line->sizeHint().height());
        EXPECT_LE(line->geometry().bottom(), window->height() - 20);
    }
    EXPECT_EQ(view->appVersionLabel()->text(), "Version 1.2 (34)");
    shoot(*window, "about-light");
}

// The main window in both schemes, with subreddits in the sidebar and the status line, and the
// preferences window's two panes.
TEST(MainWindowScreenshots, LightDarkAndPreferences) {
    const QPalette original = QApplication::palette();
    for (const auto& [scheme, palette] :
         {std::pair{QString("light"), original}, std::pair{QString("dark"), darkPalette()}}) {
        QApplication::setPalette(palette);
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
        TestSupport::spin(std::chrono::milliseconds(100));
        const QImage shot = shoot(*main->window(), "main-window-" + scheme);
        EXPECT_EQ(shot.size(), main->window()->size() * main->window()->devicePixelRatio());

        auto preferences =
            PreferencesWindowController::create(registry, world.dependencies(), [] {});
        preferences->showWindow();
        shoot(*preferences->window(), "preferences-general-" + scheme);
        preferences->showPane("appearance");
        shoot(*preferences->window(), "preferences-appearance-" + scheme);
    }
    QApplication::setPalette(original);
}

}  // namespace
