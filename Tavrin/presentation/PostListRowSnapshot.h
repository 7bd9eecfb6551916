#pragma once

#include "Tavrin/presentation/ContentType.h"
#include "Tavrin/presentation/PostTexts.h"
#include "Tavrin/presentation/PresentedImage.h"
#include "Tavrin/presentation/StyledText.h"
#include "Tavrin/store/RedditRecords.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace Tavrin {

class AppearanceServiceType;

// The attribute sets of a post list row for a text size adjustment.
struct PostListStyles {
    TextStyle title;      // base + adjustment, medium
    TextStyle subreddit;  // base - 1 + adjustment
    TextStyle subtitle;   // base - 1 + adjustment, secondary label colour

    static PostListStyles of(double basePointSize, double adjustment);
};

// Which vote button shows itself active.
struct VoteButtonsState {
    bool upvoteActive = false;
    bool downvoteActive = false;

    static VoteButtonsState of(std::optional<bool> voteStatusRawValue);
    bool operator==(const VoteButtonsState&) const = default;
};

// What a post list row shows, fixed at one moment: plain values only, so that a delegate can
// paint it without touching the store. The preview picture itself arrives later (it is loaded);
// the row starts from initialPreview.
struct PostListRowSnapshot {
    Graph::ObjectID objectId;
    StyledText title;
    StyledText subreddit;
    StyledText upvotes;
    StyledText comments;
    StyledText age;
    QString upvotesToolTip;
    QString commentsToolTip;
    QString ageToolTip;
    QString goToUserTitle;                         // "Go to u/<author>"
    QString goToSubredditTitle;                    // "Go to r/<subreddit>"
    std::optional<QUrl> previewImageUrl;           // invalid when the stored text does not read
    std::optional<PresentedImage> initialPreview;  // the placeholder of a post without preview
    std::optional<PresentedImage> postTypeIndicator;
    double previewImageHeight = 70;  // points
    bool votingButtonsVisible = true;
    VoteButtonsState voteButtons;

    // Reads the record and the current settings; subscribes to nothing. On the record's
    // context thread.
    static PostListRowSnapshot of(const RedditPost& post, const AppearanceServiceType& appearance,
                                  const PostTexts& texts);

    bool operator==(const PostListRowSnapshot&) const = default;
};

// Pieces the row's streams and its snapshot share.
namespace PostListRow {
StyledText title(const std::string& title, const PostListStyles& styles);
StyledText subreddit(const std::string& name, const PostListStyles& styles);
QString goToUserTitle(const std::string& authorName);
QString goToSubredditTitle(const std::string& subredditName);
// None for images and texts; a silhouette of the columns for galleries (label colour), of
// "video-play" for videos (white, over the picture) and of "browser-small" for links.
std::optional<PresentedImage> postTypeIndicator(const ContentType& type);
// The picture a post without a preview address shows.
PresentedImage selftextPlaceholder();
// The picture shown when a preview does not load.
PresentedImage loadFailedPlaceholder();
}  // namespace PostListRow

}  // namespace Tavrin
