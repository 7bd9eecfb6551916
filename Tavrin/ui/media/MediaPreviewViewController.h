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

class PreviewToolbarButton;
class ZoomableImageView;

// The preview window's content: a bar with close and full-screen buttons over the picture of
// an image post, centred while it is smaller than the window, magnified from 0.1 to 3 times
// (Ctrl with the wheel, + and -, a pinch) and fitted to the window whenever the window changes
// size. Space and Escape close the window.
class MediaPreviewViewController : public QWidget {
    Q_OBJECT

public:
    MediaPreviewViewController(ContentType content, bool shouldZoomWindow,
                               std::shared_ptr<ImageServiceType> imageService,
                               QWidget* parent = nullptr);
    ~MediaPreviewViewController() override;

    // Starts loading the picture of an image post; other posts show none.
    void loadImage();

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
    QWidget* toolbarView_;
    double pinchStartMagnification_ = 1;
    Basalt::Cancellable imageLoad_;
};

}  // namespace Tavrin
