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

#include "Tavrin/ui/media/MediaPreviewFrames.h"
#include "Tavrin/ui/media/PreviewToolbar.h"
#include "Tavrin/ui/media/ZoomableImageView.h"

namespace Tavrin {
namespace {

constexpr double zoomStep = 1.25;
constexpr int fadeInMilliseconds = 200;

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
                                                 tr("Enter Full Screen"))),
      toolbarView_(makePreviewToolbar({closeButton_, fullscreenButton_}, this)) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    grabGesture(Qt::PinchGesture);

    scrollView_->setFrameShape(QFrame::NoFrame);
    scrollView_->setFocusPolicy(Qt::NoFocus);
    scrollView_->setWidgetResizable(false);
    scrollView_->setAlignment(Qt::AlignCenter);
    scrollView_->setMinimumSize(200, 200);
    scrollView_->viewport()->setAutoFillBackground(false);
    scrollView_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scrollView_->setWidget(imageView_);
    imageView_->setAutoFillBackground(false);
    scrollView_->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbarView_);
    layout->addWidget(scrollView_, 1);

    connect(closeButton_, &QAbstractButton::clicked, this, [this] { window()->close(); });
    connect(fullscreenButton_, &QAbstractButton::clicked, this, [this] { toggleZoomedWindow(); });
}

MediaPreviewViewController::~MediaPreviewViewController() {
    imageLoad_.cancel();
}

void MediaPreviewViewController::loadImage() {
    const auto* picture = content_.asImage();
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

void MediaPreviewViewController::showImage(QImage image) {
    image_ = std::move(image);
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
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    imageView_->setImage(image_);
    if (shouldZoomWindow_ && zoomWindowToImage) zoomWindowToImage(imageView_->imageSize());
    magnifyToFit();
}

double MediaPreviewViewController::magnification() const {
    return imageView_->magnification();
}

void MediaPreviewViewController::setMagnification(double magnification) {
    const double clamped = std::clamp(magnification, MediaPreviewFrames::minimumMagnification,
                                      MediaPreviewFrames::maximumMagnification);
    const double previous = imageView_->magnification();
    QScrollBar* across = scrollView_->horizontalScrollBar();
    QScrollBar* down = scrollView_->verticalScrollBar();
    const QSize viewport = scrollView_->viewport()->size();
    const double centreX = (across->value() + viewport.width() / 2.0) / previous;
    const double centreY = (down->value() + viewport.height() / 2.0) / previous;
    imageView_->setMagnification(clamped);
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
    if (image_.isNull()) return;
    const QSize area = scrollView_->maximumViewportSize();
    setMagnification(MediaPreviewFrames::fitMagnification(imageView_->imageSize(), QSizeF(area)));
}

void MediaPreviewViewController::keyPressEvent(QKeyEvent* event) {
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
        case Qt::Key_0:
            magnifyToFit();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

bool MediaPreviewViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != scrollView_->viewport()) return false;
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
        // One wheel notch (120) magnifies by about a fifth.
        setMagnification(magnification() * std::pow(1.0015, wheel->angleDelta().y()));
        wheel->accept();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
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
    if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
}

void MediaPreviewViewController::toggleZoomedWindow() {
    QWidget* frame = window();
    if (frame->isMaximized())
        frame->showNormal();
    else
        frame->showMaximized();
}

bool MediaPreviewViewController::event(QEvent* event) {
    if (event->type() == QEvent::Gesture) return gestureEvent(static_cast<QGestureEvent*>(event));
    return QWidget::event(event);
}

bool MediaPreviewViewController::gestureEvent(QGestureEvent* event) {
    auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
    if (!pinch) return false;
    event->accept(pinch);
    if (pinch->state() == Qt::GestureStarted) pinchStartMagnification_ = magnification();
    setMagnification(pinchStartMagnification_ * pinch->totalScaleFactor());
    return true;
}

void MediaPreviewViewController::paintEvent(QPaintEvent*) {
    // Stands in for a blurred backdrop: the window colour, slightly see-through.
    QPainter painter(this);
    QColor backdrop = palette().color(QPalette::Window);
    backdrop.setAlphaF(0.94f);
    painter.fillRect(rect(), backdrop);
}

void MediaPreviewViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    magnifyToFit();
}

void MediaPreviewViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

}  // namespace Tavrin
