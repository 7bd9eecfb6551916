/*
 * Plays a video from an address, with a poster, a control bar, keyboard and wheel control, and
 * full screen. The QMediaPlayer, its audio output and its QVideoWidget are created lazily on the
 * first play() after setSource(), and are destroyed together by dropPlayer(). The picture area is
 * a stacked layout of poster, error card and, while a player exists, the video widget. Player
 * signals feed the show* methods that refresh the controls. The first error or invalid media
 * status records a failure and shows the error card; the next play() starts a new player. Full
 * screen detaches the stage (picture and control bar) into its own window while a note takes its
 * place. An event filter on the stage handles keys, mouse presses and the window closing.
 */
#include "Tavrin/ui/media/VideoPlayerView.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "Basalt/log/Logger.h"
#include "Tavrin/ui/media/PostDetailMediaImageView.h"
#include "Tavrin/ui/media/VideoErrorView.h"
#include "Tavrin/ui/media/VideoPosterView.h"
#include "Tavrin/ui/media/WheelPassing.h"
#include "Tavrin/ui/support/BaseView.h"
#include "Tavrin/ui/support/FreedMemory.h"
#include "Tavrin/ui/support/TintedIcon.h"
#include "TavrinConfig.h"

namespace Tavrin {
namespace {

// Logical size of the sound and full-screen icons.
constexpr qreal controlIconSide = 16;
constexpr int volumeSliderWidth = 72;

QString clockText(qint64 milliseconds) {
    // Whole seconds as minutes:seconds, with minutes not wrapped into hours. For example, 75500 ms
    // gives "1:15", 3725000 ms gives "62:05", and negative values give "0:00".
    const qint64 seconds = std::max<qint64>(0, milliseconds / 1000);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// A play triangle or two pause bars in the text colour, legible in both schemes.
QIcon playbackIcon(bool playing, const QColor& ink, qreal devicePixelRatio) {
    // Sized in device pixels, with the ratio set so drawing below stays in 16×16 logical units.
    QPixmap pixmap(QSize(16, 16) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    if (playing) {
        // Two 3.5×12 bars, mirrored around x = 8.
        painter.drawRoundedRect(QRectF(3, 2, 3.5, 12), 1, 1);
        painter.drawRoundedRect(QRectF(9.5, 2, 3.5, 12), 1, 1);
    } else {
        // A triangle pointing right, with its tip at the middle of the right side.
        painter.drawPolygon(QPolygonF{QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)});
    }
    return QIcon(pixmap);
}

QToolButton* controlButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    // Flat until hovered, like the toolbar buttons.
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    return button;
}

// The keys the player takes while it has the keyboard; anything with a modifier stays with
// the window's commands.
bool isPlayerKey(const QKeyEvent& event) {
    // The keypad modifier is allowed, so keypad arrows still count.
    if (event.modifiers() != Qt::NoModifier && event.modifiers() != Qt::KeypadModifier)
        return false;
    switch (event.key()) {
        case Qt::Key_Space:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_F:
        // Listed here, but handleKey() takes Escape only while in full screen.
        case Qt::Key_Escape:
            return true;
        default:
            return false;
    }
}

}  // namespace

VideoPlayerView::VideoPlayerView(QWidget* parent)
    : QWidget(parent),
      layout_(new QVBoxLayout(this)),
      stage_(new QWidget(this)),
      picture_(new BaseView(BaseView::named(PostDetailMediaImageView::backgroundColorName))),
      pictureStack_(new QStackedLayout(picture_)),
      poster_(new VideoPosterView),
      errorView_(new VideoErrorView),
      fullScreenNote_(new QLabel(tr("Playing in full screen"), this)),
      playButton_(controlButton(this)),
      positionSlider_(new QSlider(Qt::Horizontal, this)),
      timeLabel_(new QLabel(this)),
      muteButton_(controlButton(this)),
      volumeSlider_(new QSlider(Qt::Horizontal, this)),
      fullScreenButton_(controlButton(this)) {
    // The stacked layout on picture_ reparents both widgets. Poster is index 0 and the error card
    // index 1; the video widget is added later, per player.
    pictureStack_->addWidget(poster_);
    pictureStack_->addWidget(errorView_);

    auto* stageLayout = new QVBoxLayout(stage_);
    stageLayout->setContentsMargins(0, 0, 0, 0);
    stageLayout->setSpacing(0);
    stageLayout->addWidget(picture_, 1);
    stageLayout->addWidget(makeControlBar());
    // Clicks anywhere on it, controls included, give it the keyboard.
    stage_->setFocusPolicy(Qt::StrongFocus);
    // The filter sees the stage's events both while it sits in this view and while it is its own
    // full-screen window.
    stage_->installEventFilter(this);
    // Focusing this view focuses the stage, where the key handling is.
    setFocusProxy(stage_);

    // Light grey on the media background, which is black in both schemes.
    fullScreenNote_->setAlignment(Qt::AlignCenter);
    QPalette notePalette = fullScreenNote_->palette();
    notePalette.setColor(QPalette::WindowText, QColor(0xcc, 0xcc, 0xcc));
    fullScreenNote_->setPalette(notePalette);
    fullScreenNote_->hide();

    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(stage_, 1);
    // Both take the full height; only one is visible at a time, so the note fills the stage's
    // place while the stage is full screen.
    layout_->addWidget(fullScreenNote_, 1);

    // A click on the poster starts playback, creating the player if needed.
    poster_->clicked = [this] { play(); };
    connect(playButton_, &QToolButton::clicked, this, [this] { togglePlayback(); });
    // sliderMoved fires only for user drags, so the setValue() calls from showPosition() do not
    // seek.
    connect(positionSlider_, &QSlider::sliderMoved, this, [this](int position) {
        if (player_) player_->setPosition(position);
    });
    connect(muteButton_, &QToolButton::clicked, this, [this] { setMuted(!muted_); });
    // setVolume() sets the slider only when the shown value differs, so this handler and
    // setVolume() do not loop.
    connect(volumeSlider_, &QSlider::valueChanged, this, [this](int value) {
        setVolume(float(value) / 100);
        // Raising the volume is asking to hear it.
        if (value > 0 && volumeSlider_->isSliderDown()) setMuted(false);
    });
    connect(fullScreenButton_, &QToolButton::clicked, this, [this] { toggleFullScreen(); });

    // Disabled until setSource() gives an address.
    playButton_->setEnabled(false);
    positionSlider_->setEnabled(false);
    timeLabel_->setText(clockText(0));
    // Draws the initial icons and tooltips.
    showPlaybackState();
    showSoundState();
    showFullScreenState();
}

QWidget* VideoPlayerView::makeControlBar() {
    // On the window colour, so that the controls read against any picture or background.
    auto* controlBar = new QWidget(stage_);
    // Fills with the palette's Window colour rather than showing the media background.
    controlBar->setAutoFillBackground(true);
    controlBar->setBackgroundRole(QPalette::Window);
    auto* controls = new QHBoxLayout(controlBar);
    controls->setContentsMargins(8, 4, 8, 4);
    controls->setSpacing(8);
    controls->addWidget(playButton_);
    controls->addWidget(positionSlider_, 1);
    controls->addWidget(timeLabel_);
    controls->addWidget(muteButton_);
    controls->addWidget(volumeSlider_);
    controls->addWidget(fullScreenButton_);

    // The sliders would keep the arrow keys for themselves: the player takes the keyboard.
    positionSlider_->setFocusPolicy(Qt::NoFocus);
    volumeSlider_->setFocusPolicy(Qt::NoFocus);
    volumeSlider_->setRange(0, 100);
    // The volume connection is made after this function returns, so this initial value does not go
    // through setVolume().
    volumeSlider_->setValue(100);
    volumeSlider_->setFixedWidth(volumeSliderWidth);
    volumeSlider_->setToolTip(tr("Volume"));
    volumeSlider_->setAccessibleName(tr("Volume"));
    return controlBar;
}

VideoPlayerView::~VideoPlayerView() {
    // A full-screen stage is still a child: it goes with the view, and the window around is
    // going too, so nothing is moved back or activated.
    dropPlayer();
}

void VideoPlayerView::setSource(const QUrl& source) {
    // Any earlier player and failure go first. The new player is not built until play().
    removePlayer();
    source_ = source;
    // Re-enabled after removePlayer() disabled them.
    playButton_->setEnabled(true);
    positionSlider_->setEnabled(true);
}

void VideoPlayerView::removePlayer() {
    // Bring the stage back into the layout before tearing down the player it shows.
    leaveFullScreen();
    dropPlayer();
    source_.clear();
    failure_.reset();
    pictureStack_->setCurrentWidget(poster_);
    playButton_->setEnabled(false);
    positionSlider_->setEnabled(false);
    // An empty range until the next player reports a duration.
    positionSlider_->setRange(0, 0);
    timeLabel_->setText(clockText(0));
    showPlaybackState();
}

void VideoPlayerView::setPoster(QImage poster) {
    poster_->setPoster(std::move(poster));
}

void VideoPlayerView::setAudioOutputCheck(AudioOutputCheck check) {
    // Consulted at each makePlayer(), so the answer can change between players.
    hasAudioOutput_ = std::move(check);
}

void VideoPlayerView::setOpenInBrowser(std::function<void()> open) {
    errorView_->setOpenInBrowser(std::move(open));
}

bool VideoPlayerView::showsPoster() const {
    return pictureStack_->currentWidget() == poster_;
}

void VideoPlayerView::makePlayer() {
    // With no check, or a check that returns false, the player is built without audio.
    silent_ = !(hasAudioOutput_ && hasAudioOutput_());
    // A fresh video widget for each player; dropPlayer() deletes it.
    videoWidget_ = new QVideoWidget(picture_);
    pictureStack_->addWidget(videoWidget_);
    if (!silent_) {
        audioOutput_ = std::make_unique<QAudioOutput>();
        // A new output takes the view's volume and mute, so they carry over between players.
        audioOutput_->setVolume(volume_);
        audioOutput_->setMuted(muted_);
    }
    player_ = std::make_unique<QMediaPlayer>();
    // Without a device the picture plays alone rather than not at all.
    if (audioOutput_) player_->setAudioOutput(audioOutput_.get());
    player_->setVideoOutput(videoWidget_);
    // Signals are connected before setSource() so errors and status changes from loading are
    // caught.
    connectPlayer();
    player_->setSource(source_);
    // Replaces the poster with the picture.
    pictureStack_->setCurrentWidget(videoWidget_);
    showSoundState();
}

void VideoPlayerView::dropPlayer() {
    if (!player_) return;
    // Disconnecting first means the pause and teardown below send nothing back into this view.
    player_->disconnect(this);
    player_->pause();
    // Detach the picture output before the player is destroyed.
    player_->setVideoOutput(static_cast<QObject*>(nullptr));
    // The player goes before the audio output it was given.
    player_.reset();
    audioOutput_.reset();
    // The picture output holds the graphics stack's buffers.
    pictureStack_->removeWidget(videoWidget_);
    delete videoWidget_;
    videoWidget_ = nullptr;
    // A decoder's frames and buffers.
    giveFreedMemoryBackSoon();
}

void VideoPlayerView::play() {
    // Without an address there is nothing to play.
    if (source_.isEmpty()) return;
    if (failure_) {
        // Another try starts from a new player.
        dropPlayer();
        failure_.reset();
    }
    // The first play, or the first after a failure, builds the player.
    if (!player_) makePlayer();
    player_->play();
}

void VideoPlayerView::togglePlayback() {
    // A failed player counts as not playing, so the toggle goes to play() and retries.
    if (player_ && !failure_ && player_->playbackState() == QMediaPlayer::PlayingState)
        player_->pause();
    else
        play();
}

void VideoPlayerView::seekBy(qint64 milliseconds) {
    if (!player_ || failure_ || !player_->isSeekable()) return;
    // A duration that is unknown or negative clamps to 0. For example, a position of 3000 and a
    // seek of -5000 lands at 0.
    const qint64 end = std::max<qint64>(0, player_->duration());
    player_->setPosition(std::clamp<qint64>(player_->position() + milliseconds, 0, end));
}

void VideoPlayerView::setMuted(bool muted) {
    muted_ = muted;
    // Without an output, the state is only stored and applied to the next one.
    if (audioOutput_) audioOutput_->setMuted(muted_);
    showSoundState();
}

void VideoPlayerView::setVolume(float volume) {
    // For example, 0.456 is kept and shows as 46 on the slider; 1.3 becomes 1.0.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (audioOutput_) audioOutput_->setVolume(volume_);
    const int shown = int(std::lround(volume_ * 100));
    // The equality check stops the valueChanged handler from calling back into this function.
    if (volumeSlider_->value() != shown) volumeSlider_->setValue(shown);
}

void VideoPlayerView::connectPlayer() {
    QMediaPlayer* player = player_.get();
    // With this view as context, the connections are cut by disconnect(this) in dropPlayer().
    connect(player, &QMediaPlayer::playbackStateChanged, this, [this] { showPlaybackState(); });
    connect(player, &QMediaPlayer::positionChanged, this,
            [this](qint64 position) { showPosition(position); });
    connect(player, &QMediaPlayer::durationChanged, this,
            [this](qint64 duration) { showDuration(duration); });
    connect(player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& text) {
                // NoError yields no failure and is ignored.
                if (auto failure = VideoPlaybackFailure::of(error, text)) fail(*failure);
            });
    connect(player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                // The backend's own error, when it names one, comes too and says more.
                if (status == QMediaPlayer::InvalidMedia && !failure_)
                    fail(VideoPlaybackFailure::of(player_->error(), player_->errorString())
                             .value_or(VideoPlaybackFailure::invalidMedia()));
            });
}

