#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "Basalt/stream/Cancellable.h"
#include "Tavrin/presentation/ContentType.h"
#include "Tavrin/sync/ImageServiceType.h"

class QGestureEvent;
class QScrollArea;

namespace Tavrin {

class MediaPreviewGalleryView;
class PostDetailMediaVideoView;
class PreviewToolbarButton;
class ZoomableImageView;

// The preview window's content: a bar with close and full-screen buttons over the post's media.
// An image post's picture is centred while it is smaller than the window, magnified from 0.1 to
// 3 times (Ctrl with the wheel, + and -, a pinch) and fitted to the window whenever the window
// changes size. A gallery shows one picture at a time with its page indicator, paged with Left
// and Right or the bar's arrows. A video gets the player, which takes the keyboard (Space plays
// and pauses, the arrows seek). Space and Escape close the window otherwise.
class MediaPreviewViewController : public QWidget {
    Q_OBJECT

public:
    MediaPreviewViewController(ContentType content, bool shouldZoomWindow,
                               std::shared_ptr<ImageServiceType> imageService,
                               QWidget* parent = nullptr);
    ~MediaPreviewViewController() override;

    // Starts loading the picture of an image post or the pictures of a gallery, or looks for
    // the video's address; text and link posts show nothing.
    void loadMedia();

    const QImage& image() const { return image_; }
    bool shouldZoomWindow() const { return shouldZoomWindow_; }

    double magnification() const;
    // Within 0.1 and 3; keeps the point under the middle of the view where it was.
    void setMagnification(double magnification);
    void zoomIn();
    void zoomOut();
    void magnifyToFit();

    QScrollArea* scrollView() const { return scrollView_; }
    ZoomableImageView* imageView() const { return imageView_; }
    PreviewToolbarButton* closeButton() const { return closeButton_; }
    PreviewToolbarButton* fullscreenButton() const { return fullscreenButton_; }
    QWidget* toolbarView() const { return toolbarView_; }
    // Null unless the post is a gallery.
    MediaPreviewGalleryView* galleryView() const { return galleryView_; }
    PreviewToolbarButton* previousPageButton() const { return previousPageButton_; }
    PreviewToolbarButton* nextPageButton() const { return nextPageButton_; }
    // Null unless the post is a video.
    PostDetailMediaVideoView* videoView() const { return videoView_; }

    // Told, with the picture's size, when a picture arrives in a window that should fit it.
    std::function<void(QSizeF)> zoomWindowToImage;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showImage(QImage image);
    void loadGallery(const ContentType::Gallery& gallery);
    void loadVideo(const ContentType::Video& video);
    void showPageButtons();
    QList<QWidget*> toolbarItems() const;
    bool gestureEvent(QGestureEvent* event);
    void toggleZoomedWindow();
    void startWindowDrag();

    ContentType content_;
    bool shouldZoomWindow_;
    std::shared_ptr<ImageServiceType> imageService_;
    QImage image_;
    QScrollArea* scrollView_;
    ZoomableImageView* imageView_;
    PreviewToolbarButton* closeButton_;
    PreviewToolbarButton* fullscreenButton_;
    PreviewToolbarButton* previousPageButton_ = nullptr;
    PreviewToolbarButton* nextPageButton_ = nullptr;
    QWidget* toolbarView_ = nullptr;
    MediaPreviewGalleryView* galleryView_ = nullptr;
    PostDetailMediaVideoView* videoView_ = nullptr;
    double pinchStartMagnification_ = 1;
    Basalt::Cancellable imageLoad_;
};

}  // namespace Tavrin
