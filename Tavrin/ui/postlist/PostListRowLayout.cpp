/*
 * Computes where the parts of one post row lie at a given width, and draws the row's texts. The
 * constructor places the square preview, the optional vote buttons and the title, and derives the
 * text column and the row height from the title's laid-out height and the tallest subtitle part.
 * The four subtitle parts are laid out lazily by laySubtitles, which subtitleRect and drawTexts
 * call first. The results are cached in mutable members, so const callers can trigger the layout.
 */
#include "Tavrin/ui/postlist/PostListRowLayout.h"

#include <QPainter>

#include <algorithm>

namespace Tavrin {

PostListRowLayout::PostListRowLayout(const PostListRowSnapshot& row, qreal width,
                                     ColorScheme scheme, const NamedColors& colors,
                                     const NamedImages& images, StyledIconCache* icons)
    : subtitleTexts_{row.subreddit, row.upvotes, row.comments, row.age},
      scheme_(scheme),
      colors_(colors),
      images_(images),
      icons_(icons),
      showsVoteButtons_(row.votingButtonsVisible) {
    // A negative preview height counts as zero, so the text then starts one spacing after the
    // inset.
    const qreal side = std::max<qreal>(row.previewImageHeight, 0);
    preview_ = QRectF(horizontalInset, verticalInset, side, side);

    const qreal textLeft = preview_.right() + spacing;
    qreal textRight = width - horizontalInset;
    if (showsVoteButtons_) {
        const qreal x = textRight - voteButtonSide;
        upvote_ = QRectF(x, verticalInset, voteButtonSide, voteButtonSide);
        downvote_ = upvote_.translated(0, voteButtonSide + voteButtonSpacing);
        // Buttons sit at the right edge, with downvote 28 below upvote; e.g. width 400: upvote x =
        // 388 - 20 = 368, and the text ends at 360.
        textRight = x - spacing;
    }
    // Clamped to 1 so a very narrow row still gives the title layout a positive width.
    const qreal textWidth = std::max<qreal>(textRight - textLeft, 1);

    title_ =
        std::make_unique<StyledTextLayout>(row.title, textWidth, scheme, colors, images, icons);
    titleOrigin_ = QPointF(textLeft, verticalInset);

    subtitleTop_ = verticalInset + title_->size().height() + titleSubtitleSpacing;
    qreal subtitleHeight = 0;
    for (const StyledText& part : subtitleTexts_)
        subtitleHeight = std::max(subtitleHeight, StyledTextLayout::lineHeight(part));
    textColumn_ =
        QRectF(textLeft, verticalInset, textWidth, subtitleTop_ + subtitleHeight - verticalInset);

    // The content covers the tallest of preview, text column and vote buttons; e.g. text column
    // 50, preview 40: height = ceil(50 + 16) = 66.
    qreal content = std::max(side, textColumn_.height());
    if (showsVoteButtons_) content = std::max(content, downvote_.bottom() - verticalInset);
    height_ = std::ceil(content + 2 * verticalInset);
}

void PostListRowLayout::laySubtitles() const {
    // The first part's layout doubles as the already-laid-out flag, since all four are made
    // together.
    if (subtitles_[0]) return;
    qreal x = textColumn_.left();
    for (int part = 0; part < 4; ++part) {
        subtitles_[part] = std::make_unique<StyledTextLayout>(subtitleTexts_[part], 0, scheme_,
                                                              colors_, images_, icons_);
        const QSizeF size = subtitles_[part]->size();
        // A part past the column's edge is empty and sits at the edge.
        const qreal left = std::min(x, textColumn_.right());
        // E.g. column right 300, x 280, part width 50: visible 20; with x 310 the part sits at 300
        // with width 0.
        const qreal visible = std::clamp<qreal>(textColumn_.right() - left, 0, size.width());
        subtitleRects_[part] = QRectF(left, subtitleTop_, visible, size.height());
        // An empty part advances x not at all, so no double gap appears between its neighbours.
        if (size.width() > 0) x += size.width() + subtitleSpacing;
    }
}

QRectF PostListRowLayout::subtitleRect(SubtitlePart part) const {
    laySubtitles();
    return subtitleRects_[part];
}

QRectF PostListRowLayout::badgeRect() const {
    return QRectF(preview_.right() - badgeTrailingInset - badgeSize.width(),
                  preview_.bottom() - badgeBottomInset - badgeSize.height(), badgeSize.width(),
                  badgeSize.height());
}

void PostListRowLayout::drawTexts(QPainter& painter, const QPointF& rowTopLeft) const {
    title_->draw(painter, rowTopLeft + titleOrigin_);
    laySubtitles();
    for (int part = 0; part < 4; ++part) {
        const QRectF rect = subtitleRects_[part].translated(rowTopLeft);
        // Parts pushed wholly past the column's edge have zero width and are skipped.
        if (rect.width() <= 0) continue;
        painter.save();
        // Intersecting keeps any clip the caller already set while cutting the part at its visible
        // width.
        painter.setClipRect(rect, Qt::IntersectClip);
        subtitles_[part]->draw(painter, rect.topLeft());
        painter.restore();
    }
}

}  // namespace Tavrin
