#pragma once

#include <QUrl>
#include <functional>

#include "Basalt/stream/Cancellable.h"
#include "Tavrin/presentation/VideoContentViewModel.h"
#include "Tavrin/ui/support/BaseView.h"

class QStackedLayout;

namespace Tavrin {

class LinkView;
class VideoPlayerView;

// The header's video on the media background: the player for the address the video model
// finds, or, when none comes, a link card to the post's own address.
class PostDetailMediaVideoView : public BaseView {
    Q_OBJECT

public:
    explicit PostDetailMediaVideoView(QWidget* parent = nullptr);
    ~PostDetailMediaVideoView() override;

    // Drops the current player and asks the model for an address. The player gets it paused;
    // a failure is logged and the link card shows the model's fallback address.
    void setVideo(const VideoContentViewModel& model);
    // Drops the player and any search still under way (a reused header).
    void reset();

    VideoPlayerView* videoPlayerView() const { return videoPlayerView_; }
    LinkView* fallbackLinkView() const { return fallbackLinkView_; }
    bool showsFallback() const;

    // Told when the video falls back to its link, with that address (the header may prefer
    // to show the post as a link).
    std::function<void(const QUrl&)> fellBackToLink;

private:
    void play(const QUrl& address);
    void fallBack(const QUrl& fallbackUrl, const PlayableUrlError& error);

    VideoPlayerView* videoPlayerView_;
    LinkView* fallbackLinkView_;
    QStackedLayout* stack_;
    Basalt::Cancellable playableUrlSubscription_;
};

}  // namespace Tavrin
