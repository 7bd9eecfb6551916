#pragma once

#include "Basalt/stream/Single.h"
#include "Basalt/stream/Stream.h"
#include "Tavrin/presentation/ContentType.h"
#include "Tavrin/presentation/PostListRowSnapshot.h"
#include "Tavrin/presentation/PostTexts.h"
#include "Tavrin/presentation/PresentedImage.h"
#include "Tavrin/presentation/StyledText.h"
#include "Tavrin/store/RedditRecords.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace Tavrin {

class AppearanceServiceType;
class ImageServiceType;

// One post as a row of the post list. Every output is a stream that delivers at once on
// subscription and again on each change of its sources: the record's attributes and the
// post-list appearance settings. Build and subscribe on the GUI thread, for a record of the
// view context.
class PostListItemViewModel {
public:
    PostListItemViewModel(RedditPost post, std::shared_ptr<ImageServiceType> imageService,
                          std::shared_ptr<AppearanceServiceType> appearance,
                          PostTexts texts = PostTexts());

    const RedditPost& post() const { return post_; }

    Basalt::Stream<StyledText> titleText() const;
    Basalt::Stream<StyledText> subredditText() const;  // the name as stored, no prefix
    Basalt::Stream<StyledText> upvotesText() const;
    Basalt::Stream<StyledText> commentsText() const;
    Basalt::Stream<StyledText> ageText() const;

    // The plain tooltips of the score, comments and age labels.
    Basalt::Stream<QString> upvotesToolTip() const;
    Basalt::Stream<QString> commentsToolTip() const;
    Basalt::Stream<QString> ageToolTip() const;
    // The titles of the row's go-to menu items.
    Basalt::Stream<QString> goToUserTitle() const;
    Basalt::Stream<QString> goToSubredditTitle() const;

    // Exactly one picture for a preview address: the self-text placeholder at once when there
    // is none, otherwise the loaded image or, when the load fails, the "placeholder" picture.
    Basalt::Stream<PresentedImage> previewImage(const std::optional<QUrl>& previewUrl) const;
    // The pictures of the record's preview address, one load per value it takes. A load is not
    // cancelled by a newer address: a late result is delivered too.
    Basalt::Stream<PresentedImage> previewImage() const;

    static std::optional<PresentedImage> postTypeIndicator(const ContentType& type);
    // The indicator of the post's content type as it changes.
    Basalt::Stream<std::optional<PresentedImage>> postTypeIndicator() const;

    Basalt::Stream<double> previewImageHeight() const;  // points
    Basalt::Stream<bool> votingButtonsVisible() const;
    Basalt::Stream<VoteButtonsState> voteButtons() const;

    // The row as it is now, without subscribing to anything.
    PostListRowSnapshot snapshot() const;

private:
    Basalt::Stream<PostListStyles> styles() const;
    template <typename Source, typename Build>
    Basalt::Stream<StyledText> styled(Basalt::Stream<Source> source, Build build) const;

    RedditPost post_;
    std::shared_ptr<ImageServiceType> imageService_;
    std::shared_ptr<AppearanceServiceType> appearance_;
    PostTexts texts_;
};

}  // namespace Tavrin
