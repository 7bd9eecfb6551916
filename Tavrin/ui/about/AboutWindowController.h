/*
 * Declares the controller for the About window. create passes the registry and dependencies to
 * make, and viewController gives a non-owning pointer to the view built in the constructor.
 */
#pragma once

#include <memory>

#include "Tavrin/ui/about/AboutViewController.h"
#include "Tavrin/ui/support/WindowController.h"

namespace Tavrin {

class AboutWindowController : public WindowController {
    Q_OBJECT

public:
    using Dependencies = AboutViewController::Dependencies;

    static std::shared_ptr<AboutWindowController> create(WindowRegistry& registry,
                                                         Dependencies dependencies);
    AboutWindowController(WindowRegistry& registry, Dependencies dependencies);

    AboutViewController* viewController() const { return viewController_; }

private:
    Dependencies dependencies_;
    AboutViewController* viewController_;
};

}  // namespace Tavrin
