/*
 * Wraps the About view in a window whose title bar has only a close button and no title. The
 * window is sized once: at the fixed content width and at the height the wrapped text needs there.
 */
#include "Tavrin/ui/about/AboutWindowController.h"

namespace Tavrin {

std::shared_ptr<AboutWindowController> AboutWindowController::create(WindowRegistry& registry,
                                                                     Dependencies dependencies) {
    return make<AboutWindowController>(registry, std::move(dependencies));
}

AboutWindowController::AboutWindowController(WindowRegistry& registry, Dependencies dependencies)
    : WindowController("AboutWindowController", registry), dependencies_(std::move(dependencies)) {
    auto window = std::make_unique<AboutViewController>(dependencies_);
    // The raw pointer is taken before the view's unique_ptr moves into setWindow, so
    // viewController still reaches it afterwards.
    viewController_ = window.get();
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    window->setWindowTitle(QString());
    // The wrapped lines decide the height at the fixed width.
    const int width = AboutViewController::contentWidth;
    const int height =
        window->hasHeightForWidth() ? window->heightForWidth(width) : window->sizeHint().height();
    window->setFixedSize(width, height);
    setWindow(std::move(window));
}

}  // namespace Tavrin
