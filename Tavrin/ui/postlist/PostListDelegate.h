#pragma once

#include <QHash>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>
#include <optional>

#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/ui/postlist/PostListRowLayout.h"
#include "Tavrin/ui/support/RowLayoutStore.h"
#include "Tavrin/ui/support/VoteButton.h"

class QAbstractItemView;

namespace Tavrin {

class PostListModel;
class PostListImageCache;

// Paints the post list's rows from their snapshots and the image cache, never from the store.
// Layouts live in a RowLayoutStore keyed by the row's generation and the width, all let go when
// the palette switches between light and dark. Every row's height stays known; only the most
// recently used layouts are kept whole, so a long list costs no more to hold than a few screens
// of it. The rows about to be painted are laid out before the view paints (paint() draws only
// what was laid out). The vote buttons are drawn here too; a click on one is reported through
// `voteClicked`.
class PostListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using VoteClicked = std::function<void(int row, VoteButton::Direction)>;

    PostListDelegate(const PostListModel& model, const PostListImageCache& images,
                     QAbstractItemView& view);

    void setVoteClicked(VoteClicked voteClicked) { voteClicked_ = std::move(voteClicked); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The layout of a row at the view's current width (built when missing); good until that
    // many other rows are laid out.
    const PostListRowLayout& layout(int row) const;
    std::size_t cachedLayoutCount() const { return layouts_.layoutCount(); }
    static constexpr std::size_t layoutLimit = 300;

    bool eventFilter(QObject* watched, QEvent* event) override;
    QColor selectionColor(const QPalette& palette) const;

private:
    struct Pressed {
        Graph::ObjectID id;
        VoteButton::Direction direction;
    };

    int layoutWidth() const;
    ColorScheme scheme() const;
    RowKey keyOf(int row) const;
    // Pictures and icons are drawn for one width and scheme.
    void followAppearance() const;
    void prepareRowsInView() const;
    void forgetRows(int first, int last);
    void paintPreview(QPainter& painter, const PostListRowSnapshot& row, const QRectF& rect) const;
    void paintBadge(QPainter& painter, const PostListRowSnapshot& row, const QRectF& rect) const;
    void paintVoteButtons(QPainter& painter, const PostListRowSnapshot& row, Graph::ObjectID rowId,
                          const PostListRowLayout& layout, const QPointF& origin) const;
    QImage namedPicture(const PresentedImage& image) const;
    QImage voteImage(VoteButton::Direction direction, const QColor& color) const;
    std::optional<VoteButton::Direction> voteButtonAt(const PostListRowLayout& layout,
                                                      const QPointF& point) const;

    const PostListModel& model_;
    const PostListImageCache& images_;
    QAbstractItemView& view_;
    NamedColors colors_ = NamedColors::fromResources();
    NamedImages pictures_ = NamedImages::fromResources();
    VoteClicked voteClicked_;
    std::optional<Pressed> pressed_;

    mutable RowLayoutStore<PostListRowLayout> layouts_;
    mutable int cachedWidth_ = -1;
    mutable std::optional<ColorScheme> cachedScheme_;
    mutable QHash<QString, QImage> drawnPictures_;
    mutable StyledIconCache icons_;
};

}  // namespace Tavrin
