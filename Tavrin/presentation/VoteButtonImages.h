#pragma once

#include <QColor>
#include <QImage>

#include <functional>
#include <memory>
#include <optional>

#include "Basalt/stream/Stream.h"
#include "Tavrin/presentation/ColorRole.h"
#include "Tavrin/presentation/GeneralAppearance.h"
#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/store/RedditRecords.h"

namespace Tavrin {

// The toolbar's vote button pictures: the plain ones drawn once, to fit 12 x 12 points, and
// shared by every window; an active vote shows the plain picture's shape in the appearance's
// colour. Create one for the program and hand it to each window model; use it on the GUI thread.
class VoteButtonImages {
public:
    // The colour a role has now (the light or dark value, by the active palette).
    using ColorOf = std::function<QColor(ColorRole)>;

    static constexpr qreal side = 12;

    VoteButtonImages(const NamedImages& images, ColorOf colorOf, qreal devicePixelRatio = 1);
    // The program's pictures and colour table, at the application's pixel ratio.
    static std::shared_ptr<const VoteButtonImages> fromResources();

    const QImage& plainUp() const { return plainUp_; }
    const QImage& plainDown() const { return plainDown_; }
    // The plain picture, or its silhouette in the role's colour when the vote is that way.
    QImage up(bool active, ColorRole color) const;
    QImage down(bool active, ColorRole color) const;

private:
    QImage plainUp_;
    QImage plainDown_;
    ColorOf colorOf_;
};

// A post's vote as the store holds it now and after each change (a local write or a merged
// save); neutral throughout for no post. Subscribe on the record's context thread.
Basalt::Stream<RedditPost::VoteStatus> observedVoteStatus(const std::optional<RedditPost>& post);

struct VoteButtonImageStreams {
    Basalt::Stream<QImage> up;
    Basalt::Stream<QImage> down;
};

// The up and down pictures for the votes of `status`, drawn again whenever the vote or the
// appearance's active colour of that direction changes.
VoteButtonImageStreams voteButtonImages(const Basalt::Stream<RedditPost::VoteStatus>& status,
                                        const GeneralAppearance& appearance,
                                        std::shared_ptr<const VoteButtonImages> images);

}  // namespace Tavrin
