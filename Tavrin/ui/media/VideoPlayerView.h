#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/ui/media/AudioOutputCheck.h"
#include "Tavrin/ui/media/VideoPlaybackFailure.h"
#include "Tavrin/ui/media/VideoScrollTakeover.h"

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class QVideoWidget;

namespace Tavrin {

class VideoErrorView;
class VideoPosterView;

// A video with its controls: play and pause, position, time, mute, volume and full screen.
// A new address shows the poster; the player and its picture output (which loads the graphics
// stack) are made only when the user first plays, and go again with removePlayer. Without a
// sound device the video plays without sound. A video that cannot be played says why, with
// "Open in Browser" when the owner gives that action.
//
// Keys while the player has the keyboard: Space plays and pauses, Left and Right seek by five
// seconds, F toggles full screen and Escape leaves it; elsewhere these keys keep their meaning.
// A double-click on the picture toggles full screen. A sideways swipe over the picture scrubs;
// vertical scrolling goes on to the list around it.
class VideoPlayerView : public QWidget {
    Q_OBJECT

public:
    // How far one point of sideways swipe moves the position.
    static constexpr qint64 scrubMillisecondsPerPoint = 50;
    // How far Left and Right move the position.
    static constexpr qint64 keySeekMilliseconds = 5000;

    explicit VideoPlayerView(QWidget* parent = nullptr);
    ~VideoPlayerView() override;

    // Drops the current player and shows the poster of a video at this address.
    void setSource(const QUrl& source);
    const QUrl& source() const { return source_; }
    // Drops the current player and its picture output; the view shows nothing to play.
    void removePlayer();
    // The picture shown until the first play.
    void setPoster(QImage poster);
    // Asked whenever a player is made; the system's device list by default.
    void setAudioOutputCheck(AudioOutputCheck check);
    // What "Open in Browser" does on a failure; none hides the button.
    void setOpenInBrowser(std::function<void()> open);

    // Plays, making the player first when there is none (or after a failure, anew).
    void play();
    // What the play button and Space do.
    void togglePlayback();
    // Moves the position by the distance, within the video, when it can seek.
    void seekBy(qint64 milliseconds);

    void setMuted(bool muted);
    bool isMuted() const { return muted_; }
    // From 0 to 1, kept across players.
    void setVolume(float volume);
    float volume() const { return volume_; }

    // The picture with the controls fills the screen, or comes back into the view.
    void toggleFullScreen();
    void leaveFullScreen();
    bool isFullScreen() const;

    // The current player (null without one), for the header and for tests.
    QMediaPlayer* player() const { return player_.get(); }
    QAudioOutput* audioOutput() const { return audioOutput_.get(); }
    QVideoWidget* videoWidget() const { return videoWidget_; }
    const std::optional<VideoPlaybackFailure>& failure() const { return failure_; }
    bool showsPoster() const;

    // The part that takes the keyboard and goes full screen: the picture over the control bar.
    QWidget* stage() const { return stage_; }
    VideoPosterView* posterView() const { return poster_; }
    VideoErrorView* errorView() const { return errorView_; }
    QLabel* fullScreenNote() const { return fullScreenNote_; }
    QToolButton* playButton() const { return playButton_; }
    QSlider* positionSlider() const { return positionSlider_; }
    QLabel* timeLabel() const { return timeLabel_; }
    QToolButton* muteButton() const { return muteButton_; }
    QSlider* volumeSlider() const { return volumeSlider_; }
    QToolButton* fullScreenButton() const { return fullScreenButton_; }
    const VideoScrollTakeover& scrollTakeover() const { return scrollTakeover_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeControlBar();
    void makePlayer();
    void dropPlayer();
    void connectPlayer();
    void fail(const VideoPlaybackFailure& failure);
    bool handleKey(const QKeyEvent& event, bool dryRun);
    void enterFullScreen();
    void showPlaybackState();
    void showSoundState();
    void showFullScreenState();
    void showPosition(qint64 position);
    void showDuration(qint64 duration);
    void scrub(double distance);

    NamedImages images_ = NamedImages::fromResources();
    QVBoxLayout* layout_;
    QWidget* stage_;
    QWidget* picture_;
    QStackedLayout* pictureStack_;
    VideoPosterView* poster_;
    VideoErrorView* errorView_;
    QLabel* fullScreenNote_;
    QToolButton* playButton_;
    QSlider* positionSlider_;
    QLabel* timeLabel_;
    QToolButton* muteButton_;
    QSlider* volumeSlider_;
    QToolButton* fullScreenButton_;
    // Made with the player, deleted with it.
    QVideoWidget* videoWidget_ = nullptr;
    // The output outlives the player that plays into it.
    std::unique_ptr<QAudioOutput> audioOutput_;
    std::unique_ptr<QMediaPlayer> player_;
    AudioOutputCheck hasAudioOutput_ = systemAudioOutputCheck();
    QUrl source_;
    std::optional<VideoPlaybackFailure> failure_;
    float volume_ = 1;
    bool muted_ = false;
    // Whether the last player was made without a sound device.
    bool silent_ = false;
    VideoScrollTakeover scrollTakeover_;
};

}  // namespace Tavrin
