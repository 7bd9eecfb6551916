#pragma once

#include <memory>

#include "Tavrin/ui/onboarding/SignInViewController.h"
#include "Tavrin/ui/support/WindowController.h"

namespace Tavrin {

class OnboardingViewController;

// The window shown while nobody is signed in: the welcome page, then the sign-in page. It closes
// itself once the sign-in is complete; closed by the user before that, the program quits (the
// shell's part).
class OnboardingWindowController : public WindowController {
    Q_OBJECT

public:
    using Dependencies = SignInViewController::Dependencies;
    static constexpr int contentWidth = 700;
    static constexpr int contentHeight = 500;

    static std::shared_ptr<OnboardingWindowController> create(
        WindowRegistry& registry, Dependencies dependencies,
        BrowserOpener openBrowser = systemBrowserOpener());

    OnboardingWindowController(WindowRegistry& registry, Dependencies dependencies,
                               BrowserOpener openBrowser);

    OnboardingViewController* viewController() const { return viewController_; }
    // Exists from the start, so that a callback reaches it whichever page is shown.
    SignInViewController* signInViewController() const { return signInViewController_; }

private:
    Dependencies dependencies_;
    OnboardingViewController* viewController_;
    SignInViewController* signInViewController_;
};

}  // namespace Tavrin