void VideoPlayerView::fail(const VideoPlaybackFailure& failure) {
    // The first error names the cause; the ones after it are the pipeline stopping.
    if (failure_) return;
    Basalt::Logger(TavrinConfig::bundleId, "App")
        .error("Video could not be played: %{public}@", failure.reason().toStdString());
    failure_ = failure;
    errorView_->setFailure(failure);
    // The picture output is a window of its own: nothing could show over it.
    pictureStack_->setCurrentWidget(errorView_);
    // The play button returns to Play, ready for a retry.
    showPlaybackState();
}

bool VideoPlayerView::isFullScreen() const {
    // The stage is a top-level window exactly while it is full screen.
    return stage_->isWindow();
}

void VideoPlayerView::toggleFullScreen() {
    if (isFullScreen())
        leaveFullScreen();
    else
        enterFullScreen();
}

void VideoPlayerView::enterFullScreen() {
    if (isFullScreen()) return;
    // Taken out of the layout before it becomes a window.
    layout_->removeWidget(stage_);
    // Still this view's child: it goes with the view, whatever happens to the window.
    stage_->setParent(this, Qt::Window);
    // The full-screen window takes the title of the window that holds the view.
    stage_->setWindowTitle(window()->windowTitle());
    fullScreenNote_->show();
    stage_->showFullScreen();
    // Activated and focused so the keys go to the player in its new window.
    stage_->activateWindow();
    stage_->setFocus(Qt::OtherFocusReason);
    showFullScreenState();
}

