#pragma once

#include "Basalt/stream/Stream.h"
#include "Tavrin/presentation/ColorRole.h"
#include "Tavrin/presentation/CommentRowSnapshot.h"
#include "Tavrin/presentation/MarkdownCache.h"
#include "Tavrin/presentation/PostTexts.h"
#include "Tavrin/presentation/StyledText.h"
#include "Tavrin/store/RedditRecords.h"

#include <memory>
#include <optional>

namespace Tavrin {

class AppearanceServiceType;

// One row of a post's flattened comment list: a comment, or a "more" placeholder. Every output
// delivers at once on subscription and again on each change of its sources (the element, its
// comment and post, the post-detail text size); the comment outputs deliver nothing while the
// element has no comment. Build and subscribe on the GUI thread, for a record of the view
// context.
class PostDetailCommentViewModel {
public:
    static constexpr double indentationRibbonWidth = CommentRow::indentationRibbonWidth;

    PostDetailCommentViewModel(RedditCommentElement element,
                               std::shared_ptr<AppearanceServiceType> appearance,
                               MarkdownCache markdown, PostTexts texts = PostTexts());

    const RedditCommentElement& element() const { return element_; }

    Basalt::Stream<StyledText> authorText() const;
    // The marker beside a comment by the post's author, none otherwise; repeats dropped.
    Basalt::Stream<std::optional<StyledText>> originalPosterMarker() const;
    Basalt::Stream<bool> isOriginalPoster() const;
    Basalt::Stream<StyledText> subtitleText() const;
    // The body's Markdown, rendered off the GUI thread (at once when already rendered) and
    // delivered on it; the plain text when it does not render.
    Basalt::Stream<StyledText> messageText() const;
    Basalt::Stream<StyledText> moreText() const;
    Basalt::Stream<double> indentation() const;  // points
    Basalt::Stream<ColorRole> ribbonColor() const;

    // The row as it is now, without subscribing to anything.
    CommentRowSnapshot snapshot(
        CommentRowSnapshot::BodyRendering rendering = CommentRowSnapshot::BodyRendering::now) const;

private:
    Basalt::Stream<CommentStyles> styles() const;
    // The element's comment as it changes; nothing while there is none.
    Basalt::Stream<RedditComment> comment() const;
    // The identifier of the post's author as it changes (absent without a post).
    Basalt::Stream<std::optional<std::string>> postAuthorId() const;

    RedditCommentElement element_;
    std::shared_ptr<AppearanceServiceType> appearance_;
    MarkdownCache markdown_;
    PostTexts texts_;
};

}  // namespace Tavrin
