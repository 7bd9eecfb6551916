#pragma once

#include <QUrl>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Basalt/stream/Single.h"

namespace Tavrin {

// What the extractor learnt about a video: its streams in the order reported, each a set of
// text keys and values ("url", "protocol", "vcodec", ...).
struct VideoInformation {
    using StreamEntry = std::map<std::string, std::string>;
    std::vector<StreamEntry> streams;
};

// Why no information came back.
struct YoutubeExtractionError {
    enum class Kind {
        unavailable,  // the extracting program could not be started (not installed)
        failed,       // it ended with an error status or crashed
        timedOut,     // it gave no answer within the time limit and was stopped
        unreadable,   // it answered with something other than video information
        refused,      // the address is not one the program is run on (not https)
    };

    Kind kind;
    std::string detail;  // what the program said, or why its answer did not read

    // "extraction failed: yt-dlp exited with status 1: ERROR: [youtube] abc: Video unavailable"
    std::string description() const;
    friend bool operator==(const YoutubeExtractionError&, const YoutubeExtractionError&) = default;
};

// Turns a YouTube page into directly playable streams.
class YoutubeExtractorType {
public:
    virtual ~YoutubeExtractorType() = default;

    // Starts at each subscription; dropping the subscription stops the work. The outcome may
    // arrive on any thread.
    virtual Basalt::Single<VideoInformation, YoutubeExtractionError> extractInformation(
        const QUrl& pageUrl) const = 0;
    // The "url" of the first stream, in the order reported, that reads as an address and that
    // this platform's media player can play; none when there is no such stream.
    virtual std::optional<std::string> bestPlayableLink(
        const VideoInformation& information) const = 0;
};

}  // namespace Tavrin
