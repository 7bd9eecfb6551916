/*
 * Builds the streams a comment row shows from its element record. Outputs about the comment or the
 * post go through followRelated, which follows the element's relationship and switches to a new
 * inner stream whenever the related identifier changes. Styles come from the system base font and
 * the post-detail text size adjustment, and most outputs combine their record stream with them.
 * snapshot reads the same values once, without streams.
 */
#include "Tavrin/presentation/PostDetailCommentViewModel.h"

#include "Tavrin/presentation/AppearanceServiceType.h"
#include "Tavrin/presentation/RecordStreams.h"

namespace Tavrin {

using Basalt::Stream;

namespace {

// What a record related to the element shows, following the relationship: the stream observe
// gives for the record it points at, or onNone while it points nowhere.
template <typename T, typename R, typename Observe>
Stream<T> followRelated(const RedditCommentElement& element, const char* relationship,
                        Observe observe, std::optional<T> onNone = std::nullopt) {
    // A weak pointer keeps the stream from holding the context alive.
    const std::weak_ptr<Graph::Context> weakContext = element.context();
    // removeDuplicates stops the inner stream from being rebuilt when the relationship reports the
    // same identifier again; flatMapLatest drops the previous record's stream when it changes.
    return observeToOne(element, relationship)
        .removeDuplicates()
        .flatMapLatest([weakContext, observe, onNone](const std::optional<Graph::ObjectID>& id) {
            auto context = weakContext.lock();
            // Without a related record, or once the context is gone, the fallback value is sent if
            // one was given; otherwise the stream stays silent. Any combineLatest built on it then
            // waits and sends nothing, which is why the comment outputs are quiet while there is
            // no comment.
            if (!id || !context) return onNone ? Stream<T>::just(*onNone) : silentStream<T>();
            return observe(R(context, *id));
        });
}

}  // namespace

PostDetailCommentViewModel::PostDetailCommentViewModel(
    RedditCommentElement element, std::shared_ptr<AppearanceServiceType> appearance,
    MarkdownCache markdown, PostTexts texts)
    : element_(std::move(element)),
      appearance_(std::move(appearance)),
      markdown_(std::move(markdown)),
      texts_(std::move(texts)) {}

Stream<CommentStyles> PostDetailCommentViewModel::styles() const {
    // The base size is read once when the stream is built; only later changes to the adjustment
    // reach it.
    const double base = appearance_->systemFonts().basePointSize;
    return appearance_->postDetail().textSizeAdjustment.stream().map(
        [base](const double& adjustment) { return CommentStyles::of(base, adjustment); });
}

Stream<std::optional<std::string>> PostDetailCommentViewModel::postAuthorId() const {
    // The fallback is an empty inner optional, so a comment with no post still yields an absent
    // author identifier, and the original-poster check can still decide.
    return followRelated<std::optional<std::string>, RedditPost>(
        element_, "post",
        [](const RedditPost& post) { return observeText(post, "authorIdRawValue"); },
        std::optional<std::optional<std::string>>(std::optional<std::string>()));
}

Stream<StyledText> PostDetailCommentViewModel::authorText() const {
    auto names = followRelated<std::optional<std::string>, RedditComment>(
        element_, "comment",
        [](const RedditComment& comment) { return observeText(comment, "authorName"); });
    return combineLatest(names, styles()).map([](const auto& latest) {
        // A missing author name shows as an empty string.
        return CommentRow::author(latest.first.value_or(std::string()), latest.second);
    });
}

Stream<bool> PostDetailCommentViewModel::isOriginalPoster() const {
    auto commentAuthorId = followRelated<std::optional<std::string>, RedditComment>(
        element_, "comment",
        [](const RedditComment& comment) { return observeText(comment, "authorIdRawValue"); });
    // combineLatest waits for both sides; with no comment the comment's identifier never arrives,
    // so this stream sends nothing.
    return combineLatest(postAuthorId(), commentAuthorId).map([](const auto& ids) {
        return CommentRow::isOriginalPoster(ids.first, ids.second);
    });
}

Stream<std::optional<StyledText>> PostDetailCommentViewModel::originalPosterMarker() const {
    // removeDuplicates drops the repeated none sent for a non-author's comment each time the text
    // size changes.
    return combineLatest(isOriginalPoster(), styles())
        .map([](const std::pair<bool, CommentStyles>& latest) -> std::optional<StyledText> {
            if (!latest.first) return std::nullopt;
            return CommentRow::originalPosterMarker(latest.second);
        })
        .removeDuplicates();
}

Stream<StyledText> PostDetailCommentViewModel::subtitleText() const {
    using ScoreAndTime = std::pair<std::int64_t, std::optional<double>>;
    auto scoreAndTime = followRelated<ScoreAndTime, RedditComment>(
        element_, "comment", [](const RedditComment& comment) {
            // Score and time are combined inside the followed stream, so a new comment replaces
            // both together.
            return combineLatest(observeInteger(comment, "numberOfUpvotes"),
                                 observeDate(comment, "timestamp"));
        });
    return combineLatest(scoreAndTime, styles())
        .map([texts = texts_](const std::pair<ScoreAndTime, CommentStyles>& latest) {
            return CommentRow::subtitle(latest.first.first, latest.first.second, texts,
                                        latest.second);
        });
}

Stream<StyledText> PostDetailCommentViewModel::messageText() const {
    auto bodies = followRelated<std::optional<std::string>, RedditComment>(
        element_, "comment",
        [](const RedditComment& comment) { return observeText(comment, "body"); });
    // The raw adjustment is combined here rather than styles, because renderLater takes the
    // adjustment itself.
    auto latest = combineLatest(bodies, appearance_->postDetail().textSizeAdjustment.stream());
    // flatMapLatest abandons a pending rendering when the body or size changes, so an older result
    // cannot arrive after a newer one; a missing body renders as empty text.
    return latest.flatMapLatest(
        [cache = markdown_](const std::pair<std::optional<std::string>, double>& body) {
            return streamOf(cache.renderLater(
                QString::fromStdString(body.first.value_or(std::string())), body.second));
        });
}

Stream<StyledText> PostDetailCommentViewModel::moreText() const {
    // moreCount is read from the element itself, not through the comment, so it also delivers for
    // a "more" placeholder without one.
    return combineLatest(observeInteger(element_, "moreCount"), styles())
        .map([](const std::pair<std::int64_t, CommentStyles>& latest) {
            return StyledText(CommentRow::moreText(latest.first), latest.second.more);
        });
}

Stream<double> PostDetailCommentViewModel::indentation() const {
    return observeInteger(element_, "depth").map([](std::int64_t depth) {
        // The depth is narrowed to int before it is turned into a width.
        return CommentRow::indentation(int(depth));
    });
}

Stream<ColorRole> PostDetailCommentViewModel::ribbonColor() const {
    return observeInteger(element_, "depth").map([](std::int64_t depth) {
        return CommentRow::ribbonColor(int(depth));
    });
}

CommentRowSnapshot PostDetailCommentViewModel::snapshot(
    CommentRowSnapshot::BodyRendering rendering) const {
    // The appearance service is passed itself, and everything is read as it stands at this call.
    return CommentRowSnapshot::of(element_, *appearance_, markdown_, texts_, rendering);
}

}  // namespace Tavrin
