/*
 * Builds the preview's content widget and picks, from the post's content type, which view shows
 * the media: a scroll area holding a zoomable picture, a gallery view or a video view, with the
 * unused scroll area hidden. loadMedia starts the matching load and must follow construction and
 * the setting of zoomWindowToImage, since a video asks for its zoom inside loadMedia. Every
 * magnification change goes through setMagnification, which clamps and keeps the viewport's centre
 * point fixed; keys, Ctrl or Meta with the wheel, pinches and resizes all feed it. Left presses on
 * the background or the picture start a system move of the frameless window.
 */
#include "Tavrin/ui/media/MediaPreviewViewController.h"

#include <QGestureEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

#include "Tavrin/presentation/LinkPolicy.h"
#include "Tavrin/presentation/VideoContentViewModel.h"
#include "Tavrin/presentation/YtDlpExtractor.h"
#include "Tavrin/ui/media/MediaPreviewFrames.h"
#include "Tavrin/ui/media/MediaPreviewGalleryView.h"
#include "Tavrin/ui/media/PostDetailMediaVideoView.h"
#include "Tavrin/ui/media/PreviewToolbar.h"
#include "Tavrin/ui/media/VideoPlayerView.h"
#include "Tavrin/ui/media/ZoomableImageView.h"
#include "Tavrin/ui/support/LinkOpener.h"
#include "TavrinConfig.h"

namespace Tavrin {
namespace {

// Each + or - multiplies or divides by this; two steps in from 1 give 1.5625.
constexpr double zoomStep = 1.25;
constexpr int fadeInMilliseconds = 200;
// What a video's frame is taken to be when the post does not say, and the room its controls
// take below it.
constexpr QSizeF defaultVideoSize(1280, 720);
constexpr qreal videoControlsHeight = 40;

}  // namespace

MediaPreviewViewController::MediaPreviewViewController(
    ContentType content, bool shouldZoomWindow, std::shared_ptr<ImageServiceType> imageService,
    QWidget* parent)
    : QWidget(parent),
      content_(std::move(content)),
      shouldZoomWindow_(shouldZoomWindow),
      imageService_(std::move(imageService)),
      scrollView_(new QScrollArea(this)),
      imageView_(new ZoomableImageView),
      closeButton_(new PreviewToolbarButton(PreviewToolbarButton::Symbol::close, tr("Close"))),
      fullscreenButton_(new PreviewToolbarButton(PreviewToolbarButton::Symbol::enterFullScreen,
                                                 tr("Enter Full Screen"))) {
    // toolbarItems tests previousPageButton_ to add both arrows, so they must exist before the
    // toolbar is made.
    if (content_.asGallery()) {
        previousPageButton_ =
            new PreviewToolbarButton(PreviewToolbarButton::Symbol::previousPage, tr("Previous"));
        nextPageButton_ =
            new PreviewToolbarButton(PreviewToolbarButton::Symbol::nextPage, tr("Next"));
    }
    toolbarView_ = makePreviewToolbar(toolbarItems(), this);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    // Pinches arrive as QEvent::Gesture and are routed through event().
    grabGesture(Qt::PinchGesture);

    scrollView_->setFrameShape(QFrame::NoFrame);
    scrollView_->setFocusPolicy(Qt::NoFocus);
    // Not resizable: the scroll area leaves the image view at its own size, so a magnified picture
    // larger than the viewport scrolls.
    scrollView_->setWidgetResizable(false);
    scrollView_->setAlignment(Qt::AlignCenter);
    scrollView_->setMinimumSize(200, 200);
    scrollView_->viewport()->setAutoFillBackground(false);
    scrollView_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scrollView_->setWidget(imageView_);
    imageView_->setAutoFillBackground(false);
    // The filter sees wheel turns and left presses on the viewport before the scroll area acts on
    // them.
    scrollView_->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbarView_);
    layout->addWidget(scrollView_, 1);
    // For galleries and videos the scroll area stays in the layout but hidden, and the added view
    // takes the stretch.
    if (content_.asGallery()) {
        galleryView_ = new MediaPreviewGalleryView(imageService_, this);
        layout->addWidget(galleryView_, 1);
        scrollView_->hide();
        connect(previousPageButton_, &QAbstractButton::clicked, this,
                [this] { galleryView_->showPreviousPage(); });
        connect(nextPageButton_, &QAbstractButton::clicked, this,
                [this] { galleryView_->showNextPage(); });
    } else if (content_.asVideo()) {
        videoView_ = new PostDetailMediaVideoView(this);
        videoView_->setLinkOpener(
            LinkOpener(LinkPolicy(QUrl(QString::fromUtf8(TavrinConfig::webBaseUrl)))));
        layout->addWidget(videoView_, 1);
        scrollView_->hide();
    }

    // window() is the frameless top-level window, so this closes the whole preview.
    connect(closeButton_, &QAbstractButton::clicked, this, [this] { window()->close(); });
    connect(fullscreenButton_, &QAbstractButton::clicked, this, [this] { toggleZoomedWindow(); });
}

