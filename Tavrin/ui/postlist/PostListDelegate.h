#pragma once

#include <QHash>
#include <QStyledItemDelegate>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>

#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/ui/postlist/PostListRowLayout.h"
#include "Tavrin/ui/support/VoteButton.h"

class QAbstractItemView;

namespace Tavrin {

class PostListModel;
class PostListImageCache;

// Paints the post list's rows from their snapshots and the image cache, never from the store.
// Layouts are cached per post and width, and dropped when the post's row changes, the width
// changes or the palette switches between light and dark. Every row's height stays known; only
// the most recently used layouts are kept whole, so a long list costs no more to hold than a
// few screens of it. The vote buttons are drawn here too;
// a click on one is reported through `voteClicked`.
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

    // The layout of a row at the view's current width (built when missing).
    const PostListRowLayout& layout(int row) const;
    std::size_t cachedLayoutCount() const { return layouts_.size(); }
    static constexpr std::size_t layoutLimit = 300;
    QColor selectionColor(const QPalette& palette) const;

private:
    struct Key {
        Graph::ObjectID id;
        int width;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return Graph::ObjectIDHash()(key.id) ^ (std::size_t(key.width) << 1);
        }
    };
    struct Pressed {
        Graph::ObjectID id;
        VoteButton::Direction direction;
    };

    int layoutWidth() const;
    ColorScheme scheme() const;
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

    struct Cached {
        std::unique_ptr<PostListRowLayout> layout;
        std::list<Key>::iterator use;
    };
    void forget(const Key& key) const;
    void forgetAll() const;

    mutable std::unordered_map<Key, Cached, KeyHash> layouts_;
    mutable std::list<Key> recentlyUsed_;  // most recent first
    mutable std::unordered_map<Key, int, KeyHash> heights_;
    mutable int cachedWidth_ = -1;
    mutable std::optional<ColorScheme> cachedScheme_;
    mutable QHash<QString, QImage> drawnPictures_;
    mutable StyledIconCache icons_;
};

}  // namespace Tavrin
