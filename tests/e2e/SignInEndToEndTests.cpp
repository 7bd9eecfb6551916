#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "Tavrin/presentation/AppearanceService.h"
#include "Tavrin/shell/AppDelegate.h"
#include "Tavrin/shell/BundleService.h"
#include "Tavrin/shell/SingleInstance.h"
#include "Tavrin/store/RedditStore.h"
#include "Tavrin/sync/AccountService.h"
#include "Tavrin/sync/ImageService.h"
#include "Tavrin/sync/RedditService.h"
#include "Tavrin/sync/SearchService.h"
#include "Tavrin/ui/detail/PostDetailListModel.h"
#include "Tavrin/ui/detail/PostDetailListView.h"
#include "Tavrin/ui/detail/PostDetailOrEmptyViewController.h"
#include "Tavrin/ui/detail/PostDetailViewController.h"
#include "Tavrin/ui/main/MainSplitViewController.h"
#include "Tavrin/ui/main/MainWindowController.h"
#include "Tavrin/ui/onboarding/OnboardingViewController.h"
#include "Tavrin/ui/onboarding/OnboardingWindowController.h"
#include "Tavrin/ui/onboarding/SignInViewController.h"
#include "Tavrin/ui/onboarding/WelcomeViewController.h"
#include "Tavrin/ui/postlist/PostListModel.h"
#include "Tavrin/ui/postlist/PostListViewController.h"
#include "Threadwork/client/RedditApi.h"
#include "Threadwork/client/keychain/Keychain.h"
#include "demo/DemoService.h"
#include "support/EventLoop.h"
#include "support/Screenshots.h"

using namespace Tavrin;
using namespace std::chrono_literals;

namespace {

// Its own keyring item and log subsystem, apart from the program's and the other tests'.
constexpr const char* bundleId = "app.tavrin.EndToEnd";

// The window as the display shows it, in the light and the dark palette, saved where
// TAVRIN_SHOTS_DIR says (for a person to look at) when set.
void shoot(QWidget& window, const QString& name) {
    if (TestSupport::screenshotFolder().isEmpty()) return;
    TestSupport::inLightAndDark([&](const QString& scheme, const QPalette&) {
        TestSupport::spin(300ms);
        TestSupport::saveScreenshot(window, name + "-" + scheme);
    });
}

// The program's services as it makes them at launch, against the demo world and in folders of
// the test's own: the real keyring of the session, a store file, the HTTP stack.
DependencyContainer servicesFor(const Demo::DemoService& demo, const QTemporaryDir& dir) {
    DependencyContainer::Services services;
    services.imageService = std::make_shared<ImageService>(
        ImageCacheSettings{dir.filePath("images"), ImageCacheSettings::defaultSizeBytes});
    auto store = std::make_shared<RedditStore>(dir.filePath("RedditStore.sqlite").toStdString());
    services.redditStore = store;
    services.appearanceService = std::make_shared<AppearanceService>();
    auto bundle = std::make_shared<BundleService>(BundleInfo{bundleId, "1.0", "1"});
    services.bundleService = bundle;
    const std::string base = demo.baseUrl().toStdString();
    auto api = Threadwork::RedditApi::create(bundle->userAgent(),
                                             std::make_shared<Threadwork::SecretServiceKeychain>(),
                                             {base, base, "tavrin-demo", bundleId});
    services.redditApi = api;
    services.searchService = std::make_shared<SearchService>(api);
    auto container = store->persistentContainer();
    services.redditService = std::make_shared<RedditService>(
        container->viewContext(), container->newBackgroundContext().value(), api, bundleId);
    return DependencyContainer(std::move(services));
}

QString browserLog() {
    QFile log(qEnvironmentVariable("TAVRIN_BROWSER_LOG"));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// The whole sign-in as a newcomer does it: Get Started, Open Browser; the desktop's browser
// (a stand-in script named by BROWSER) opens the demo world's authorisation page, follows Allow,
// and starts the program again with the callback address; that second process hands the address
// to this one over the single-instance socket and leaves; the main window opens.
TEST(SignInThroughTheBrowser, FromTheWelcomePageToTheMainWindow) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || qgetenv("BROWSER").isEmpty()) {
        GTEST_SKIP() << "runs under a virtual display with a stand-in browser (tests/e2e/run-e2e)";
    }
    QTemporaryDir dir;
    Demo::DemoService demo{Demo::DemoServiceOptions{}};
    ASSERT_TRUE(demo.listen(0));

