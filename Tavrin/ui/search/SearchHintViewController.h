#pragma once

#include <QStringListModel>
#include <functional>

#include "Tavrin/sync/SearchResult.h"
#include "Tavrin/ui/support/BaseView.h"

class QLabel;
class QListView;

namespace Tavrin {

// The suggestion list: a post by its address, a subreddit by its bare name. It never takes
// the keyboard; the search field passes it the keys that move or choose.
class SearchHintViewController : public BaseView {
    Q_OBJECT

public:
    explicit SearchHintViewController(QWidget* parent = nullptr);

    const SearchResult& searchResults() const { return searchResults_; }
    // Shows these suggestions, with nothing selected.
    void setSearchResults(SearchResult results);
    // What the field holds now (trimmed): until the results answer it, the list says it is
    // searching; an answer with nothing says that nothing matches.
    void setQuery(QString query);
    const QString& query() const { return query_; }
    // "Searching…", "No subreddits match", why the search failed; empty while suggestions show.
    QString statusText() const;
    // Chooses for Return pressed with no row selected: the typed name as a subreddit when it
    // is one, else the first suggestion; false when there is neither.
    bool chooseForTypedText();
    // As tall as its rows (or its status line), up to a few rows, then it scrolls.
    int preferredHeight() const;
    std::function<void()> preferredHeightChanged;
    std::function<void(const SearchResult::Item&)> didClickOnSearchResult;

    // The selected row; -1 for none.
    int selectedRow() const;
    // Each tells whether the selection moved.
    bool selectNextRow();
    bool selectPreviousRow();
    // Chooses the selected suggestion; false when none is selected.
    bool chooseSelectedRow();

    QListView* listView() const { return listView_; }
    QLabel* statusLabel() const { return status_; }
    // What a row shows for a suggestion.
    static QString title(const SearchResult::Item& item);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void selectRow(int row);
    void showStatus();

    SearchResult searchResults_;
    QStringListModel titles_;
    QListView* listView_;
    QLabel* status_;
    QString query_;
};

}  // namespace Tavrin