void VideoPlayerView::leaveFullScreen() {
    if (!isFullScreen()) return;
    // Hidden before it turns back into a child, so the window disappears first.
    stage_->hide();
    stage_->setParent(this, Qt::Widget);
    // Clears the full-screen state left on the widget from its time as a window.
    stage_->setWindowState(Qt::WindowNoState);
    // Index 0 puts it back above the note, as in the constructor.
    layout_->insertWidget(0, stage_, 1);
    fullScreenNote_->hide();
    // setParent() leaves the widget hidden, so it is shown again here.
    stage_->show();
    // The keys stay with the player, back in its window.
    stage_->setFocus(Qt::OtherFocusReason);
    // The host window becomes active again after the full-screen window goes.
    window()->activateWindow();
    showFullScreenState();
}

bool VideoPlayerView::eventFilter(QObject* watched, QEvent* event) {
    // Events of any other object go the default way.
    if (watched != stage_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // Taken here, the key reaches the player instead of a command of the list around.
            auto* key = static_cast<QKeyEvent*>(event);
            // A dry run only decides. Accepting the override makes Qt send the KeyPress to the
            // stage instead of firing a shortcut, and the action runs there.
            if (handleKey(*key, true)) {
                key->accept();
                return true;
            }
            // Unclaimed keys stay available to the window's shortcuts.
            return false;
        }
        case QEvent::KeyPress:
            return handleKey(*static_cast<QKeyEvent*>(event), false);
        case QEvent::MouseButtonPress:
            // A press anywhere on the player is the player's: the list around it (a post's
            // header is a row of one) keeps its current row.
            event->accept();
            // Accepted and consumed, so the press does not reach the parents.
            return true;
        case QEvent::MouseButtonDblClick: {
            // On the picture only: the controls and the failure card keep theirs.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Both the position and picture_'s geometry are in the stage's coordinates.
            if (failure_ || !picture_->geometry().contains(mouse->position().toPoint()))
                return false;
            toggleFullScreen();
            return true;
        }
        case QEvent::Close:
            // The window manager closing the full-screen window brings the picture back.
            if (isFullScreen()) {
                // The close is refused; the stage returns to the view instead of being closed.
                event->ignore();
                leaveFullScreen();
                return true;
            }
            return false;
        default:
            return false;
    }
}

