#pragma once

#include <QImage>
#include <QUrl>
#include <functional>
#include <optional>

#include "Basalt/stream/Cancellable.h"
#include "Tavrin/presentation/VideoContentViewModel.h"
#include "Tavrin/ui/support/BaseView.h"
#include "Tavrin/ui/support/LinkOpener.h"

class QStackedLayout;

namespace Tavrin {

class LinkView;
class VideoPlayerView;

// The header's video on the media background: the player for the address the video model
// finds, or, when none comes, a link card to the post's own address. A video the player cannot
// play offers the same address through "Open in Browser".
class PostDetailMediaVideoView : public BaseView {
    Q_OBJECT

public:
    explicit PostDetailMediaVideoView(QWidget* parent = nullptr);
    ~PostDetailMediaVideoView() override;

    // Drops the current player and asks the model for an address. The player shows its poster
    // until the user plays;
    // a failure is logged and the link card shows the model's fallback address.
    void setVideo(const VideoContentViewModel& model);
    // Drops the player and any search still under way (a reused header).
    void reset();
    // Where the link card and "Open in Browser" send the post's address.
    void setLinkOpener(LinkOpener links);
    // The picture shown until the video is first played.
    void setPoster(QImage poster);

    VideoPlayerView* videoPlayerView() const { return videoPlayerView_; }
    LinkView* fallbackLinkView() const { return fallbackLinkView_; }
    bool showsFallback() const;

    // Told when the video falls back to its link, with that address (the header may prefer
    // to show the post as a link).
    std::function<void(const QUrl&)> fellBackToLink;

private:
    void preparePlayer(const QUrl& address);
    void fallBack(const QUrl& fallbackUrl, const PlayableUrlError& error);
    void openInBrowser();

    VideoPlayerView* videoPlayerView_;
    LinkView* fallbackLinkView_;
    QStackedLayout* stack_;
    std::optional<LinkOpener> links_;
    QUrl fallbackUrl_;
    Basalt::Cancellable playableUrlSubscription_;
};

}  // namespace Tavrin
