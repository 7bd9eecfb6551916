/*
 * Draws each post-list row from its model snapshot and a cached PostListRowLayout, and handles
 * clicks on vote buttons and tooltips over subtitle parts. The RowLayoutStore's factory builds
 * layouts on demand. An event filter on the viewport lays out the visible rows before each paint,
 * because paint() draws only layouts that already exist. Before any layout or size is read,
 * followAppearance compares the viewport width and colour scheme with the last ones seen and drops
 * stale drawn pictures and icons, plus the layouts on a scheme change. A pending vote press lives
 * in pressed_ from press to release.
 */
#include "Tavrin/ui/postlist/PostListDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "Tavrin/ui/postlist/PostListImageCache.h"
#include "Tavrin/ui/postlist/PostListModel.h"
#include "Tavrin/ui/support/AspectFillImageView.h"

namespace Tavrin {

// The delegate is parented to the view and holds references to the model and image cache, so both
// must outlive it.
PostListDelegate::PostListDelegate(const PostListModel& model, const PostListImageCache& images,
                                   QAbstractItemView& view)
    : QStyledItemDelegate(&view),
      model_(model),
      images_(images),
      view_(view),
      layouts_(layoutLimit, [this](int row, const RowKey& key) {
          // Called by the store on a miss: builds the row at the key's width and the current
          // scheme, sharing this delegate's colours, pictures and icon cache, and returns the
          // height with the layout.
          auto made = std::make_shared<const PostListRowLayout>(
              model_.row(row), key.width, scheme(), colors_, pictures_, &icons_);
          return RowLayoutStore<PostListRowLayout>::Measured{int(made->height()), made};
      }) {
    // Fails early on a build without the colour rather than at the first paint.
    (void)selectionColor(view.palette());
    // After a reset no stored layout is kept.
    connect(&model, &QAbstractItemModel::modelReset, this, [this] { layouts_.clear(); });
    // Connected to the "about to" signal because the rows' object ids can only be read from the
    // model while the rows still exist.
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { forgetRows(first, last); });
    // Lets prepareRowsInView run before each viewport paint.
    view.viewport()->installEventFilter(this);
}

bool PostListDelegate::eventFilter(QObject* watched, QEvent* event) {
    // Returns false so the paint event still reaches the viewport.
    if (watched == view_.viewport() && event->type() == QEvent::Paint) prepareRowsInView();
    return false;
}

void PostListDelegate::prepareRowsInView() const {
    const int bottom = view_.viewport()->height();
    // The row at the viewport's top edge. With no row there, the loop starts at rowCount and does
    // nothing.
    const QModelIndex top = view_.indexAt(QPoint(1, 0));
    for (int row = top.isValid() ? top.row() : model_.rowCount(); row < model_.rowCount(); ++row) {
        const QRect rect = view_.visualRect(model_.index(row));
        // Stops at the first row with no visual rect or whose top is at or below the viewport's
        // bottom. For example, with a 600-pixel viewport a row starting at y=600 is not laid out.
        if (!rect.isValid() || rect.top() >= bottom) break;
        (void)layout(row);
    }
}

QColor PostListDelegate::selectionColor(const QPalette& palette) const {
    return colors_.color(QStringLiteral("post-list-selection-color"), colorSchemeOf(palette));
}

int PostListDelegate::layoutWidth() const {
    // At least 1, so a viewport not yet sized still yields a usable width.
    return std::max(view_.viewport()->width(), 1);
}

ColorScheme PostListDelegate::scheme() const {
    return colorSchemeOf(view_.palette());
}

// The width is part of the key, so after a resize no old layout matches and fresh ones are built
// on demand.
RowKey PostListDelegate::keyOf(int row) const {
    // By the row's own identity: the post's is shared by every row that shows it.
    return {model_.objectId(row), model_.generation(row), layoutWidth(), 0};
}

void PostListDelegate::followAppearance() const {
    const int width = layoutWidth();
    const ColorScheme current = scheme();
    // The first call always goes on, because cachedWidth_ starts at -1 and layoutWidth is at least
    // 1.
    if (width == cachedWidth_ && cachedScheme_ == current) return;
    // Only a scheme change drops layouts; a width change needs no clearing because keyOf already
    // includes the width.
    if (cachedScheme_ != current) layouts_.clear();
    // drawnPictures_ holds both named pictures and vote images, so both are redrawn after any
    // change.
    drawnPictures_.clear();
    icons_.clear();
    cachedWidth_ = width;
    cachedScheme_ = current;
}

void PostListDelegate::forgetRows(int first, int last) {
    // Ranges outside the model's rows are ignored rather than read.
    if (first < 0 || last >= model_.rowCount()) return;
    for (int row = first; row <= last; ++row) layouts_.forget(model_.objectId(row));
}

const PostListRowLayout& PostListDelegate::layout(int row) const {
    followAppearance();
    // followAppearance runs first, so layouts from a stale scheme are gone before the store is
    // asked.
    return *layouts_.layout(row, keyOf(row));
}

