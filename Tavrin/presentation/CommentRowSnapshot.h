#pragma once

#include "Tavrin/presentation/ColorRole.h"
#include "Tavrin/presentation/MarkdownCache.h"
#include "Tavrin/presentation/PostTexts.h"
#include "Tavrin/presentation/StyledText.h"
#include "Tavrin/store/RedditRecords.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace Tavrin {

class AppearanceServiceType;

// The attribute sets of a comment row for a text size adjustment.
struct CommentStyles {
    TextStyle author;    // base + adjustment, medium
    TextStyle subtitle;  // base - 1 + adjustment, secondary label colour
    TextStyle more;      // base - 1 + adjustment, link colour

    static CommentStyles of(double basePointSize, double adjustment);
};

// Pieces the comment row's streams and its snapshot share.
namespace CommentRow {
inline constexpr double indentationRibbonWidth = 2.0;
// 6 points a level, 4 at the top: depth × (ribbon width + 4) + 4.
double indentation(int depth);
// Gray, brown, indigo, teal, purple, orange, green, red, yellow, blue, pink, then again.
ColorRole ribbonColor(int depth);
// "Continue this thread…", "1 more reply", "<n> more replies".
QString moreText(std::int64_t moreCount);
StyledText author(const std::string& authorName, const CommentStyles& styles);
// The "browser-small" icon in the subtitle set, shown beside the post author's comments.
StyledText originalPosterMarker(const CommentStyles& styles);
// Two absent identifiers count as the same author; one absent as another.
bool isOriginalPoster(const std::optional<std::string>& postAuthorId,
                      const std::optional<std::string>& commentAuthorId);
// Score and age, two spaces apart.
StyledText subtitle(std::int64_t score, std::optional<double> timestamp, const PostTexts& texts,
                    const CommentStyles& styles);
}  // namespace CommentRow

// What a comment row shows, fixed at one moment: plain values only, so that a delegate can
// paint it without touching the store. A row is a comment or a "more" placeholder.
struct CommentRowSnapshot {
    enum class BodyRendering {
        now,            // renders the Markdown when it is not cached yet
        fromCacheOnly,  // a cached rendering, else the plain text to render later
    };

    Graph::ObjectID objectId;  // the element's
    bool isMore = false;
    int depth = 0;
    double indentation = 4;  // points
    ColorRole ribbonColor = ColorRole::systemGray;
    // A comment's.
    StyledText author;
    std::optional<StyledText> originalPosterMarker;
    StyledText subtitle;
    StyledText body;            // rendered, or the plain text while bodyRendered is false
    bool bodyRendered = false;  // when false, render bodyMarkdown at textSizeAdjustment later
    QString bodyMarkdown;
    double textSizeAdjustment = 0;
    // A placeholder's.
    StyledText moreText;

    // Reads the element, its comment and post, and the current settings; subscribes to
    // nothing. On the records' context thread.
    static CommentRowSnapshot of(const RedditCommentElement& element,
                                 const AppearanceServiceType& appearance,
                                 const MarkdownCache& markdown, const PostTexts& texts,
                                 BodyRendering rendering = BodyRendering::now);

    bool operator==(const CommentRowSnapshot&) const = default;
};

}  // namespace Tavrin
