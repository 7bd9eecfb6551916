#pragma once

#include <QString>
#include <chrono>

#include "Basalt/stream/Scheduler.h"
#include "Tavrin/presentation/YoutubeExtractorType.h"

namespace Tavrin {

struct YtDlpConfiguration {
    QString program = QStringLiteral("yt-dlp");  // a name looked up on PATH, or a path
    // Past it the program is killed: a stalled network must not leave a player waiting.
    std::chrono::milliseconds timeLimit = std::chrono::seconds(30);
    // The thread whose event loop runs the process (its QProcess lives there): the GUI thread
    // when null.
    Basalt::SchedulerPtr home;
};

// Runs `yt-dlp --ignore-config -J -- <page>` as a child process (no shell in between), in an
// empty temporary folder of its own, and reads the streams from its "formats". Only https pages
// are handed over; anything else is refused before the program starts. Each subscription runs
// the program once; cancelling the subscription, or the time limit, kills it and whatever it
// started. The answer is parsed on the thread pool, and the outcome arrives there.
class YtDlpExtractor final : public YoutubeExtractorType {
public:
    YtDlpExtractor() : YtDlpExtractor(YtDlpConfiguration{}) {}
    explicit YtDlpExtractor(YtDlpConfiguration configuration);

    Basalt::Single<VideoInformation, YoutubeExtractionError> extractInformation(
        const QUrl& pageUrl) const override;
    // Qt Multimedia (GStreamer) plays an HLS playlist, or a progressive download over https
    // that carries both sound and picture; a stream of one without the other would play
    // silent or black.
    std::optional<std::string> bestPlayableLink(const VideoInformation& information) const override;

    // Reads the program's JSON answer.
    static Basalt::Result<VideoInformation, YoutubeExtractionError> readInformation(
        std::string_view json);

private:
    YtDlpConfiguration configuration_;
};

}  // namespace Tavrin