QList<QWidget*> MediaPreviewViewController::toolbarItems() const {
    QList<QWidget*> items{closeButton_, fullscreenButton_};
    // The two arrows are made together, so checking one adds both or neither.
    if (previousPageButton_) items << previousPageButton_ << nextPageButton_;
    return items;
}

MediaPreviewViewController::~MediaPreviewViewController() {
    // Cancels a picture load still in flight; the callback's pointer check covers an answer that
    // comes later.
    imageLoad_.cancel();
}

void MediaPreviewViewController::loadMedia() {
    if (const auto* gallery = content_.asGallery()) {
        loadGallery(*gallery);
        return;
    }
    if (const auto* video = content_.asVideo()) {
        loadVideo(*video);
        return;
    }
    const auto* picture = content_.asImage();
    // Text and link posts load nothing.
    if (!picture) return;
    QPointer<MediaPreviewViewController> self(this);
    imageLoad_ = imageService_->loadImage(picture->url)
                     .subscribe(
                         [self](QImage image) {
                             if (self) self->showImage(std::move(image));
                         },
                         // The window stays open and empty.
                         [](const ImageError&) {});
}

void MediaPreviewViewController::loadGallery(const ContentType::Gallery& gallery) {
    QPointer<MediaPreviewViewController> self(this);
    // Keeps the arrows' enabled state in step with each page change.
    galleryView_->pageChanged = [self] {
        if (self) self->showPageButtons();
    };
    galleryView_->firstPictureArrived = [self](QSizeF size) {
        // Resizes the window only when zoom was requested and a handler is set.
        if (self && self->shouldZoomWindow_ && self->zoomWindowToImage)
            self->zoomWindowToImage(size);
    };
    galleryView_->setImageUrls(QList<QUrl>(gallery.urls.begin(), gallery.urls.end()));
    // setImageUrls has already told pageChanged for page 0 unless the gallery is empty, where no
    // page change is reported; this call covers that case and hides both arrows.
    showPageButtons();
}

void MediaPreviewViewController::showPageButtons() {
    // Reached only for galleries, where both arrows and the gallery view exist.
    previousPageButton_->setEnabled(galleryView_->hasPreviousPage());
    nextPageButton_->setEnabled(galleryView_->hasNextPage());
    // A gallery of one has nowhere to go.
    previousPageButton_->setVisible(galleryView_->pageCount() > 1);
    nextPageButton_->setVisible(galleryView_->pageCount() > 1);
}

void MediaPreviewViewController::loadVideo(const ContentType::Video& video) {
    QPointer<MediaPreviewViewController> self(this);
    videoView_->fellBackToLink = [self](const QUrl&) {
        // The player that had the keyboard is gone: Space and Escape close the window again.
        if (self) self->setFocus(Qt::OtherFocusReason);
    };
    videoView_->setVideo(VideoContentViewModel(video.content, std::make_shared<YtDlpExtractor>()));
    // The player is set up first, so the video loads whether or not the window is resized.
    if (!shouldZoomWindow_ || !zoomWindowToImage) return;
    const auto* hosted = video.content.redditVideo();
    // The post's size when known and non-empty, otherwise 1280×720; with the controls added that
    // default asks for 1280×760.
    const QSizeF frame = hosted && !hosted->size.isEmpty() ? hosted->size : defaultVideoSize;
    zoomWindowToImage(QSizeF(frame.width(), frame.height() + videoControlsHeight));
}

void MediaPreviewViewController::showImage(QImage image) {
    image_ = std::move(image);
    // A fresh effect starts at opacity 0 for each picture; setGraphicsEffect deletes any effect
    // the view already had.
    auto* fade = new QGraphicsOpacityEffect(imageView_);
    fade->setOpacity(0);
    imageView_->setGraphicsEffect(fade);
    auto* animation = new QPropertyAnimation(fade, "opacity", imageView_);
    animation->setDuration(fadeInMilliseconds);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Drawn directly once visible: an effect would redraw through an offscreen buffer.
    connect(animation, &QPropertyAnimation::finished, imageView_,
            [view = imageView_] { view->setGraphicsEffect(nullptr); });
    // Parented to the view and deleted when it stops.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    imageView_->setImage(image_);
    // The window zoom comes before fitting; as the animated resize proceeds, resizeEvent refits
    // again.
    if (shouldZoomWindow_ && zoomWindowToImage) zoomWindowToImage(imageView_->imageSize());
    magnifyToFit();
}

double MediaPreviewViewController::magnification() const {
    return imageView_->magnification();
}

