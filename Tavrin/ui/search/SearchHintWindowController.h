#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "Tavrin/sync/SearchResult.h"

class QLineEdit;

namespace Tavrin {

class SearchHintViewController;

// The suggestion window hanging under a search field. It never takes the keyboard: the field
// keeps it, and hands over Return (choose the selected suggestion), Up and Down (move the
// selection) and Escape (close). A mouse press anywhere else, or the program losing the
// desktop's focus, closes it; the press still does what it does. Once closed it deletes itself
// (later, from the event loop), and at the latest with its parent.
class SearchHintWindowController : public QObject {
    Q_OBJECT

public:
    static constexpr int minimumWidth = 300;
    static constexpr int minimumHeight = 24;

    SearchHintWindowController(QLineEdit* searchField, QObject* parent);
    ~SearchHintWindowController() override;

    SearchHintViewController* viewController() const { return viewController_.get(); }
    QWidget* window() const;
    bool isShown() const;
    bool isClosed() const { return closed_; }

    // Places the window under the field, left edges aligned, and shows it; nothing when the
    // field is not in a window.
    void showAttached();
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleFieldKey(int key);
    // As wide as the field (at least minimumWidth), as tall as what it shows.
    void fitToContents();

    QPointer<QLineEdit> searchField_;
    std::unique_ptr<SearchHintViewController> viewController_;
    bool closed_ = false;
};

}  // namespace Tavrin
