/*
 * Resolves a video post to one address the player can take. A hosted video answers with its
 * playlist at once. For a YouTube page, the extractor's information is narrowed to its best link,
 * then checked by playerAddress. Every failure on that path becomes a PlayableUrlError.
 */
#include "Tavrin/presentation/VideoContentViewModel.h"

namespace Tavrin {
namespace {

using Outcome = Basalt::Single<QUrl, PlayableUrlError>;

// Strict, unlike the extractor's reading: ASCII only, with a scheme and a host.
std::optional<QUrl> playerAddress(const std::string& text) {
    for (unsigned char c : text) {
        // Any byte above 0x7F, such as part of a UTF-8 multibyte character, rejects the whole
        // address.
        if (c > 0x7F) return std::nullopt;
    }
    QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
    return url;
}

}  // namespace

std::string PlayableUrlError::description() const {
    if (const auto* own = videoError())
        return *own == VideoError::youtubeNoPlayableUrl ? "youtubeNoPlayableUrl" : "malformedUrl";
    return extractionError()->description();
}

VideoContentViewModel::VideoContentViewModel(VideoContent model,
                                             std::shared_ptr<const YoutubeExtractorType> extractor,
                                             Basalt::SchedulerPtr main)
    : model_(std::move(model)),
      extractor_(std::move(extractor)),
      main_(main ? std::move(main) : Basalt::Scheduler::main()) {}

Basalt::Single<QUrl, PlayableUrlError> VideoContentViewModel::playableUrl() const {
    // The hosted branch skips the extractor and the hop to main_.
    if (const auto* hosted = model_.redditVideo()) return Outcome::just(hosted->hlsUrl);
    // VideoType has two alternatives, so a video that is not hosted is a YouTube one.
    const QUrl page = model_.youtube()->url;
    // The lambda holds its own reference, so the extractor stays alive while a subscription runs,
    // even after this view model is gone.
    auto extractor = extractor_;
    return extractor_->extractInformation(page)
        .mapError([](YoutubeExtractionError error) { return PlayableUrlError{std::move(error)}; })
        .flatMap([extractor](VideoInformation information) {
            const auto link = extractor->bestPlayableLink(information);
            if (!link) return Outcome::failure({VideoError::youtubeNoPlayableUrl});
            const auto address = playerAddress(*link);
            if (!address) return Outcome::failure({VideoError::malformedUrl});
            return Outcome::just(*address);
        })
        .receiveOn(main_);
}

}  // namespace Tavrin