QSize PostListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    if (!index.isValid()) return {};
    followAppearance();
    // The height comes from the store for the row's current key, and the hint spans the whole
    // viewport width.
    return QSize(layoutWidth(), layouts_.height(index.row(), keyOf(index.row())));
}

void PostListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    if (!index.isValid()) return;
    const PostListRowSnapshot& row = model_.row(index.row());
    // Laid out before the view paints.
    const auto laidOut = layouts_.laidOut(keyOf(index.row()));
    // A row not laid out yet is skipped rather than laid out in the middle of painting.
    if (!laidOut) return;
    const PostListRowLayout& rowLayout = *laidOut;
    const QPointF origin = option.rect.topLeft();
    const ColorScheme current = scheme();

    painter->save();
    painter->setClipRect(option.rect);
    if (option.state & QStyle::State_Selected) {
        // Base first, then the selection colour on top, so a selection colour with alpha blends
        // over the base and not over whatever was drawn before.
        painter->fillRect(option.rect, option.palette.color(QPalette::Base));
        painter->fillRect(option.rect, selectionColor(option.palette));
    }
    painter->setRenderHint(QPainter::Antialiasing);
    // Layout rects are relative to the row, so each one is shifted by the row's top-left corner.
    paintPreview(*painter, row, rowLayout.previewRect().translated(origin));
    paintBadge(*painter, row, rowLayout.badgeRect().translated(origin));
    rowLayout.drawTexts(*painter, origin);
    if (rowLayout.showsVoteButtons())
        paintVoteButtons(*painter, row, model_.objectId(index.row()), rowLayout, origin);
    // A one-pixel separator on the row's bottom line, starting separatorLeadingInset from the
    // left. It overruns the right edge by that inset, and the clip rect trims it.
    const QRect line(option.rect.left() + int(PostListRowLayout::separatorLeadingInset),
                     option.rect.bottom(), option.rect.width(), 1);
    painter->fillRect(line, colors_.color(QStringLiteral("separator-color"), current));
    painter->restore();
}

void PostListDelegate::paintPreview(QPainter& painter, const PostListRowSnapshot& row,
                                    const QRectF& rect) const {
    if (rect.isEmpty()) return;
    const qreal radius = PostListRowLayout::previewCornerRadius;
    QImage picture;
    // The image cache's entry comes first, then the snapshot's initial preview, then the
    // placeholder below.
    if (const PresentedImage* loaded = images_.image(row.objectId))
        picture = loaded->isNamed() ? namedPicture(*loaded) : loaded->loadedImage();
    else if (row.initialPreview)
        picture = namedPicture(*row.initialPreview);
    if (picture.isNull()) {
        // On its way: a quiet square where the picture will be.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors_.color(ColorRole::codeBackground, scheme()));
        painter.drawRoundedRect(rect, radius, radius);
        return;
    }
    AspectFillImageView::paint(painter, rect, picture, radius);
}

void PostListDelegate::paintBadge(QPainter& painter, const PostListRowSnapshot& row,
                                  const QRectF& rect) const {
    if (!row.postTypeIndicator) return;
    const QImage badge = namedPicture(*row.postTypeIndicator);
    if (badge.isNull()) return;
    QSizeF size = badge.deviceIndependentSize();
    // Scaled to fit the badge rect keeping its aspect, then placed at the rect's bottom-right. For
    // example, a 24×24 badge in a 16×20 rect becomes 16×16 and shares the rect's right and bottom
    // edges.
    size.scale(rect.size(), Qt::KeepAspectRatio);
    const QRectF at(rect.right() - size.width(), rect.bottom() - size.height(), size.width(),
                    size.height());
    // White on a dark backing reads on a light picture as on a dark one.
    QImage white = badge.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tint(&white);
        // SourceIn keeps the badge's alpha but turns every colour white.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(white.rect(), Qt::white);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    constexpr qreal inset = 2;
    // The backing is inset 2 from the badge area and the badge itself 4, which leaves a 2-pixel
    // dark margin around it.
    painter.drawRoundedRect(at.adjusted(inset, inset, -inset, -inset), 4, 4);
    painter.drawImage(at.adjusted(2 * inset, 2 * inset, -2 * inset, -2 * inset), white);
    painter.restore();
}

