/*
 * Tests the onboarding window: its size and flags, the welcome and sign-in page texts and layouts,
 * the cross-fade between the pages, and the sign-in flow through the browser. The Onboarding
 * fixture builds the window controller over a fake sign-in world. It passes a browser callback
 * that records each opened address and reports whether a browser is available. sendSignInRequest
 * opens an authorize address carrying a new state. handleAuthCallback then accepts only the latest
 * state, only once, and starts a token exchange against the fake service. Asynchronous steps are
 * awaited with waitUntil or short spins of the event loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrlQuery>

#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/sync/AccountService.h"
#include "Tavrin/ui/onboarding/OnboardingViewController.h"
#include "Tavrin/ui/onboarding/OnboardingWindowController.h"
#include "Tavrin/ui/onboarding/WelcomeViewController.h"
#include "Tavrin/ui/support/ProgressIndicatorView.h"
#include "Tavrin/ui/support/TintedImageView.h"
#include "UiTesting.h"
#include "support/EventLoop.h"

using namespace Tavrin;
using TestSupport::waitUntil;

namespace {

// The error text expected for any callback whose state is not the awaited one; the tests compare
// it verbatim.
const QString unexpectedState = "Internal error, got unexpected state.";

// The application's base point size. The page fonts are checked as offsets from it, such as +30
// for titles.
double standardSize() {
    return QApplication::font().pointSizeF();
}

// Returns the decoded "state" query item, or an empty string if there is none.
QString stateOf(const QUrl& address) {
    return QUrlQuery(address).queryItemValue("state", QUrl::FullyDecoded);
}

class Onboarding : public ::testing::Test {
protected:
    // The callback stands in for launching a browser. It records the address and returns
    // browserAvailable, which a test may flip before its next request. The window is shown at
    // once, so isVisible checks mean something.
    Onboarding() {
        controller = OnboardingWindowController::create(
            registry, UiTesting::SignInDependencies(world), [this](const QUrl& address) {
                opened.push_back(address);
                return browserAvailable;
            });
        controller->window()->show();
    }

    // The sign-in controller already exists while the welcome page is in front, so tests can drive
    // it before getStarted.
    SignInViewController& signIn() { return *controller->signInViewController(); }
    std::size_t tokenRequests() const {
        return world.service.requests("/api/v1/access_token").size();
    }
    // The static_cast holds only while the welcome page is still the content, that is, before
    // getStarted has run.
    void getStarted() {
        auto* welcome = static_cast<WelcomeViewController*>(
            controller->viewController()->contentViewController());
        welcome->getStartedButton()->click();
    }
    // The sign-in page in front, the fade over.
    void showSignIn() {
        // The QPointer turns null when the welcome widget is deleted at the end of the fade; that
        // deletion marks the sign-in page as fully in front.
        QPointer<QWidget> welcome = controller->viewController()->contentViewController();
        getStarted();
        ASSERT_TRUE(waitUntil([&] { return welcome.isNull(); }));
    }

    // world and registry are declared before controller, so they are built before it and destroyed
    // after it.
    TestSupport::SignInWorld world;
    UiTesting::Registry registry;
    std::vector<QUrl> opened;
    bool browserAvailable = true;
    std::shared_ptr<OnboardingWindowController> controller;
};

TEST_F(Onboarding, WindowIsTitledAndClosableAtItsFixedSize) {
    QWidget* window = controller->window();
    EXPECT_EQ(window->windowTitle(), "Welcome to Tavrin");
    // The window stays at 700×500. It has a title and a close button but no minimise or maximise
    // button.
    EXPECT_EQ(window->size(), QSize(700, 500));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << "closing it quits the program";
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // The registry holds this one controller while the window lives; a later test sees it empty
    // after sign-in.
    EXPECT_EQ(registry.controllers.size(), 1u);
}

TEST_F(Onboarding, WelcomePageTextsAndLayout) {
    auto* welcome =
        dynamic_cast<WelcomeViewController*>(controller->viewController()->contentViewController());
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->geometry(), controller->window()->rect());

    EXPECT_EQ(welcome->welcomeLabel()->text(), "Welcome to Tavrin");
    EXPECT_DOUBLE_EQ(welcome->welcomeLabel()->font().pointSizeF(), standardSize() + 30);
    EXPECT_EQ(welcome->welcomeLabel()->font().weight(), QFont::Light);
    EXPECT_EQ(welcome->subtitleLabel()->text(), "A native Reddit client for Linux");
    EXPECT_DOUBLE_EQ(welcome->subtitleLabel()->font().pointSizeF(), standardSize() + 5);
    EXPECT_EQ(welcome->subtitleLabel()->palette().color(QPalette::WindowText),
              NamedColors::fromResources().color(ColorRole::secondaryLabel, welcome->palette()));
    EXPECT_EQ(welcome->imageView()->imageName(), "person2");
    EXPECT_EQ(welcome->imageView()->tint(), ColorRole::systemBlue);
    EXPECT_EQ(welcome->getStartedButton()->text(), "Get Started");

    // Margins 40 and 20 around the stack, 20 above the 60-point bar along the bottom.
    const QRect bar = welcome->buttonBarContainerView()->geometry();
    // The 60-pixel bar spans the full width along the bottom, from y = 500 - 60 = 440.
    EXPECT_EQ(bar, QRect(0, 500 - 60, 700, 60));
    const QRect label = welcome->welcomeLabel()->geometry();
    EXPECT_EQ(welcome->topSpacerView()->geometry().top(), 20);
    EXPECT_EQ(welcome->topSpacerView()->geometry().left(), 40);
    EXPECT_EQ(welcome->topSpacerView()->geometry().width(), 700 - 80);
    // The bottom spacer ends 20 pixels above the bar, at 440 - 20 = 420.
    EXPECT_EQ(welcome->bottomSpacerView()->geometry().bottom() + 1, bar.top() - 20);
    // Equal spacers above and below, to within a pixel, centre the stack vertically.
    EXPECT_NEAR(welcome->topSpacerView()->height(), welcome->bottomSpacerView()->height(), 1);
    EXPECT_GT(welcome->topSpacerView()->height(), 0);
    // Spacing 10 between the items; everything centred across.
    EXPECT_EQ(label.top(), welcome->topSpacerView()->geometry().bottom() + 1 + 10);
    EXPECT_EQ(welcome->subtitleLabel()->geometry().top(), label.bottom() + 1 + 10);
    // 350 is half of the 700-pixel width.
    EXPECT_NEAR(label.center().x(), 350, 1);
    EXPECT_NEAR(welcome->imageView()->geometry().center().x(), 350, 1);
    const QRect button = welcome->getStartedButton()->geometry();
    EXPECT_NEAR(button.center().x(), 350, 1);
    // This centre is in the bar's coordinates: half of its 60-pixel height.
    EXPECT_NEAR(button.center().y(), 30, 1);
}

TEST_F(Onboarding, SignInPageTextsAndLayout) {
    showSignIn();
    SignInViewController& page = signIn();
    EXPECT_EQ(page.geometry(), controller->window()->rect());
    EXPECT_EQ(page.titleLabel()->text(), "Connect Reddit");
    EXPECT_DOUBLE_EQ(page.titleLabel()->font().pointSizeF(), standardSize() + 30);
    EXPECT_EQ(page.titleLabel()->font().weight(), QFont::Light);
    EXPECT_EQ(page.subtitleLabel()->text(),
              "Your data and credentials are stored securely on your device.");
    EXPECT_DOUBLE_EQ(page.subtitleLabel()->font().pointSizeF(), standardSize());
    EXPECT_EQ(page.buttonExplainerLabel()->text(),
              "Open your browser to give Tavrin permission to access your Reddit account.");
    EXPECT_EQ(page.openInBrowserButton()->text(), "Open Browser");
    EXPECT_EQ(page.imageView()->imageName(), "person2");
    EXPECT_EQ(page.imageView()->tint(), ColorRole::systemBlue);

    // The error label, the loading overlay and the manual-address view all start hidden.
    EXPECT_FALSE(page.errorLabel()->isVisible());
    EXPECT_DOUBLE_EQ(page.errorLabel()->font().pointSizeF(), standardSize() - 2);
    EXPECT_EQ(page.errorLabel()->palette().color(QPalette::WindowText),
              NamedColors::fromResources().color(ColorRole::systemRed, page.palette()));
    EXPECT_FALSE(page.loadingFullscreenView()->isVisible());
    EXPECT_FALSE(page.loadingIndicator()->isVisible());
    EXPECT_EQ(page.loadingIndicator()->size(), QSize(20, 20));
    // The loading overlay covers the whole page.
    EXPECT_EQ(page.loadingFullscreenView()->geometry(), page.rect());
    EXPECT_FALSE(page.manualAddressView()->isVisible());

    EXPECT_EQ(page.titleLabel()->geometry().top(), 20);
    // The button's bottom edge sits 20 above the window's bottom, at 480.
    EXPECT_EQ(page.openInBrowserButton()->geometry().bottom() + 1, 500 - 20);
    EXPECT_EQ(page.aboveImageSpacerView()->geometry().left(), 40);
    EXPECT_EQ(page.aboveImageSpacerView()->width(), 700 - 80);
    EXPECT_NEAR(page.aboveImageSpacerView()->height(), page.belowImageSpacerView()->height(), 1);
    EXPECT_EQ(page.subtitleLabel()->geometry().top(),
              page.titleLabel()->geometry().bottom() + 1 + 10);
}

TEST_F(Onboarding, GetStartedCrossFadesToTheSignInPage) {
    // The fade is checked at two moments: right after the click, and again once the welcome widget
    // has been deleted.
    QPointer<QWidget> welcome = controller->viewController()->contentViewController();
    getStarted();
    // Under way: the sign-in page is the page now, fading in over the welcome page.
    EXPECT_EQ(controller->viewController()->contentViewController(), &signIn());
    ASSERT_FALSE(welcome.isNull());
    EXPECT_TRUE(welcome->isVisible());
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(signIn().graphicsEffect());
    ASSERT_NE(fade, nullptr);
    // During the fade the sign-in page carries an opacity effect below 1. Afterwards the effect is
    // removed entirely, not just set to 1.
    EXPECT_LT(fade->opacity(), 1.0);

    // Over: the welcome page is gone and the sign-in page is drawn as it is.
    ASSERT_TRUE(waitUntil([&] { return welcome.isNull(); }));
    EXPECT_TRUE(signIn().isVisible());
    EXPECT_EQ(signIn().graphicsEffect(), nullptr);
}

TEST_F(Onboarding, OpenBrowserAsksForTheFourScopesWithAFreshState) {
    // No state is awaited before the first request.
    EXPECT_EQ(signIn().state(), "");
    signIn().sendSignInRequest();
    signIn().sendSignInRequest();
    // Every request opens a new address whose state differs from the one before. Only the latest
    // state is remembered, and each is 36 characters long.
    ASSERT_EQ(opened.size(), 2u);
    const QUrlQuery query(opened[1]);
    EXPECT_EQ(opened[1].path(), "/api/v1/authorize");
    EXPECT_EQ(query.queryItemValue("redirect_uri"), "tavrin://auth/callback");
    // The scope is checked decoded, as four space-separated names.
    EXPECT_EQ(query.queryItemValue("scope", QUrl::FullyDecoded), "identity read mysubreddits vote");
    EXPECT_EQ(stateOf(opened[1]).toStdString(), signIn().state());
    EXPECT_NE(stateOf(opened[0]), stateOf(opened[1]));
    EXPECT_EQ(stateOf(opened[1]).size(), 36);
}

TEST_F(Onboarding, NoCallbackIsAcceptedBeforeTheFirstRequest) {
    // The awaited state is empty before any request, yet an empty callback state must still be
    // refused.
    for (const QString& state : {QString(""), QString("anything")}) {
        signIn().handleAuthCallback(state, "code");
        EXPECT_EQ(signIn().errorMessage(), unexpectedState) << state.toStdString();
        // isVisibleTo is used because the sign-in page is not on screen yet; it checks that the
        // label is shown within the page.
        EXPECT_TRUE(signIn().errorLabel()->isVisibleTo(&signIn()));
    }
    // The spin gives any wrongly started exchange time to reach the fake service before the
    // request count is checked.
    TestSupport::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(tokenRequests(), 0u);
}

TEST_F(Onboarding, OnlyTheLatestRequestsStateIsAccepted) {
    showSignIn();
    signIn().sendSignInRequest();
    signIn().sendSignInRequest();
    // The first request's state was replaced by the second, so it is refused and no overlay
    // appears.
    signIn().handleAuthCallback(stateOf(opened[0]), "code");
    EXPECT_EQ(signIn().errorMessage(), unexpectedState);
    EXPECT_FALSE(signIn().loadingFullscreenView()->isVisible());

    signIn().handleAuthCallback(stateOf(opened[1]), "code");
    // An accepted state shows the overlay and its spinning indicator at once, before the exchange
    // has answered.
    EXPECT_TRUE(signIn().loadingFullscreenView()->isVisible());
    EXPECT_TRUE(signIn().loadingIndicator()->isAnimating());
    ASSERT_TRUE(waitUntil([&] { return world.storedAccounts() == 1; }));
    EXPECT_EQ(tokenRequests(), 1u);
    const auto request = world.service.requests("/api/v1/access_token").front();
    EXPECT_TRUE(request.body.contains("code=code"));
    EXPECT_TRUE(request.body.contains("redirect_uri=tavrin://auth/callback"));
}

// The browser hands the same address back twice (a reload, a second click): one exchange.
TEST_F(Onboarding, AStateIsAcceptedOnce) {
    showSignIn();
    signIn().sendSignInRequest();
    signIn().handleAuthCallback(stateOf(opened[0]), "code");
    // The first callback uses up the state, so the identical second one is refused. The spin shows
    // that no second exchange follows.
    signIn().handleAuthCallback(stateOf(opened[0]), "code");
    EXPECT_EQ(signIn().errorMessage(), unexpectedState);
    ASSERT_TRUE(waitUntil([&] { return world.storedAccounts() == 1; }));
    TestSupport::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(tokenRequests(), 1u);
}

TEST_F(Onboarding, AForeignStateThenTheRightOneStillSignsIn) {
    showSignIn();
    signIn().sendSignInRequest();
    // A wrong state leaves the awaited state in place, so the right one still signs in afterwards.
    signIn().handleAuthCallback("forged", "code");
    EXPECT_EQ(signIn().errorMessage(), unexpectedState);
    EXPECT_TRUE(signIn().errorLabel()->isVisible());
    EXPECT_FALSE(signIn().loadingFullscreenView()->isVisible());
    EXPECT_EQ(signIn().errorLabel()->text(), unexpectedState);

    signIn().handleAuthCallback(stateOf(opened[0]), "code");
    ASSERT_TRUE(waitUntil([&] { return world.storedAccounts() == 1; }));
}

TEST_F(Onboarding, SuccessStoresTheCredentialFirstAndClosesTheWindowAfterTheSave) {
    showSignIn();
    // What the program's coordinator would see when the account appears.
    std::optional<bool> signedInWhenAccountAppeared;
    // Records whether the API was already signed in when the account was stored. It must be true:
    // the credential is set before the account is inserted.
    auto watch = AccountService(world.store).accountInserted().subscribe([&](const RedditAccount&) {
        signedInWhenAccountAppeared = world.api->isSignedIn();
    });
    // The store as the window closes.
    std::optional<std::size_t> accountsWhenClosed;
    // Records the stored-account count when the window closes. Returning false lets the close go
    // ahead.
    struct CloseWatch : QObject {
        std::function<void()> onClose;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Close) onClose();
            return false;
        }
    } closeWatch;
    closeWatch.onClose = [&] { accountsWhenClosed = world.storedAccounts(); };
    controller->window()->installEventFilter(&closeWatch);
    std::weak_ptr<OnboardingWindowController> weak = controller;
    QPointer<QWidget> window = controller->window();
    SignInViewController* page = controller->signInViewController();
    // The test drops its own reference. The controller must stay alive until the sign-in finishes,
    // then go away, as the expired weak pointer shows.
    controller.reset();

    page->sendSignInRequest();
    page->handleAuthCallback(stateOf(opened[0]), "abc");
    ASSERT_TRUE(waitUntil([&] { return weak.expired(); }));

    EXPECT_EQ(signedInWhenAccountAppeared, true);
    // One stored account at close means the save had finished before the window shut.
    EXPECT_EQ(accountsWhenClosed, 1u);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(registry.controllers.empty());
    ASSERT_TRUE(world.api->credential());
    EXPECT_FALSE(world.api->credential()->accessToken.empty());
    EXPECT_TRUE(world.stops.empty());
}

TEST_F(Onboarding, AFailedExchangeShowsTheErrorAndTakesTheOverlayAway) {
    // Every token exchange now fails with status 500.
    world.service.on("/api/v1/access_token",
                     TestSupport::Reply::json(500, R"({"message": "Internal Server Error"})"));
    showSignIn();
    signIn().sendSignInRequest();
    signIn().handleAuthCallback(stateOf(opened[0]), "abc");
    ASSERT_TRUE(waitUntil([&] { return signIn().errorMessage().has_value(); }));

    EXPECT_FALSE(signIn().errorMessage()->isEmpty());
    // The exchange failure must produce its own message, not the state-mismatch text.
    EXPECT_NE(signIn().errorMessage(), unexpectedState);
    EXPECT_TRUE(signIn().errorLabel()->isVisible());
    EXPECT_FALSE(signIn().loadingFullscreenView()->isVisible());
    EXPECT_FALSE(signIn().loadingIndicator()->isVisible());
    EXPECT_FALSE(signIn().loadingIndicator()->isAnimating());
    EXPECT_FALSE(world.api->isSignedIn());
    EXPECT_EQ(world.storedAccounts(), 0u);
    // After a failure the window stays open, with nothing stored and no sign-in.
    EXPECT_TRUE(controller->window()->isVisible());
    // The user tries again with a new request.
    world.service.on("/api/v1/access_token", TestSupport::Reply::fixture("token-exchange-01.json"));
    // The retry needs a new request, because the first request's state was used up by the failed
    // attempt.
    signIn().sendSignInRequest();
    signIn().handleAuthCallback(stateOf(opened[1]), "abc");
    ASSERT_TRUE(waitUntil([&] { return world.storedAccounts() == 1; }));
}

TEST_F(Onboarding, ACallbackWhileTheWelcomePageShowsIsHandledByTheSignInPage) {
    // Callbacks reach the sign-in controller even while the welcome page is in front.
    signIn().sendSignInRequest();
    signIn().handleAuthCallback("forged", "abc");
    EXPECT_EQ(signIn().errorMessage(), unexpectedState);
    // Seen once the user moves on.
    showSignIn();
    // The error set earlier is still shown once the sign-in page is in front.
    EXPECT_TRUE(signIn().errorLabel()->isVisible());
}

TEST_F(Onboarding, WithoutABrowserTheAddressIsOfferedToCopy) {
    showSignIn();
    browserAvailable = false;
    // The browser callback is still called, but because it reports failure, the address is offered
    // in a read-only field with a copy button.
    signIn().sendSignInRequest();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(signIn().manualAddressView()->isVisible());
    EXPECT_EQ(QUrl(signIn().manualAddressField()->text()), opened[0]);
    EXPECT_TRUE(signIn().manualAddressField()->isReadOnly());
    signIn().copyAddressButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), signIn().manualAddressField()->text());

    browserAvailable = true;
    // A request that reaches a browser hides the manual-address view again.
    signIn().sendSignInRequest();
    EXPECT_FALSE(signIn().manualAddressView()->isVisible());
}

TEST_F(Onboarding, TheProgramMayCloseTheWindow) {
    std::weak_ptr<OnboardingWindowController> weak = controller;
    // Closing from the program's side also ends with the controller released.
    controller->close();
    controller.reset();
    EXPECT_TRUE(waitUntil([&] { return weak.expired(); }));
}

}  // namespace
