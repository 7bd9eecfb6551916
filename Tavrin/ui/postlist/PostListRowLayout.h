#pragma once

#include <QRectF>

#include <array>
#include <memory>

#include "Tavrin/presentation/PostListRowSnapshot.h"
#include "Tavrin/ui/postlist/StyledTextLayout.h"

namespace Tavrin {

// Where everything of one row lies at one width: the preview on the left with the post-type
// badge inside its bottom right corner, the title over the subtitle line in the middle, and the
// vote buttons on the right when shown. The height needs only the title laid out; the subtitle
// line is laid out when the row is first drawn or asked where its parts lie.
class PostListRowLayout {
public:
    static constexpr qreal horizontalInset = 12;
    static constexpr qreal verticalInset = 8;
    static constexpr qreal spacing = 8;
    static constexpr qreal titleSubtitleSpacing = 4;
    static constexpr qreal subtitleSpacing = 2;
    static constexpr qreal previewCornerRadius = 8;
    static constexpr QSizeF badgeSize{25, 18};
    static constexpr qreal badgeTrailingInset = 6;
    static constexpr qreal badgeBottomInset = 4;
    static constexpr qreal voteButtonSide = 20;
    static constexpr qreal voteButtonSpacing = 8;
    static constexpr qreal separatorLeadingInset = 8;

    enum SubtitlePart { subreddit, upvotes, comments, age };

    PostListRowLayout(const PostListRowSnapshot& row, qreal width, ColorScheme scheme,
                      const NamedColors& colors, const NamedImages& images,
                      StyledIconCache* icons = nullptr);

    qreal height() const { return height_; }
    QRectF previewRect() const { return preview_; }
    QRectF badgeRect() const;
    QRectF titleRect() const { return QRectF(titleOrigin_, title_->size()); }
    // Clipped at the text column's trailing edge.
    QRectF subtitleRect(SubtitlePart part) const;
    bool showsVoteButtons() const { return showsVoteButtons_; }
    QRectF upvoteRect() const { return upvote_; }
    QRectF downvoteRect() const { return downvote_; }
    QRectF textColumn() const { return textColumn_; }

    void drawTexts(QPainter& painter, const QPointF& rowTopLeft) const;

private:
    void laySubtitles() const;

    std::unique_ptr<StyledTextLayout> title_;
    std::array<StyledText, 4> subtitleTexts_;
    ColorScheme scheme_;
    NamedColors colors_;
    NamedImages images_;
    StyledIconCache* icons_;
    qreal subtitleTop_ = 0;
    mutable std::array<std::unique_ptr<StyledTextLayout>, 4> subtitles_;
    mutable std::array<QRectF, 4> subtitleRects_;
    QPointF titleOrigin_;
    QRectF preview_;
    QRectF textColumn_;
    QRectF upvote_;
    QRectF downvote_;
    bool showsVoteButtons_ = false;
    qreal height_ = 0;
};

}  // namespace Tavrin
