#include "Tavrin/ui/media/VideoPlayerView.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <QWheelEvent>
#include <algorithm>

#include "Tavrin/ui/media/WheelPassing.h"
#include "Tavrin/ui/support/FreedMemory.h"

namespace Tavrin {
namespace {

QString clockText(qint64 milliseconds) {
    const qint64 seconds = std::max<qint64>(0, milliseconds / 1000);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// A play triangle or two pause bars in the text colour, legible in both schemes.
QIcon playbackIcon(bool playing, const QColor& ink, qreal devicePixelRatio) {
    QPixmap pixmap(QSize(16, 16) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    if (playing) {
        painter.drawRoundedRect(QRectF(3, 2, 3.5, 12), 1, 1);
        painter.drawRoundedRect(QRectF(9.5, 2, 3.5, 12), 1, 1);
    } else {
        painter.drawPolygon(QPolygonF{QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)});
    }
    return QIcon(pixmap);
}

}  // namespace

VideoPlayerView::VideoPlayerView(QWidget* parent)
    : QWidget(parent),
      videoWidget_(new QVideoWidget(this)),
      playButton_(new QToolButton(this)),
      positionSlider_(new QSlider(Qt::Horizontal, this)),
      timeLabel_(new QLabel(this)) {
    // On the window colour, so that the controls read against any picture or background.
    auto* controlBar = new QWidget(this);
    controlBar->setAutoFillBackground(true);
    controlBar->setBackgroundRole(QPalette::Window);
    auto* controls = new QHBoxLayout(controlBar);
    controls->setContentsMargins(8, 4, 8, 4);
    controls->setSpacing(8);
    controls->addWidget(playButton_);
    controls->addWidget(positionSlider_, 1);
    controls->addWidget(timeLabel_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(videoWidget_, 1);
    layout->addWidget(controlBar);

    playButton_->setAutoRaise(true);
    playButton_->setToolTip(tr("Play"));
    playButton_->setEnabled(false);
    positionSlider_->setEnabled(false);
    timeLabel_->setText(clockText(0));

    connect(playButton_, &QToolButton::clicked, this, [this] { togglePlayback(); });
    connect(positionSlider_, &QSlider::sliderMoved, this, [this](int position) {
        if (player_) player_->setPosition(position);
    });
    showPlaybackState();
}

VideoPlayerView::~VideoPlayerView() {
    removePlayer();
}

void VideoPlayerView::setSource(const QUrl& source) {
    removePlayer();
    audioOutput_ = std::make_unique<QAudioOutput>();
    player_ = std::make_unique<QMediaPlayer>();
    player_->setAudioOutput(audioOutput_.get());
    player_->setVideoOutput(videoWidget_);
    connectPlayer();
    player_->setSource(source);
    playButton_->setEnabled(true);
    positionSlider_->setEnabled(true);
    showPlaybackState();
}

void VideoPlayerView::removePlayer() {
    if (!player_) return;
    player_->disconnect(this);
    player_->pause();
    player_->setVideoOutput(static_cast<QObject*>(nullptr));
    player_.reset();
    audioOutput_.reset();
    // A decoder's frames and buffers.
    giveFreedMemoryBackSoon();
    playButton_->setEnabled(false);
    positionSlider_->setEnabled(false);
    positionSlider_->setRange(0, 0);
    timeLabel_->setText(clockText(0));
    showPlaybackState();
}

void VideoPlayerView::togglePlayback() {
    if (!player_) return;
    if (player_->playbackState() == QMediaPlayer::PlayingState)
        player_->pause();
    else
        player_->play();
}

void VideoPlayerView::connectPlayer() {
    connect(player_.get(), &QMediaPlayer::playbackStateChanged, this,
            [this] { showPlaybackState(); });
    connect(player_.get(), &QMediaPlayer::positionChanged, this,
            [this](qint64 position) { showPosition(position); });
    connect(player_.get(), &QMediaPlayer::durationChanged, this,
            [this](qint64 duration) { showDuration(duration); });
}

void VideoPlayerView::showPlaybackState() {
    const bool playing = player_ && player_->playbackState() == QMediaPlayer::PlayingState;
    playButton_->setIcon(
        playbackIcon(playing, palette().color(QPalette::WindowText), devicePixelRatioF()));
    playButton_->setToolTip(playing ? tr("Pause") : tr("Play"));
}

void VideoPlayerView::showPosition(qint64 position) {
    if (!positionSlider_->isSliderDown()) positionSlider_->setValue(int(position));
    timeLabel_->setText(clockText(position));
}

void VideoPlayerView::showDuration(qint64 duration) {
    positionSlider_->setRange(0, int(std::max<qint64>(0, duration)));
}

void VideoPlayerView::scrub(double distance) {
    if (!player_ || !player_->isSeekable()) return;
    const qint64 target = player_->position() - qint64(distance * scrubMillisecondsPerPoint);
    player_->setPosition(std::clamp<qint64>(target, 0, player_->duration()));
}

void VideoPlayerView::wheelEvent(QWheelEvent* event) {
    const bool precise = !event->pixelDelta().isNull();
    const QPointF delta =
        precise ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 8;  // degrees
    const auto route = scrollTakeover_.route(event->phase(), precise, delta);
    if (route == VideoScrollTakeover::Route::enclosingView) {
        passWheelToEnclosingViews(this, event);
        return;
    }
    if (event->phase() != Qt::ScrollBegin) scrub(delta.x());
    event->accept();
}

void VideoPlayerView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        showPlaybackState();
}

}  // namespace Tavrin
