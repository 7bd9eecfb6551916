#pragma once

#include "Basalt/stream/Stream.h"
#include "Tavrin/presentation/ContentType.h"
#include "Tavrin/presentation/MarkdownCache.h"
#include "Tavrin/presentation/PostTexts.h"
#include "Tavrin/presentation/StyledText.h"
#include "Tavrin/store/RedditRecords.h"

#include <QImage>
#include <QUrl>

#include <memory>
#include <optional>

namespace Tavrin {

class AppearanceServiceType;
class ImageServiceType;

// The attribute sets of the post detail header for a text size adjustment.
struct PostDetailStyles {
    TextStyle title;           // base + 5 + adjustment, medium, control text colour
    TextStyle subtitle;        // base - 1 + adjustment, secondary label colour
    TextStyle subtitleMedium;  // the same, medium

    static PostDetailStyles of(double basePointSize, double adjustment);
};

// One post at the top of the detail view. The text outputs deliver at once on subscription and
// again on each change of the record or of the post-detail text size. Build and subscribe on
// the GUI thread, for a record of the view context.
class PostDetailViewModel {
public:
    // webOrigin: the service's public web site ("https://www.example.com").
    PostDetailViewModel(RedditPost post, std::shared_ptr<ImageServiceType> imageService,
                        std::shared_ptr<AppearanceServiceType> appearance, MarkdownCache markdown,
                        QUrl webOrigin, PostTexts texts = PostTexts());

    Graph::ObjectID postObjectId() const { return post_.objectID(); }
    // ThingId::invalid() when the stored identifier does not read.
    const Threadwork::ThingId& postId() const { return postId_; }
    const RedditPost& post() const { return post_; }
    const std::shared_ptr<ImageServiceType>& imageService() const { return imageService_; }

    Basalt::Stream<StyledText> titleText() const;
    Basalt::Stream<StyledText> upvotesText() const;
    Basalt::Stream<StyledText> commentsText() const;
    Basalt::Stream<StyledText> ageText() const;
    // "in <subreddit> by <author>", the names in medium weight.
    Basalt::Stream<StyledText> attributionText() const;
    // The Markdown of a text post, rendered off the GUI thread (at once when already rendered)
    // and delivered on it; the plain text when it does not render. Nothing for other types.
    Basalt::Stream<StyledText> bodyText() const;
    // The picture of an image post, a null image when it does not load. Nothing for other
    // types.
    Basalt::Stream<QImage> mediaImage() const;
    // The preview picture (null when it does not load); no stream when the post has no preview
    // address.
    std::optional<Basalt::Stream<QImage>> linkPreviewImage() const;
    // The post's page on the web site: the permalink percent-encoded as a path after the
    // origin; the origin alone when there is no permalink or it makes no valid address.
    QUrl webUrl() const;

    Basalt::Stream<ContentType> contentType() const;

private:
    Basalt::Stream<PostDetailStyles> styles() const;
    template <typename Source, typename Build>
    Basalt::Stream<StyledText> styled(Basalt::Stream<Source> source, Build build) const;

    RedditPost post_;
    Threadwork::ThingId postId_;
    std::shared_ptr<ImageServiceType> imageService_;
    std::shared_ptr<AppearanceServiceType> appearance_;
    MarkdownCache markdown_;
    QUrl webOrigin_;
    PostTexts texts_;
};

// The permalink's page on the web site (see PostDetailViewModel::webUrl).
QUrl webUrl(const QUrl& webOrigin, const std::string& permalink);

}  // namespace Tavrin
