#pragma once

#include <QPalette>
#include <QStyledItemDelegate>
#include <functional>
#include <unordered_set>
#include <vector>

#include "Tavrin/ui/detail/CommentLayout.h"
#include "Tavrin/ui/detail/PostDetailListModel.h"
#include "Tavrin/ui/detail/StyledTextDocument.h"
#include "Tavrin/ui/support/LinkOpener.h"
#include "Tavrin/ui/support/RowLayoutStore.h"

namespace Tavrin {

// Paints the rows of the post view from their snapshots: comments (ribbon at the depth's
// indentation, author, marker, subtitle, Markdown body, separator), "more replies" rows with
// their spinner while expanding, and the state row's spinner. The header row is the header
// widget's; this only sizes it. Every row's height and the recent rows' laid-out texts are in
// one RowLayoutStore, keyed by the row's generation: the view lays out the rows it is about to
// paint (prepare), and paint() draws only what was laid out.
class PostDetailRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int margin = 8;
    static constexpr int ribbonWidth = 2;
    static constexpr int spinnerSide = 20;
    static constexpr std::size_t defaultLayoutsKept = 400;

    PostDetailRowDelegate(PostDetailListModel& model, StyledTextDocument documents,
                          NamedColors colors, QObject* parent = nullptr,
                          std::size_t layoutsKept = defaultLayoutsKept);

    // The header row's height for a width, within the list's visible height.
    // The height of the state row's notice at a width.
    void setNoticeHeight(std::function<int(int width)> noticeHeight) {
        noticeHeight_ = std::move(noticeHeight);
    }
    void setHeaderHeight(std::function<int(int width, int visibleHeight)> headerHeight) {
        headerHeight_ = std::move(headerHeight);
    }
    void setVisibleHeight(int height) { visibleHeight_ = height; }
    // The palette rows are laid out in; another one lays every row out again.
    void setPalette(const QPalette& palette);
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

    // What a row's layout at a width is made for; none for rows of a fixed height.
    std::optional<RowKey> keyOf(int row, int width) const;
    // Lays a row out before it is painted, unless it is laid out for its key.
    void prepare(int row, int width) const;
    // After a row changed: whether its height at the width may now differ.
    bool remeasure(int row, int width);
    void forgetAll() {
        layouts_.clear();
        estimated_.clear();
    }

    // Rows inserted out of view are sized by an estimate until measured: an expansion lays out
    // the replies it shows, not the twenty it brings.
    void estimateUntilMeasured(Graph::ObjectID element) { estimated_.insert(element); }
    std::vector<Graph::ObjectID> takeEstimated();
    // Measures a row sized by its estimate; whether its height is another.
    bool measureEstimated(int row, int width);
    const RowLayoutStore<CommentLayout>& layouts() const { return layouts_; }
    // The height a row is known to have at a width, if it was measured for its key.
    std::optional<int> knownRowHeight(int row, int width) const;

private:
    struct Geometry {
        int contentLeft = 0;
        int contentWidth = 0;
    };
    static Geometry geometryOf(const CommentRowSnapshot& row, int width);
    RowLayoutStore<CommentLayout>::Measured measure(int row, const RowKey& key) const;
    std::shared_ptr<const CommentLayout> layoutOf(int row, int width) const;
    int heightOf(const CommentLayout& layout, bool isMore) const;
    int estimatedHeight(const CommentRowSnapshot& row, int width) const;
    StyledText headingOf(const CommentRowSnapshot& row, const QModelIndex& index) const;
    void paintSpinner(QPainter* painter, QRectF rect, QColor color) const;
    void paintExpansionFailure(QPainter* painter, const QString& failure, QRect rect,
                               const QPalette& palette) const;
    void followRows();

    PostDetailListModel& model_;
    StyledTextDocument documents_;
    NamedColors colors_;
    QPalette palette_;
    std::optional<LinkOpener> links_;
    std::function<int(int, int)> headerHeight_;
    std::function<int(int)> noticeHeight_;
    int visibleHeight_ = 0;
    int spinnerStep_ = 0;
    mutable RowLayoutStore<CommentLayout> layouts_;
    std::unordered_set<Graph::ObjectID, Graph::ObjectIDHash> estimated_;
};

}  // namespace Tavrin
