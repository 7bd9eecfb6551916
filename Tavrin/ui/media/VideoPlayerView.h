#pragma once

#include <QUrl>
#include <QWidget>
#include <memory>

#include "Tavrin/ui/media/VideoScrollTakeover.h"

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoWidget;

namespace Tavrin {

// A video with sound, a play/pause button and a position slider. A new address brings a new
// player, paused: playback starts only when the user starts it. A sideways swipe over the
// picture scrubs; vertical scrolling goes on to the list around it.
class VideoPlayerView : public QWidget {
    Q_OBJECT

public:
    // How far one point of sideways swipe moves the position.
    static constexpr qint64 scrubMillisecondsPerPoint = 50;

    explicit VideoPlayerView(QWidget* parent = nullptr);
    ~VideoPlayerView() override;

    // Pauses and drops the current player, then prepares one for the address.
    void setSource(const QUrl& source);
    // Pauses and drops the current player; the view shows nothing.
    void removePlayer();

    // The current player (null without one), for the header and for tests.
    QMediaPlayer* player() const { return player_.get(); }
    QAudioOutput* audioOutput() const { return audioOutput_.get(); }
    QToolButton* playButton() const { return playButton_; }
    QSlider* positionSlider() const { return positionSlider_; }
    const VideoScrollTakeover& scrollTakeover() const { return scrollTakeover_; }

    // What the play button does.
    void togglePlayback();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void connectPlayer();
    void showPlaybackState();
    void showPosition(qint64 position);
    void showDuration(qint64 duration);
    void scrub(double distance);

    QVideoWidget* videoWidget_;
    QToolButton* playButton_;
    QSlider* positionSlider_;
    QLabel* timeLabel_;
    // The output outlives the player that plays into it.
    std::unique_ptr<QAudioOutput> audioOutput_;
    std::unique_ptr<QMediaPlayer> player_;
    VideoScrollTakeover scrollTakeover_;
};

}  // namespace Tavrin
