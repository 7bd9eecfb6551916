#pragma once

#include <QStyledItemDelegate>
#include <functional>
#include <unordered_set>
#include <vector>

#include "Tavrin/ui/detail/CommentLayoutCache.h"
#include "Tavrin/ui/detail/PostDetailListModel.h"
#include "Tavrin/ui/detail/StyledTextDocument.h"
#include "Tavrin/ui/support/LinkOpener.h"

namespace Tavrin {

// Paints the rows of the post view from their snapshots: comments (ribbon at the depth's
// indentation, author, marker, subtitle, Markdown body, separator), "more replies" rows with
// their spinner while expanding, and the state row's spinner. The header row is the header
// widget's; this only sizes it. Layouts are cached by (element, width).
class PostDetailRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int margin = 8;
    static constexpr int ribbonWidth = 2;
    static constexpr int spinnerSide = 20;

    PostDetailRowDelegate(PostDetailListModel& model, StyledTextDocument documents,
                          NamedColors colors, QObject* parent = nullptr);

    // The header row's height for a width.
    void setHeaderHeight(std::function<int(int width)> headerHeight) {
        headerHeight_ = std::move(headerHeight);
    }
    // Where the links of an opened comment text go; without it no text is opened.
    void setLinkOpener(LinkOpener links) { links_ = std::move(links); }
    // Spinners turn one step for each call.
    void advanceSpinners() { ++spinnerStep_; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // A read-only text browser over the comment's body, for selecting part of it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The link address under a point of a row (view coordinates), empty when none.
    QString linkAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                   QPoint point) const;
    // Where a comment's body lies within its row.
    QRect bodyRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // Lays a changed row out again at the width; whether its height changed.
    bool remeasure(int row, int width, const QPalette& palette);
    void forgetAll() {
        cache_.clear();
        estimated_.clear();
        rowHeights_.clear();
    }

    // Rows inserted out of view are sized by an estimate until measured: an expansion lays out
    // the replies it shows, not the twenty it brings.
    void estimateUntilMeasured(Graph::ObjectID element) { estimated_.insert(element); }
    std::vector<Graph::ObjectID> takeEstimated();
    // Measures a row sized by its estimate; whether its height is another.
    bool measureEstimated(int row, int width, const QPalette& palette);
    const CommentLayoutCache& cache() const { return cache_; }
    // The height a row was last measured at, at this width, read from the row's own entry
    // (what the list reads at each layout); none when the entry does not hold it.
    std::optional<int> knownRowHeight(int row, int width) const;

private:
    struct Geometry {
        int contentLeft = 0;
        int contentWidth = 0;
    };
    static Geometry geometryOf(const CommentRowSnapshot& row, int width);
    std::shared_ptr<const CommentLayout> layoutFor(const CommentRowSnapshot& row,
                                                   const QModelIndex& index, int width,
                                                   const QPalette& palette) const;
    int heightOf(const CommentLayout& layout, bool isMore) const;
    int estimatedHeight(const CommentRowSnapshot& row, int width) const;
    StyledText headingOf(const CommentRowSnapshot& row, const QModelIndex& index) const;
    void paintSpinner(QPainter* painter, QRectF rect, QColor color) const;
    void paintExpansionFailure(QPainter* painter, const QString& failure, QRect rect,
                               const QPalette& palette) const;
    void followRows();
    void noteRowHeight(int row, Graph::ObjectID element, int width, int height) const;
    void forgetRowHeight(int row) const;

    PostDetailListModel& model_;
    StyledTextDocument documents_;
    NamedColors colors_;
    std::optional<LinkOpener> links_;
    std::function<int(int)> headerHeight_;
    int spinnerStep_ = 0;
    mutable CommentLayoutCache cache_;
    std::unordered_set<Graph::ObjectID, Graph::ObjectIDHash> estimated_;
    // The height each comment row was last measured at, by the row's place among the comments
    // and kept in step with their insertions and removals: the list asks every row at each
    // layout, and a long thread's snapshots and cache entries are ten thousand cache misses
    // away, this array one pass. An entry counts only while it names the row's element.
    struct RowHeight {
        Graph::ObjectID element;
        int width = 0;
        int height = 0;
    };
    mutable std::vector<RowHeight> rowHeights_;
};

}  // namespace Tavrin
