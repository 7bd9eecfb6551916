#pragma once

#include <QStringListModel>
#include <functional>

#include "Tavrin/sync/SearchResult.h"
#include "Tavrin/ui/support/BaseView.h"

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
    std::function<void(const SearchResult::Item&)> didClickOnSearchResult;

    // The selected row; -1 for none.
    int selectedRow() const;
    // Each tells whether the selection moved.
    bool selectNextRow();
    bool selectPreviousRow();
    // Chooses the selected suggestion; false when none is selected.
    bool chooseSelectedRow();

    QListView* listView() const { return listView_; }
    // What a row shows for a suggestion.
    static QString title(const SearchResult::Item& item);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void selectRow(int row);

    SearchResult searchResults_;
    QStringListModel titles_;
    QListView* listView_;
};

}  // namespace Tavrin
