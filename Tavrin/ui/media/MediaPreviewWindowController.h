#pragma once

#include <QRect>
#include <memory>
#include <optional>

#include "Tavrin/presentation/ContentType.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/sync/ImageServiceType.h"
#include "Tavrin/ui/support/Dependencies.h"
#include "Tavrin/ui/support/WindowController.h"

class QPropertyAnimation;
class QScreen;

namespace Tavrin {

class MediaPreviewViewController;

// A borderless window showing a post's media large: an image post's picture, a gallery one
// picture at a time, or a video in its player. It opens over the picture it grows from (or in
// the middle of the screen), follows a pinch through setMagnification, and, when asked to zoom,
// fits itself to the picture once it arrives (to a video's frame at once). Text and link posts
// open it empty.
class MediaPreviewWindowController : public WindowController {
    Q_OBJECT

public:
    using Deps = Dependencies<HasImageService>;

    static constexpr int resizeAnimationMilliseconds = 400;

    // Made through WindowController::make, which registers it.
    MediaPreviewWindowController(WindowRegistry& registry, const RedditPost& post,
                                 std::optional<QRect> startFrame, bool shouldZoomWindow,
                                 Deps dependencies);
    MediaPreviewWindowController(WindowRegistry& registry, ContentType content,
                                 std::optional<QRect> startFrame, bool shouldZoomWindow,
                                 Deps dependencies);
    ~MediaPreviewWindowController() override;

    // Resizes the window for a pinch that has opened by `magnification` (0 at its start).
    void setMagnification(double magnification);

    const QRect& initialFrame() const { return initialFrame_; }
    // The frame the window was last sent to (where an animation ends).
    const QRect& targetFrame() const { return targetFrame_; }
    MediaPreviewViewController* viewController() const { return viewController_; }

private:
    void moveWindow(const QRect& frame, bool animated);
    // The area the window keeps to: the primary screen's, without panels and docks.
    static QRect visibleFrame();

    Deps dependencies_;
    QRect initialFrame_;
    QRect targetFrame_;
    MediaPreviewViewController* viewController_ = nullptr;
    QPropertyAnimation* resizeAnimation_ = nullptr;
};

}  // namespace Tavrin
