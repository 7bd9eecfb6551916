/*
 * Creates the onboarding window: a fixed-size OnboardingViewController that first shows the
 * welcome page, with the sign-in page built up front but kept hidden. "Get started" cross-fades to
 * sign-in, and a completed sign-in closes the window. Both callbacks hold a QPointer to the
 * controller, so they do nothing once it is gone.
 */
#include "Tavrin/ui/onboarding/OnboardingWindowController.h"

#include <QCloseEvent>
#include <QPointer>

#include "Tavrin/ui/onboarding/OnboardingViewController.h"
#include "Tavrin/ui/onboarding/WelcomeViewController.h"

namespace Tavrin {

std::shared_ptr<OnboardingWindowController> OnboardingWindowController::create(
    WindowRegistry& registry, Dependencies dependencies, BrowserOpener openBrowser) {
    return make<OnboardingWindowController>(registry, std::move(dependencies),
                                            std::move(openBrowser));
}

OnboardingWindowController::OnboardingWindowController(WindowRegistry& registry,
                                                       Dependencies dependencies,
                                                       BrowserOpener openBrowser)
    : WindowController("OnboardingWindowController", registry),
      dependencies_(std::move(dependencies)) {
    auto window = std::make_unique<OnboardingViewController>();
    // A plain pointer is kept because ownership of the window moves to setWindow below.
    viewController_ = window.get();
    auto* welcome = new WelcomeViewController(viewController_);
    signInViewController_ =
        new SignInViewController(dependencies_, std::move(openBrowser), viewController_);
    // Hidden so that, as a child not yet in the layout, it does not show over the welcome page
    // before it is embedded.
    signInViewController_->hide();
    // Not animated: there is no page yet to fade from.
    viewController_->setContentViewController(welcome, false);

    // CustomizeWindowHint with only the title and close hints leaves out the minimise and maximise
    // buttons.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    window->setWindowTitle(tr("Welcome to Tavrin"));
    // A fixed size, so the user cannot resize the window.
    window->setFixedSize(contentWidth, contentHeight);
    setWindow(std::move(window), QStringLiteral("Onboarding Window"));

    QPointer<OnboardingWindowController> controller(this);
    welcome->getStartedClicked = [controller] {
        if (controller)
            controller->viewController_->setContentViewController(controller->signInViewController_,
                                                                  true);
    };
    signInViewController_->signInCompleted = [controller] {
        if (controller) controller->close();
    };
}

}  // namespace Tavrin
