/*
 * Creates the preview's frameless, translucent top-level window with a MediaPreviewViewController
 * filling it, and keeps it placed. Every frame comes from MediaPreviewFrames against the primary
 * screen's available area: the initial frame on construction, a magnified frame during a pinch,
 * and a zoomed frame when the content reports a picture or video size. All moves go through
 * moveWindow, which records the target and either sets the geometry at once or animates to it,
 * stopping any running animation first.
 */
#include "Tavrin/ui/media/MediaPreviewWindowController.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

#include "Tavrin/presentation/PostContentType.h"
#include "Tavrin/ui/media/MediaPreviewFrames.h"
#include "Tavrin/ui/media/MediaPreviewViewController.h"

namespace Tavrin {

MediaPreviewWindowController::MediaPreviewWindowController(WindowRegistry& registry,
                                                           const RedditPost& post,
                                                           std::optional<QRect> startFrame,
                                                           bool shouldZoomWindow, Deps dependencies)
    : MediaPreviewWindowController(registry, currentContentType(post), startFrame, shouldZoomWindow,
                                   std::move(dependencies)) {
    // Named as the window list and the task bar show it: by the post the media belongs to.
    const QString title = QString::fromStdString(post.title()).simplified();
    // An empty or whitespace-only title keeps the default "Preview".
    if (!title.isEmpty()) window()->setWindowTitle(title);
}

MediaPreviewWindowController::MediaPreviewWindowController(WindowRegistry& registry,
                                                           ContentType content,
                                                           std::optional<QRect> startFrame,
                                                           bool shouldZoomWindow, Deps dependencies)
    : WindowController("MediaPreviewWindowController", registry),
      dependencies_(std::move(dependencies)),
      initialFrame_(MediaPreviewFrames::initialFrame(visibleFrame(), startFrame)) {
    // Owned here until setWindow takes it.
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setWindowTitle(QObject::tr("Preview"));
    viewController_ = new MediaPreviewViewController(
        std::move(content), shouldZoomWindow, dependencies_.get<HasImageService>().imageService(),
        window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(viewController_);
    // Focusing the window focuses the content, so its keys work at once.
    window->setFocusProxy(viewController_);
    // Animates the window's geometry and is owned by the window.
    resizeAnimation_ = new QPropertyAnimation(window.get(), "geometry", window.get());
    resizeAnimation_->setDuration(resizeAnimationMilliseconds);
    resizeAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    setWindow(std::move(window));
    // Placed at once, without animation, before anything is shown.
    moveWindow(initialFrame_, false);

    // Set before loadMedia, since a video asks for its zoom during loadMedia itself.
    viewController_->zoomWindowToImage = [this](QSizeF image) {
        moveWindow(MediaPreviewFrames::zoomedFrame(image, visibleFrame()), true);
    };
    viewController_->loadMedia();
}

MediaPreviewWindowController::~MediaPreviewWindowController() = default;

void MediaPreviewWindowController::setMagnification(double magnification) {
    // Always magnified from initialFrame_, not the current frame, so a pinch's value is absolute
    // and updates do not compound.
    moveWindow(MediaPreviewFrames::magnifiedFrame(initialFrame_, magnification, visibleFrame()),
               true);
}

void MediaPreviewWindowController::moveWindow(const QRect& frame, bool animated) {
    // Recorded first, so targetFrame reports where a running animation will end.
    targetFrame_ = frame;
    // A new request stops the old animation and starts from the current geometry, so pinch updates
    // do not queue.
    resizeAnimation_->stop();
    if (!animated) {
        window()->setGeometry(frame);
        return;
    }
    resizeAnimation_->setStartValue(window()->geometry());
    resizeAnimation_->setEndValue(frame);
    resizeAnimation_->start();
}

QRect MediaPreviewWindowController::visibleFrame() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, a 1280×800 area at the origin is assumed.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

}  // namespace Tavrin
