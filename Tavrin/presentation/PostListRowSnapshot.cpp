/*
 * Builds the pieces of a post list row from record values and style sets, and assembles them once
 * into a snapshot. The PostListRow functions serve both the stream outputs and
 * PostListRowSnapshot::of, so a row painted from a snapshot and one fed by streams show the same
 * text, styles and pictures.
 */
#include "Tavrin/presentation/PostListRowSnapshot.h"

#include "Tavrin/presentation/AppearanceServiceType.h"
#include "Tavrin/presentation/PostContentType.h"
#include "Tavrin/presentation/RecordStreams.h"

namespace Tavrin {

PostListStyles PostListStyles::of(double basePointSize, double adjustment) {
    // The adjustment shifts every style alike: base 13 with adjustment -2 gives an 11-point title
    // and 10-point subreddit and subtitle.
    const double base = basePointSize + adjustment;
    return {textStyle(base, FontWeight::medium, ColorRole::text),
            textStyle(base - 1, FontWeight::regular, ColorRole::text),
            textStyle(base - 1, FontWeight::regular, ColorRole::secondaryLabel)};
}

VoteButtonsState VoteButtonsState::of(std::optional<bool> voteStatusRawValue) {
    // No recorded vote means both buttons are inactive.
    if (!voteStatusRawValue) return {};
    // A present value makes exactly one button active: true the upvote, false the downvote.
    return {*voteStatusRawValue, !*voteStatusRawValue};
}

namespace PostListRow {

StyledText title(const std::string& title, const PostListStyles& styles) {
    return StyledText(QString::fromStdString(title), styles.title);
}

// The name goes in as stored, with no r/ prefix, unlike the go-to title.
StyledText subreddit(const std::string& name, const PostListStyles& styles) {
    return StyledText(QString::fromStdString(name), styles.subreddit);
}

QString goToUserTitle(const std::string& authorName) {
    // An empty author name yields just "Go to u/".
    return QStringLiteral("Go to u/") + QString::fromStdString(authorName);
}

QString goToSubredditTitle(const std::string& subredditName) {
    return QStringLiteral("Go to r/") + QString::fromStdString(subredditName);
}

std::optional<PresentedImage> postTypeIndicator(const ContentType& type) {
    switch (type.kind()) {
        // Gallery and link silhouettes use the text colour; the video one is white because it sits
        // over the picture.
        case ContentType::Case::gallery:
            return PresentedImage::named(QStringLiteral("gallery-columns"), ColorRole::text);
        case ContentType::Case::video:
            return PresentedImage::named(QStringLiteral("video-play"), ColorRole::white);
        case ContentType::Case::link:
            return PresentedImage::named(QStringLiteral("browser-small"), ColorRole::text);
        case ContentType::Case::image:
        // Images and texts get no indicator.
        case ContentType::Case::text:
            break;
    }
    return std::nullopt;
}

PresentedImage selftextPlaceholder() {
    return PresentedImage::named(QStringLiteral("selftext-placeholder"));
}

PresentedImage loadFailedPlaceholder() {
    return PresentedImage::named(QStringLiteral("placeholder"));
}

}  // namespace PostListRow

PostListRowSnapshot PostListRowSnapshot::of(const RedditPost& post,
                                            const AppearanceServiceType& appearance,
                                            const PostTexts& texts) {
    const PostListAppearance& settings = appearance.postList();
    // The adjustment's current value is read instead of its stream, so the snapshot does not
    // follow later changes.
    const auto styles = PostListStyles::of(appearance.systemFonts().basePointSize,
                                           settings.textSizeAdjustment.value());
    // Values used by both a label and its tooltip are read once, so the two agree.
    const std::int64_t score = post.numberOfUpvotes();
    const std::int64_t comments = post.numberOfComments();
    const std::optional<double> timestamp = post.timestamp();
    const std::string subredditName = post.subredditName();

    PostListRowSnapshot row;
    row.objectId = post.objectID();
    row.title = PostListRow::title(post.title(), styles);
    row.subreddit = PostListRow::subreddit(subredditName, styles);
    row.upvotes = PostTexts::upvotes(score, styles.subtitle);
    row.comments = PostTexts::comments(comments, styles.subtitle);
    row.age = texts.ageWithIcon(timestamp, styles.subtitle);
    row.upvotesToolTip = texts.groupedNumber(score);
    row.commentsToolTip = texts.groupedNumber(comments);
    row.ageToolTip = texts.longDateTime(timestamp);
    row.goToUserTitle = PostListRow::goToUserTitle(post.authorName());
    row.goToSubredditTitle = PostListRow::goToSubredditTitle(subredditName);
    // Only the address is kept; the picture itself must be loaded later.
    row.previewImageUrl = readStoredAddress(post.previewImageUrl());
    // Only a post with no address gets an initial picture; with an address, even an invalid one,
    // initialPreview stays none until a load delivers.
    if (!row.previewImageUrl) row.initialPreview = PostListRow::selftextPlaceholder();
    row.postTypeIndicator = PostListRow::postTypeIndicator(currentContentType(post));
    // Medium gives 70, which matches the field's default.
    row.previewImageHeight = PostListAppearance::rawValue(settings.previewImageSize.value());
    row.votingButtonsVisible = settings.displayVotingButtons.value();
    row.voteButtons = VoteButtonsState::of(post.voteStatusRawValue());
    return row;
}

}  // namespace Tavrin