void PostListDelegate::paintVoteButtons(QPainter& painter, const PostListRowSnapshot& row,
                                        Graph::ObjectID rowId, const PostListRowLayout& layout,
                                        const QPointF& origin) const {
    using Direction = VoteButton::Direction;
    const ColorScheme current = scheme();
    const QColor plain = colors_.color(ColorRole::secondaryLabel, current);
    auto draw = [&](Direction direction, bool active, ColorRole highlight, const QRectF& rect) {
        // A button shows as pressed only when the pending press belongs to this row's object and
        // this direction.
        const bool pressed = pressed_ && pressed_->id == rowId && pressed_->direction == direction;
        const QColor color = VoteButton::showsHighlighted(active, pressed)
                                 ? colors_.color(highlight, current)
                                 : plain;
        const QImage image = voteImage(direction, color);
        const QSizeF size = image.deviceIndependentSize();
        const QRectF target = rect.translated(origin);
        // Centres the image, at its own device-independent size, in the button's rect.
        painter.drawImage(QPointF(target.center().x() - size.width() / 2,
                                  target.center().y() - size.height() / 2),
                          image);
    };
    draw(Direction::up, row.voteButtons.upvoteActive, ColorRole::systemRed, layout.upvoteRect());
    draw(Direction::down, row.voteButtons.downvoteActive, ColorRole::systemIndigo,
         layout.downvoteRect());
}

QImage PostListDelegate::namedPicture(const PresentedImage& image) const {
    if (!image.isNamed()) return image.loadedImage();
    // Keyed by name and silhouette (-1 when there is none), so each variant is drawn once until
    // followAppearance clears the cache.
    const QString key = image.name() + QLatin1Char('/') +
                        QString::number(image.silhouette() ? int(*image.silhouette()) : -1);
    auto found = drawnPictures_.find(key);
    if (found != drawnPictures_.end()) return *found;
    const QImage drawn = image.draw(pictures_, colors_, scheme(), view_.devicePixelRatioF());
    drawnPictures_.insert(key, drawn);
    return drawn;
}

QImage PostListDelegate::voteImage(VoteButton::Direction direction, const QColor& color) const {
    // Keyed by direction and by the colour's ARGB in hex, so plain and highlighted images are
    // cached separately.
    const QString key = QStringLiteral("vote/%1/%2")
                            .arg(direction == VoteButton::Direction::up ? 1 : 0)
                            .arg(color.rgba(), 0, 16);
    auto found = drawnPictures_.find(key);
    if (found != drawnPictures_.end()) return *found;
    const qreal side = PostListRowLayout::voteButtonSide;
    const QImage drawn = VoteButton::image(pictures_, direction, color, QSizeF(side, side),
                                           view_.devicePixelRatioF());
    drawnPictures_.insert(key, drawn);
    return drawn;
}

std::optional<VoteButton::Direction> PostListDelegate::voteButtonAt(const PostListRowLayout& layout,
                                                                    const QPointF& point) const {
    if (!layout.showsVoteButtons()) return std::nullopt;
    if (layout.upvoteRect().contains(point)) return VoteButton::Direction::up;
    if (layout.downvoteRect().contains(point)) return VoteButton::Direction::down;
    return std::nullopt;
}

bool PostListDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    const auto type = event->type();
    // Only left-button presses, releases and double-clicks are handled; every other event goes to
    // the view.
    if (!index.isValid() ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
         type != QEvent::MouseButtonDblClick)) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const PostListRowLayout& rowLayout = layout(index.row());
    // The click position is made relative to the row, to match the layout's rects.
    const auto direction = voteButtonAt(rowLayout, mouse->position() - option.rect.topLeft());
    const Graph::ObjectID id = model_.objectId(index.row());
    if (type == QEvent::MouseButtonRelease) {
        // A click needs the release to land on the same button, for the same object, that was
        // pressed; a release anywhere else only cancels the press.
        const bool clicked =
            pressed_ && direction && pressed_->id == id && pressed_->direction == *direction;
        const bool wasPressed = pressed_.has_value();
        pressed_.reset();
        view_.viewport()->update(option.rect);
        if (clicked && voteClicked_) voteClicked_(index.row(), *direction);
        // The release is consumed only when a press was pending, so ordinary releases still reach
        // the view for selection.
        return wasPressed;
    }
    // Presses away from both buttons fall through, so the view selects the row as usual; a
    // double-click on a button counts as a press.
    if (!direction) return false;
    pressed_ = Pressed{id, *direction};
    view_.viewport()->update(option.rect);
    return true;
}

bool PostListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (!event || !view || !index.isValid() || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const PostListRowSnapshot& row = model_.row(index.row());
    const PostListRowLayout& rowLayout = layout(index.row());
    const QPointF point = QPointF(event->pos()) - option.rect.topLeft();
    const std::pair<PostListRowLayout::SubtitlePart, const QString*> tips[] = {
        {PostListRowLayout::upvotes, &row.upvotesToolTip},
        {PostListRowLayout::comments, &row.commentsToolTip},
        {PostListRowLayout::age, &row.ageToolTip},
    };
    for (const auto& [part, tip] : tips) {
        // The first subtitle part under the pointer with a non-empty tip wins.
        if (rowLayout.subtitleRect(part).contains(point) && !tip->isEmpty()) {
            QToolTip::showText(event->globalPos(), *tip, view);
            return true;
        }
    }
    // Anywhere else, any shown tooltip is hidden and the event is still consumed, so the base
    // class's default tooltip never shows.
    QToolTip::hideText();
    return true;
}

}  // namespace Tavrin
