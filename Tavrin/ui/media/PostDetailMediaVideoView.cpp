/*
 * Shows a post's video on the media background as one of two stacked pages: the player, or a
 * fallback link card centred on its own page. setVideo() resets everything, stores the model's
 * fallback address and subscribes to its playable address. An address prepares the player; an
 * error logs, removes the player and switches to the link card. Callbacks from the subscription
 * and the player hold the view through a QPointer, so they do nothing once the view is destroyed.
 * The subscription is cancelled on reset and on destruction.
 */
#include "Tavrin/ui/media/PostDetailMediaVideoView.h"

#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "Basalt/log/Logger.h"
#include "Tavrin/ui/media/LinkView.h"
#include "Tavrin/ui/media/PostDetailMediaImageView.h"
#include "Tavrin/ui/media/VideoErrorView.h"
#include "Tavrin/ui/media/VideoPlayerView.h"
#include "TavrinConfig.h"

namespace Tavrin {

PostDetailMediaVideoView::PostDetailMediaVideoView(QWidget* parent)
    : BaseView(BaseView::named(PostDetailMediaImageView::backgroundColorName), parent),
      videoPlayerView_(new VideoPlayerView),
      fallbackLinkView_(new LinkView(LinkView::Orientation::vertical, 320, 240)),
      stack_(new QStackedLayout) {
    // The card sits in the middle of the media area rather than stretched across it.
    auto* fallbackPage = new QWidget;
    auto* fallbackLayout = new QVBoxLayout(fallbackPage);
    fallbackLayout->addStretch(1);
    fallbackLayout->addWidget(fallbackLinkView_, 0, Qt::AlignHCenter);
    fallbackLayout->addStretch(1);
    // Keeps the card at least as wide as the width it was built with.
    fallbackLinkView_->setMinimumWidth(320);

    // Page order matters: the player is index 0 and the fallback page is index 1, which fallBack()
    // selects by index.
    stack_->addWidget(videoPlayerView_);
    stack_->addWidget(fallbackPage);
    QPointer<PostDetailMediaVideoView> self(this);
    // The player keeps this callback, so it checks that the view still exists before using it.
    videoPlayerView_->setOpenInBrowser([self] {
        if (self) self->openInBrowser();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(stack_);
}

PostDetailMediaVideoView::~PostDetailMediaVideoView() {
    // Cancelling here stops a late address or error from reaching a view that is being destroyed.
    playableUrlSubscription_.cancel();
}

bool PostDetailMediaVideoView::showsFallback() const {
    // Any page other than the player counts as the fallback.
    return stack_->currentWidget() != videoPlayerView_;
}

void PostDetailMediaVideoView::setLinkOpener(LinkOpener links) {
    // The card gets a copy; the view keeps its own copy for "Open in Browser".
    fallbackLinkView_->setLinkOpener(links);
    links_ = std::move(links);
}

void PostDetailMediaVideoView::setPoster(QImage poster) {
    videoPlayerView_->setPoster(std::move(poster));
}

void PostDetailMediaVideoView::openInBrowser() {
    // Without an opener or a valid fallback address, the button does nothing.
    if (!links_ || !fallbackUrl_.isValid()) return;
    // The player's error view is passed along with the address.
    links_->open(fallbackUrl_, videoPlayerView_->errorView());
}

void PostDetailMediaVideoView::reset() {
    // Cancelling first keeps the old subscription from delivering after the widgets below are
    // cleared.
    playableUrlSubscription_.cancel();
    fallbackUrl_.clear();
    videoPlayerView_->removePlayer();
    fallbackLinkView_->setUrl(std::nullopt);
    fallbackLinkView_->resetImage();
    // Back to the player page, showing its poster until an address arrives.
    stack_->setCurrentWidget(videoPlayerView_);
}

void PostDetailMediaVideoView::setVideo(const VideoContentViewModel& model) {
    // Reset first, so an earlier video's subscription or player cannot act on this one.
    reset();
    QPointer<PostDetailMediaVideoView> self(this);
    // Copied into the error callback, so the card shows the address from this call.
    const QUrl fallbackUrl = model.model().fallbackUrl;
    fallbackUrl_ = fallbackUrl;
    // A hosted video's address comes during subscribe.
    playableUrlSubscription_ = model.playableUrl().subscribe(
        [self](QUrl address) {
            if (self) self->preparePlayer(address);
        },
        [self, fallbackUrl](PlayableUrlError error) {
            if (self) self->fallBack(fallbackUrl, error);
        });
}

void PostDetailMediaVideoView::preparePlayer(const QUrl& address) {
    // Returns to the player page in case an earlier failure had switched to the card.
    stack_->setCurrentWidget(videoPlayerView_);
    videoPlayerView_->setSource(address);
}

void PostDetailMediaVideoView::fallBack(const QUrl& fallbackUrl, const PlayableUrlError& error) {
    Basalt::Logger(TavrinConfig::bundleId, "App")
        .error(VideoContentViewModel::failureLogFormat, error.description());
    // The player goes before the card shows, so nothing keeps decoding behind it.
    videoPlayerView_->removePlayer();
    fallbackLinkView_->setUrl(fallbackUrl);
    // Index 1 is the fallback page added second in the constructor.
    stack_->setCurrentIndex(1);
    if (fellBackToLink) fellBackToLink(fallbackUrl);
}

}  // namespace Tavrin
