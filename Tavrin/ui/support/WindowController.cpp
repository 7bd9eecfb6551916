/*
 * Ties a window's lifetime to its controller. `setWindow` takes ownership of the window, makes the
 * controller its event filter and restores any saved geometry. The filter intercepts the window's
 * close, lets `acceptsClose` refuse it, and otherwise saves the geometry and queues the registry's
 * release of the controller. The destructor also saves the geometry when the window is still
 * visible and no close was handled. `showWindow` adds Ctrl+W and Ctrl+Q actions when the window
 * has none on those keys.
 */
#include "Tavrin/ui/support/WindowController.h"

#include <QAction>
#include <QCloseEvent>
#include <QSettings>
#include <QWidget>
#include <cstdio>

#include "Basalt/log/Logger.h"
#include "TavrinConfig.h"

namespace Tavrin {

WindowController::WindowController(std::string className, WindowRegistry& registry)
    : className_(std::move(className)), registry_(registry) {}

WindowController::~WindowController() {
    if (window_) {
        // Quitting with the window open: keep where it was.
        if (!closed_ && window_->isVisible()) saveFrame();
        window_->removeEventFilter(this);
        window_.reset();
    }
    Basalt::Logger(TavrinConfig::bundleId, "App")
        .debug("Window memory management debug: %{public}@[%{public}@].deinit", className_,
               objectIdentity());
}

void WindowController::setWindow(std::unique_ptr<QWidget> window, QString frameAutosaveName) {
    window_ = std::move(window);
    frameAutosaveName_ = std::move(frameAutosaveName);
    // `window` must not be null; it is dereferenced here.
    window_->installEventFilter(this);
    if (frameAutosaveName_.isEmpty()) return;
    const QByteArray frame = QSettings().value(frameAutosaveName_).toByteArray();
    // Nothing saved yet gives an empty array, and the window keeps its built size.
    if (!frame.isEmpty()) window_->restoreGeometry(frame);
}

void WindowController::addMissingWindowCommands() {
    // A window with the program's menus has them already; two actions on one key would cancel
    // each other out.
    auto has = [this](const QKeySequence& key) {
        for (const QAction* action : window_->actions()) {
            // Only each action's primary shortcut is compared.
            if (action->shortcut() == key) return true;
        }
        return false;
    };
    const QKeySequence close(QStringLiteral("Ctrl+W"));
    const QKeySequence quit(QStringLiteral("Ctrl+Q"));
    if (!has(close)) {
        auto* action = new QAction(tr("Close Window"), window_.get());
        action->setShortcut(close);
        // Goes through `close()` so the event filter, and with it `acceptsClose`, sees this close
        // too.
        connect(action, &QAction::triggered, this, [this] { this->close(); });
        window_->addAction(action);
    }
    if (!has(quit)) {
        auto* action = new QAction(tr("Quit Tavrin"), window_.get());
        action->setShortcut(quit);
        connect(action, &QAction::triggered, this, [this] { registry_.quitApplication(); });
        window_->addAction(action);
    }
}

void WindowController::showWindow() {
    if (!window_) return;
    addMissingWindowCommands();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void WindowController::close() {
    if (window_) window_->close();
}

std::string WindowController::objectIdentity() const {
    // Room for "0x", two hex digits per pointer byte, and the terminating NUL.
    char text[2 + 2 * sizeof(void*) + 1];
    std::snprintf(text, sizeof text, "%p", static_cast<const void*>(this));
    return text;
}

bool WindowController::acceptsClose(const QCloseEvent&) const {
    return true;
}

bool WindowController::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the window handle the event normally.
    if (watched != window_.get() || event->type() != QEvent::Close) return false;
    auto* close = static_cast<QCloseEvent*>(event);
    if (!acceptsClose(*close)) {
        // Ignoring the event keeps the window open; returning true stops it there.
        close->ignore();
        return true;
    }
    windowWillClose();
    return false;
}

void WindowController::windowWillClose() {
    // `closed_` makes a second close event save nothing and queue no second release.
    if (closed_) return;
    closed_ = true;
    saveFrame();
    // Not from inside the window's own close handling: the registry's release may destroy the
    // controller and, with it, the window.
    QMetaObject::invokeMethod(
        this, [this] { registry_.removeWindowController(this); }, Qt::QueuedConnection);
}

void WindowController::saveFrame() const {
    if (frameAutosaveName_.isEmpty() || !window_) return;
    QSettings().setValue(frameAutosaveName_, window_->saveGeometry());
}

}  // namespace Tavrin
