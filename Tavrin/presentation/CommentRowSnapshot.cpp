/*
 * Turns a comment element into the plain values its row paints. Text styles come from the base
 * font size plus the detail view's adjustment, and indentation and ribbon colour come from depth.
 * The row then holds either a comment's author, subtitle and body or a placeholder's "more" text.
 * The CommentRow helpers depend only on their arguments, and CommentRowSnapshot::of reads the
 * records and calls them in turn.
 */
#include "Tavrin/presentation/CommentRowSnapshot.h"

#include "Tavrin/presentation/AppearanceServiceType.h"
#include "Tavrin/presentation/RecordStreams.h"

#include <algorithm>
#include <array>

namespace Tavrin {

CommentStyles CommentStyles::of(double basePointSize, double adjustment) {
    // The adjustment shifts every style alike, and subtitle and more sit one point below the
    // author: base 13 with adjustment 2 gives 15 for the author and 14 for the other two.
    const double base = basePointSize + adjustment;
    return {textStyle(base, FontWeight::medium, ColorRole::text),
            textStyle(base - 1, FontWeight::regular, ColorRole::secondaryLabel),
            textStyle(base - 1, FontWeight::regular, ColorRole::link)};
}

namespace CommentRow {

double indentation(int depth) {
    // Negative depths clamp to 0; with a ribbon width of 2, depth 0 gives 4 points and depth 3
    // gives 3 × 6 + 4 = 22.
    return std::max(depth, 0) * (indentationRibbonWidth + 4) + 4;
}

ColorRole ribbonColor(int depth) {
    static constexpr std::array palette{
        ColorRole::systemGray,  ColorRole::systemBrown,  ColorRole::systemIndigo,
        ColorRole::systemTeal,  ColorRole::systemPurple, ColorRole::systemOrange,
        ColorRole::systemGreen, ColorRole::systemRed,    ColorRole::systemYellow,
        ColorRole::systemBlue,  ColorRole::systemPink,
    };
    // Depth clamps to 0 and wraps over the 11 entries, so depth 11 is gray again and depth 12
    // brown.
    return palette[std::size_t(std::max(depth, 0)) % palette.size()];
}

QString moreText(std::int64_t moreCount) {
    // Zero gets its own phrase instead of "0 more replies", and 1 takes the singular.
    if (moreCount == 0) return QStringLiteral("Continue this thread\u2026");
    if (moreCount == 1) return QStringLiteral("1 more reply");
    return QString::number(moreCount) + QStringLiteral(" more replies");
}

StyledText author(const std::string& authorName, const CommentStyles& styles) {
    return StyledText(QString::fromStdString(authorName), styles.author);
}

StyledText originalPosterMarker(const CommentStyles& styles) {
    return PostTexts::iconFollowedBy(QStringLiteral("browser-small"), QString(), styles.subtitle);
}

bool isOriginalPoster(const std::optional<std::string>& postAuthorId,
                      const std::optional<std::string>& commentAuthorId) {
    return postAuthorId == commentAuthorId;
}

StyledText subtitle(std::int64_t score, std::optional<double> timestamp, const PostTexts& texts,
                    const CommentStyles& styles) {
    StyledText text = PostTexts::upvotes(score, styles.subtitle);
    text.append(StyledRun{QStringLiteral("  "), styles.subtitle, {}});
    text.append(texts.ageWithIcon(timestamp, styles.subtitle));
    return text;
}

}  // namespace CommentRow

namespace {

// An element without a post yields no identifier; otherwise the author ID is read as current text
// from the post record in the element's context.
std::optional<std::string> postAuthorId(const RedditCommentElement& element) {
    const auto post = element.post();
    if (!post) return std::nullopt;
    return currentText(RedditPost(element.context(), *post), "authorIdRawValue");
}

}  // namespace

CommentRowSnapshot CommentRowSnapshot::of(const RedditCommentElement& element,
                                          const AppearanceServiceType& appearance,
                                          const MarkdownCache& markdown, const PostTexts& texts,
                                          BodyRendering rendering) {
    // Read once, so the styles, the cache lookup, the rendering and the fallback body all use the
    // same adjustment.
    const double adjustment = appearance.postDetail().textSizeAdjustment.value();
    const auto styles = CommentStyles::of(appearance.systemFonts().basePointSize, adjustment);

    CommentRowSnapshot row;
    row.objectId = element.objectID();
    row.depth = element.depth();
    row.indentation = CommentRow::indentation(row.depth);
    row.ribbonColor = CommentRow::ribbonColor(row.depth);
    row.textSizeAdjustment = adjustment;
    const auto commentId = element.comment();
    // An element without a comment is a placeholder: only moreText is filled, and the comment
    // fields keep their defaults.
    row.isMore = !commentId;
    if (row.isMore) {
        row.moreText = StyledText(CommentRow::moreText(element.moreCount()), styles.more);
        return row;
    }
    const RedditComment comment(element.context(), *commentId);
    row.author = CommentRow::author(comment.authorName(), styles);
    if (CommentRow::isOriginalPoster(postAuthorId(element),
                                     currentText(comment, "authorIdRawValue")))
        row.originalPosterMarker = CommentRow::originalPosterMarker(styles);
    row.subtitle =
        CommentRow::subtitle(comment.numberOfUpvotes(), comment.timestamp(), texts, styles);
    row.bodyMarkdown = QString::fromStdString(comment.body());
    // With now the body is always rendered; with fromCacheOnly it is rendered only when the cache
    // already holds this text at this adjustment.
    row.bodyRendered =
        rendering == BodyRendering::now || markdown.contains(row.bodyMarkdown, adjustment);
    // The fallback shows the Markdown source as plain text in the body style, so the row has
    // content until bodyMarkdown is rendered at textSizeAdjustment.
    row.body = row.bodyRendered
                   ? markdown.render(row.bodyMarkdown, adjustment)
                   : StyledText(row.bodyMarkdown,
                                appearance.markdownStylingConfiguration(adjustment).body);
    return row;
}

}  // namespace Tavrin