    SingleInstance instance(SingleInstance::defaultServerPath());
    ASSERT_EQ(instance.start(QString::fromLatin1(SingleInstance::openWindowMessage)),
              SingleInstance::Role::primary)
        << instance.error().toStdString();
    AppDelegate delegate(servicesFor(demo, dir));
    std::vector<QString> messages;
    instance.onMessage = [&](const QString& text) {
        messages.push_back(text);
        delegate.handleMessage(text);
    };
    delegate.applicationDidFinishLaunching();

    AppCoordinator& coordinator = delegate.coordinator();
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            auto onboarding = coordinator.onboardingWindowController();
            return onboarding && onboarding->window()->isVisible();
        },
        20s));
    auto onboarding = coordinator.onboardingWindowController();
    QWidget& onboardingWindow = *onboarding->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&onboardingWindow));
    shoot(onboardingWindow, "e2e-welcome");

    auto* welcome =
        dynamic_cast<WelcomeViewController*>(onboarding->viewController()->contentViewController());
    ASSERT_NE(welcome, nullptr);
    QTest::mouseClick(welcome->getStartedButton(), Qt::LeftButton);
    SignInViewController* signIn = onboarding->signInViewController();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return signIn->isVisible(); }, 5s));
    shoot(onboardingWindow, "e2e-sign-in");

    QTest::mouseClick(signIn->openInBrowserButton(), Qt::LeftButton);
    const auto mainWindow = [&]() -> MainWindowController* {
        for (const auto& controller : coordinator.windowControllers()) {
            if (auto* main = dynamic_cast<MainWindowController*>(controller.get())) return main;
        }
        return nullptr;
    };
    ASSERT_TRUE(TestSupport::waitUntil([&] { return mainWindow() != nullptr; }, 60s))
        << "the browser's log:\n"
        << browserLog().toStdString();

    ASSERT_EQ(messages.size(), 1u) << "one hand-off from the second process";
    const QUrl callback(messages.front());
    EXPECT_EQ(callback.scheme(), "tavrin");
    EXPECT_EQ(callback.host(), "auth");
    EXPECT_TRUE(coordinator.dependencies().redditApi()->isSignedIn());
    EXPECT_TRUE(coordinator.fetchAccount().has_value());
    EXPECT_FALSE(onboardingWindow.isVisible())
        << "the onboarding window closes once the account is stored";
    onboarding.reset();
    EXPECT_FALSE(coordinator.onboardingWindowController()) << "and its controller goes";

    QWidget& window = *mainWindow()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The first page of the home feed arrives from the demo world.
    PostListViewController* list = mainWindow()->mainSplitViewController()->postListColumn().view;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return list->model().rowCount() > 10; }, 20s));
    TestSupport::spin(1s);
    shoot(window, "e2e-main-window");

    // Each kind of post of the demo world in the detail pane, as a user opens them.
    const std::pair<const char*, const char*> kinds[] = {
        {"Welcome to the demo world", "e2e-self-post"},
        {"A tall picture", "e2e-tall-picture"},
        {"A gallery", "e2e-gallery"},
        {"A short clip", "e2e-video"},
        {"A huge thread", "e2e-huge-thread"},
    };
    for (const auto& [title, name] : kinds) {
        int row = -1;
        for (int i = 0; i < list->model().rowCount() && row < 0; ++i) {
            if (list->model().row(i).title.plainText().startsWith(QLatin1String(title))) row = i;
        }
        ASSERT_GE(row, 0) << title;
        list->listView()->setCurrentIndex(list->model().index(row));
        TestSupport::spin(3s);
        shoot(window, name);
    }

    // The huge thread's comments, a few screens down, one of them chosen with the keyboard.
    PostDetailViewController* post =
        mainWindow()->mainSplitViewController()->detailColumn().view->postView();
    ASSERT_NE(post, nullptr);
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return post->model().comments().rowCount() > 100; }, 20s));
    post->listView()->setFocus();
    QScrollBar* bar = post->listView()->verticalScrollBar();
    bar->setValue(std::min(bar->maximum(), post->listView()->viewport()->height() * 3));
    QTest::keyClick(post->listView(), Qt::Key_Down);
    TestSupport::spin(1s);
    EXPECT_TRUE(post->model().isCommentRow(post->listView()->currentIndex().row()));
    shoot(window, "e2e-huge-thread-comments");
}

}  // namespace