void MediaPreviewViewController::setMagnification(double magnification) {
    // Clamped to 0.1 to 3 before anything is read, so the scroll values below use the value
    // actually applied.
    const double clamped = std::clamp(magnification, MediaPreviewFrames::minimumMagnification,
                                      MediaPreviewFrames::maximumMagnification);
    const double previous = imageView_->magnification();
    QScrollBar* across = scrollView_->horizontalScrollBar();
    QScrollBar* down = scrollView_->verticalScrollBar();
    const QSize viewport = scrollView_->viewport()->size();
    // The viewport centre in unmagnified picture units: scroll offset plus half the viewport, over
    // the old magnification; offset 100, width 400, magnification 2 gives 150, which at 3 becomes
    // offset 250.
    const double centreX = (across->value() + viewport.width() / 2.0) / previous;
    const double centreY = (down->value() + viewport.height() / 2.0) / previous;
    imageView_->setMagnification(clamped);
    // QScrollBar clamps to its range, so near an edge the centre point cannot stay exactly in
    // place.
    across->setValue(int(std::lround(centreX * clamped - viewport.width() / 2.0)));
    down->setValue(int(std::lround(centreY * clamped - viewport.height() / 2.0)));
}

void MediaPreviewViewController::zoomIn() {
    setMagnification(magnification() * zoomStep);
}

void MediaPreviewViewController::zoomOut() {
    setMagnification(magnification() / zoomStep);
}

void MediaPreviewViewController::magnifyToFit() {
    // No picture (a gallery, a video, or before the load answers) leaves the magnification alone.
    if (image_.isNull()) return;
    // The viewport's size without scroll bars, so the fit is not shrunk for bars it would make
    // unnecessary.
    const QSize area = scrollView_->maximumViewportSize();
    setMagnification(MediaPreviewFrames::fitMagnification(imageView_->imageSize(), QSizeF(area)));
}

void MediaPreviewViewController::keyPressEvent(QKeyEvent* event) {
    // In a gallery, Left and Right page before the switch, so they never reach the base class.
    if (galleryView_ && event->key() == Qt::Key_Left) {
        galleryView_->showPreviousPage();
        return;
    }
    if (galleryView_ && event->key() == Qt::Key_Right) {
        galleryView_->showNextPage();
        return;
    }
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Escape:
            window()->close();
            return;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoomIn();
            return;
        case Qt::Key_Minus:
            zoomOut();
            return;
        // 0 returns to the fitted magnification.
        case Qt::Key_0:
            magnifyToFit();
            return;
        default:
            // Unhandled keys go to QWidget, which passes them up to the parent.
            QWidget::keyPressEvent(event);
    }
}

bool MediaPreviewViewController::eventFilter(QObject* watched, QEvent* event) {
    // Only the viewport is filtered; other watched objects are left alone.
    if (watched != scrollView_->viewport()) return false;
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Without Ctrl or Meta the wheel scrolls as usual.
        if (!(wheel->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
        // One wheel notch (120) magnifies by about a fifth.
        setMagnification(magnification() * std::pow(1.0015, wheel->angleDelta().y()));
        wheel->accept();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The press is consumed, so the scroll area never sees it and the window moves instead.
        startWindowDrag();
        return true;
    }
    return false;
}

void MediaPreviewViewController::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) startWindowDrag();
    QWidget::mousePressEvent(event);
}

void MediaPreviewViewController::startWindowDrag() {
    // A window without a native handle yet does nothing here.
    if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
}

void MediaPreviewViewController::toggleZoomedWindow() {
    QWidget* frame = window();
    // Switches the top-level window between maximised and normal.
    if (frame->isMaximized())
        frame->showNormal();
    else
        frame->showMaximized();
}

bool MediaPreviewViewController::event(QEvent* event) {
    // Gestures go to gestureEvent; everything else goes to QWidget.
    if (event->type() == QEvent::Gesture) return gestureEvent(static_cast<QGestureEvent*>(event));
    return QWidget::event(event);
}

bool MediaPreviewViewController::gestureEvent(QGestureEvent* event) {
    auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
    // Without a pinch the event is reported unhandled.
    if (!pinch) return false;
    event->accept(pinch);
    // totalScaleFactor is relative to the pinch's start, so each update scales the start value
    // instead of compounding; a start of 1.2 and factor 1.5 give 1.8.
    if (pinch->state() == Qt::GestureStarted) pinchStartMagnification_ = magnification();
    setMagnification(pinchStartMagnification_ * pinch->totalScaleFactor());
    return true;
}

void MediaPreviewViewController::paintEvent(QPaintEvent*) {
    // Stands in for a blurred backdrop: the window colour, slightly see-through.
    QPainter painter(this);
    QColor backdrop = palette().color(QPalette::Window);
    // Shows through only because the constructor set WA_TranslucentBackground.
    backdrop.setAlphaF(0.94f);
    painter.fillRect(rect(), backdrop);
}

void MediaPreviewViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Every resize refits, replacing any zoom the user chose.
    magnifyToFit();
}

void MediaPreviewViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The player takes focus so its keys work, unless the view fell back to a link; then this
    // widget keeps Space and Escape.
    if (videoView_ && !videoView_->showsFallback())
        videoView_->videoPlayerView()->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

}  // namespace Tavrin
