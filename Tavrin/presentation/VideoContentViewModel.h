#pragma once

#include <QUrl>
#include <memory>
#include <string>
#include <variant>

#include "Basalt/stream/Scheduler.h"
#include "Basalt/stream/Single.h"
#include "Tavrin/presentation/VideoContent.h"
#include "Tavrin/presentation/YoutubeExtractorType.h"

namespace Tavrin {

// Why a YouTube video has no address the player can take.
enum class VideoError {
    youtubeNoPlayableUrl,  // none of the reported streams can be played here
    malformedUrl,          // the chosen stream's address does not parse
};

// A failure of playableUrl: the model's own, or the extractor's.
struct PlayableUrlError {
    std::variant<VideoError, YoutubeExtractionError> value;

    const VideoError* videoError() const { return std::get_if<VideoError>(&value); }
    const YoutubeExtractionError* extractionError() const {
        return std::get_if<YoutubeExtractionError>(&value);
    }
    // "youtubeNoPlayableUrl", "malformedUrl", or the extractor's description.
    std::string description() const;
    friend bool operator==(const PlayableUrlError&, const PlayableUrlError&) = default;
};

// Turns a post's video into the one address the player needs.
class VideoContentViewModel {
public:
    // The extractor serves YouTube videos only; `main` is where the outcome is handed over.
    VideoContentViewModel(VideoContent model, std::shared_ptr<const YoutubeExtractorType> extractor,
                          Basalt::SchedulerPtr main = nullptr);

    const VideoContent& model() const { return model_; }

    // A hosted video's playlist at once; a YouTube page's best playable stream, found anew by
    // each subscription and delivered on the main thread.
    Basalt::Single<QUrl, PlayableUrlError> playableUrl() const;

    // The line the caller logs, at error level, before falling back to the link.
    static constexpr const char* failureLogFormat = "Failed to get hls url for video: %{public}@";

private:
    VideoContent model_;
    std::shared_ptr<const YoutubeExtractorType> extractor_;
    Basalt::SchedulerPtr main_;
};

}  // namespace Tavrin
