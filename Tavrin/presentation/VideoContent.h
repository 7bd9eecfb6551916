#pragma once

#include <QSizeF>
#include <QUrl>
#include <variant>

namespace Tavrin {

// A video a post carries, and where to send the user when it cannot be played.
struct VideoContent {
    // Hosted by the service: its streaming playlist and its size in pixels.
    struct RedditVideo {
        QUrl hlsUrl;
        QSizeF size;
        friend bool operator==(const RedditVideo&, const RedditVideo&) = default;
    };
    // A YouTube page, resolved to a stream only when played.
    struct Youtube {
        QUrl url;
        friend bool operator==(const Youtube&, const Youtube&) = default;
    };
    using VideoType = std::variant<RedditVideo, Youtube>;

    VideoType video;
    QUrl fallbackUrl;  // the post's own address, opened in the browser instead

    const RedditVideo* redditVideo() const { return std::get_if<RedditVideo>(&video); }
    const Youtube* youtube() const { return std::get_if<Youtube>(&video); }
    friend bool operator==(const VideoContent&, const VideoContent&) = default;
};

}  // namespace Tavrin