bool VideoPlayerView::handleKey(const QKeyEvent& event, bool dryRun) {
    if (!isPlayerKey(event)) return false;
    const int key = event.key();
    // Escape is the window's (the preview closes on it) unless there is full screen to leave.
    if (key == Qt::Key_Escape && !isFullScreen()) return false;
    // Without an address only F and Escape work; Space or an arrow goes on to the window.
    if (source_.isEmpty() && key != Qt::Key_Escape && key != Qt::Key_F) return false;
    // A dry run stops after deciding, with nothing done.
    if (dryRun) return true;
    switch (key) {
        case Qt::Key_Space:
            togglePlayback();
            break;
        case Qt::Key_Left:
            seekBy(-keySeekMilliseconds);
            break;
        case Qt::Key_Right:
            seekBy(keySeekMilliseconds);
            break;
        case Qt::Key_F:
            toggleFullScreen();
            break;
        case Qt::Key_Escape:
            leaveFullScreen();
            break;
        default:
            return false;
    }
    return true;
}

void VideoPlayerView::showPlaybackState() {
    // A failure shows Play, even if the player's state still says playing.
    const bool playing =
        player_ && !failure_ && player_->playbackState() == QMediaPlayer::PlayingState;
    // The icon is a pixmap painted in the palette's current text colour, so it is rebuilt here and
    // in changeEvent().
    playButton_->setIcon(
        playbackIcon(playing, palette().color(QPalette::WindowText), devicePixelRatioF()));
    playButton_->setToolTip(playing ? tr("Pause") : tr("Play"));
    playButton_->setAccessibleName(playButton_->toolTip());
}

