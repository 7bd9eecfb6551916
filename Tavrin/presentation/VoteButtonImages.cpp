/*
 * Draws the vote arrows and turns a post's stored vote into arrow images. VoteButtonImages renders
 * the plain up and down pictures once, fitted into a square of side points, and tints a silhouette
 * of them when an arrow is active. observedVoteStatus follows the post's stored vote through its
 * context. voteButtonImages pairs that status with the appearance's active colours, so each
 * arrow's image is made again when either changes.
 */
#include "Tavrin/presentation/VoteButtonImages.h"

#include <QGuiApplication>
#include <QPalette>

#include "Tavrin/presentation/NamedColors.h"

namespace Tavrin {
namespace {

QImage fitted(const NamedImages& images, const QString& name, qreal devicePixelRatio) {
    const QSizeF size = images.naturalSize(name).scaled(
        QSizeF(VoteButtonImages::side, VoteButtonImages::side), Qt::KeepAspectRatio);
    // The plain images are always drawn in the light scheme; active arrows get their colour from
    // the tint instead.
    return images.image(name, size, ColorScheme::light, devicePixelRatio);
}

RedditPost::VoteStatus voteStatusOf(const Graph::Value& stored) {
    if (const bool* up = std::get_if<bool>(&stored))
        return *up ? RedditPost::VoteStatus::up : RedditPost::VoteStatus::down;
    return RedditPost::VoteStatus::neutral;
}

}  // namespace

VoteButtonImages::VoteButtonImages(const NamedImages& images, ColorOf colorOf,
                                   qreal devicePixelRatio)
    : plainUp_(fitted(images, QStringLiteral("vote-button-up"), devicePixelRatio)),
      plainDown_(fitted(images, QStringLiteral("vote-button-down"), devicePixelRatio)),
      colorOf_(std::move(colorOf)) {}

std::shared_ptr<const VoteButtonImages> VoteButtonImages::fromResources() {
    auto colors = NamedColors::fromResources();
    auto colorOf = [colors](ColorRole role) {
        // The colour is looked up in the application palette on each call, not once when the
        // images are made.
        return colors.color(role, QGuiApplication::palette());
    };
    // Without a GUI application the images are drawn at a ratio of 1.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1;
    return std::make_shared<const VoteButtonImages>(NamedImages::fromResources(), colorOf, ratio);
}

QImage VoteButtonImages::up(bool active, ColorRole color) const {
    // An inactive arrow is the untinted picture; only an active one is tinted on each call.
    return active ? tintedSilhouette(plainUp_, colorOf_(color)) : plainUp_;
}

QImage VoteButtonImages::down(bool active, ColorRole color) const {
    return active ? tintedSilhouette(plainDown_, colorOf_(color)) : plainDown_;
}

Basalt::Stream<RedditPost::VoteStatus> observedVoteStatus(const std::optional<RedditPost>& post) {
    using Status = RedditPost::VoteStatus;
    // With no post, the stream sends neutral once.
    if (!post) return Basalt::Stream<Status>::just(Status::neutral);
    // Only a weak reference is kept, so the stream does not keep the context alive. If the context
    // is gone when someone subscribes, nothing is sent.
    const std::weak_ptr<Graph::Context> weakContext = post->context();
    const Graph::ObjectID id = post->objectID();
    return Basalt::Stream<Status>([weakContext, id](Basalt::StreamEmitter<Status> out) {
        auto context = weakContext.lock();
        if (!context) return;
        // The emitter holds the context subscription, so it lasts as long as the subscriber's.
        out.hold(context->observe(id, "voteStatusRawValue").subscribe([out](const Graph::Value& v) {
            out.send(voteStatusOf(v));
        }));
    });
}

VoteButtonImageStreams voteButtonImages(const Basalt::Stream<RedditPost::VoteStatus>& status,
                                        const GeneralAppearance& appearance,
                                        std::shared_ptr<const VoteButtonImages> images) {
    using Status = RedditPost::VoteStatus;
    auto isUp = status.map([](Status s) { return s == Status::up; });
    auto isDown = status.map([](Status s) { return s == Status::down; });
    return {
        Basalt::combineLatest(isUp, appearance.upvoteButtonActiveColor.stream())
            .map([images](const std::pair<bool, ColorRole>& p) {
                return images->up(p.first, p.second);
            }),
        Basalt::combineLatest(isDown, appearance.downvoteButtonActiveColor.stream())
            .map([images](const std::pair<bool, ColorRole>& p) {
                return images->down(p.first, p.second);
            }),
    };
}

}  // namespace Tavrin
