#pragma once

#include <QListView>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

#include "Tavrin/ui/support/LinkOpener.h"

namespace Tavrin {

class PostDetailListModel;
class PostDetailRowDelegate;

// The one virtualised list of the post view. Comment rows move with Up and Down, collapse with
// Left and expand with Right; n and p jump between top-level comments; links in a comment go
// through the link opener, which shows each one's target on hover; a double click opens the
// comment's text for selecting part of it; Ctrl+C copies the selection, or the whole comment.
class PostDetailListView : public QListView {
    Q_OBJECT

public:
    PostDetailListView(PostDetailListModel& model, PostDetailRowDelegate& delegate,
                       QWidget* parent = nullptr);

    // A click on a "more replies" row (or Return on it).
    void setExpandRequested(std::function<void(int row)> expandRequested) {
        expandRequested_ = std::move(expandRequested);
    }
    // Until it has one, a click on a link opens nothing.
    void setLinkOpener(LinkOpener links) { links_ = std::move(links); }

    // The state row: the spinner, or a notice (a widget the list then owns) in its place.
    void setLoadingRowVisible(bool visible);
    void setNotice(QWidget* notice);
    QWidget* notice() const { return notice_; }
    // Hides the replies of collapsed comments and shows the others again.
    void applyCollapsedRows();
    // Spinners turn while a row loads.
    void updateSpinners();
    bool spinnersTurning() const { return spinnerTimer_.isActive(); }

    // Commands, also in the view's actions (for a menu).
    void moveToComment(int step);   // +1 down, -1 up
    void moveToTopLevel(int step);  // +1 next, -1 previous
    void setCurrentCollapsed(bool collapsed);
    void copyCurrent();

    QAction* previousCommentAction() const { return actions_.previousComment; }
    QAction* nextCommentAction() const { return actions_.nextComment; }
    QAction* collapseAction() const { return actions_.collapse; }
    QAction* expandAction() const { return actions_.expand; }
    QAction* nextTopLevelAction() const { return actions_.nextTopLevel; }
    QAction* previousTopLevelAction() const { return actions_.previousTopLevel; }
    QAction* copyAction() const { return actions_.copy; }

    // The link under a point of the viewport, empty when none.
    QString linkAt(QPoint point) const;

protected:
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void reset() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void makeActions();
    bool isShown(int row) const;
    void layOutInBatches();
    void estimateRowsOutOfView(int start, int end);
    void measureEstimatedRows();
    void prepareRowsInView();
    // The row at the top and how far it is scrolled, while every row is measured again.
    void keepPlace();
    void returnToKeptPlace();
    void closeTextEditor();

    PostDetailListModel& model_;
    PostDetailRowDelegate& delegate_;
    std::function<void(int)> expandRequested_;
    std::optional<LinkOpener> links_;
    struct Actions {
        QAction* previousComment = nullptr;
        QAction* nextComment = nullptr;
        QAction* collapse = nullptr;
        QAction* expand = nullptr;
        QAction* nextTopLevel = nullptr;
        QAction* previousTopLevel = nullptr;
        QAction* copy = nullptr;
    } actions_;
    std::vector<bool> hiddenByCollapse_;
    QPersistentModelIndex textEditor_;
    bool measureAfterPaint_ = false;
    int hiddenCommentRows_ = 0;
    // Where the last removed row lay (viewport coordinates), until rows are inserted.
    struct RemovedRow {
        int row = 0;
        int top = 0;
    };
    std::optional<RemovedRow> removedRow_;
    QPersistentModelIndex keptPlace_;
    int keptPlaceOffset_ = 0;
    QString pressedLink_;
    QTimer spinnerTimer_;
    bool loadingRowVisible_ = false;
    QPointer<QWidget> notice_;
};

}  // namespace Tavrin