void VideoPlayerView::showSoundState() {
    // Only a player built without audio makes the controls silent; before the first play they stay
    // enabled.
    const bool silent = player_ && silent_;
    const bool quiet = silent || muted_;
    muteButton_->setIcon(tintedIcon(
        images_, quiet ? QStringLiteral("video-sound-off") : QStringLiteral("video-sound"),
        QPalette::WindowText, controlIconSide));
    muteButton_->setEnabled(!silent);
    volumeSlider_->setEnabled(!silent);
    if (silent)
        muteButton_->setToolTip(tr("No sound output: the video plays without sound"));
    else
        muteButton_->setToolTip(muted_ ? tr("Unmute") : tr("Mute"));
    muteButton_->setAccessibleName(muteButton_->toolTip());
}

void VideoPlayerView::showFullScreenState() {
    const bool full = isFullScreen();
    fullScreenButton_->setIcon(tintedIcon(
        images_,
        full ? QStringLiteral("video-exit-full-screen") : QStringLiteral("video-full-screen"),
        QPalette::WindowText, controlIconSide));
    fullScreenButton_->setToolTip(full ? tr("Exit Full Screen") : tr("Full Screen"));
    fullScreenButton_->setAccessibleName(fullScreenButton_->toolTip());
}

void VideoPlayerView::showPosition(qint64 position) {
    // While the user drags the slider, playback does not move the handle under their pointer.
    if (!positionSlider_->isSliderDown()) positionSlider_->setValue(int(position));
    timeLabel_->setText(clockText(position));
}

void VideoPlayerView::showDuration(qint64 duration) {
    // A negative duration gives an empty range.
    positionSlider_->setRange(0, int(std::max<qint64>(0, duration)));
}

void VideoPlayerView::scrub(double distance) {
    if (!player_ || !player_->isSeekable()) return;
    // Moves back by distance × scrubMillisecondsPerPoint, so a positive horizontal delta goes
    // earlier.
    const qint64 target = player_->position() - qint64(distance * scrubMillisecondsPerPoint);
    // Clamped between 0 and the player's duration.
    player_->setPosition(std::clamp<qint64>(target, 0, player_->duration()));
}

void VideoPlayerView::wheelEvent(QWheelEvent* event) {
    // A pixel delta comes from precise devices such as touchpads. Otherwise angleDelta / 8 gives
    // degrees; a standard wheel notch of 120 becomes 15.
    const bool precise = !event->pixelDelta().isNull();
    const QPointF delta =
        precise ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 8;  // degrees
    const auto route = scrollTakeover_.route(event->phase(), precise, delta);
    if (route == VideoScrollTakeover::Route::enclosingView) {
        // The event goes to the views around the player and is not accepted here.
        passWheelToEnclosingViews(this, event);
        return;
    }
    // The begin phase is routed and accepted but moves nothing; later phases scrub by the
    // horizontal delta.
    if (event->phase() != Qt::ScrollBegin) scrub(delta.x());
    event->accept();
}

void VideoPlayerView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The play icon carries the old colour in its pixmap until it is redrawn.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        showPlaybackState();
}

}  // namespace Tavrin
