#pragma once

#include <QMediaPlayer>
#include <QString>
#include <optional>

namespace Tavrin {

// Why a video cannot be played here, as the pane over the picture says it.
struct VideoPlaybackFailure {
    enum class Kind {
        unsupportedFormat,  // no decoder for the container or a codec
        streamFailed,       // the address could not be read, or broke off
    };

    Kind kind;
    // The media backend's own words; empty when it gave none.
    QString detail;

    // What the player reports, or none when it is no failure.
    static std::optional<VideoPlaybackFailure> of(QMediaPlayer::Error error,
                                                  const QString& errorString);
    // The media turned out unplayable without the backend naming an error.
    static VideoPlaybackFailure invalidMedia();

    // "This video can't be played here."
    static QString headline();
    // The reason in plain words: "The video format isn't supported on this system." or
    // "The video stream failed: <detail>".
    QString reason() const;

    friend bool operator==(const VideoPlaybackFailure&, const VideoPlaybackFailure&) = default;
};

}  // namespace Tavrin
