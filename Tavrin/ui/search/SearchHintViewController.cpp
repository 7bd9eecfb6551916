/*
 * Shows search suggestions as a list inside a rounded panel, or a status line in their place.
 * setQuery and setSearchResults each store their part and call showStatus. showStatus uses
 * statusText to pick the list or the status line, then tells the owner through
 * preferredHeightChanged that the height may have changed. Selection moves only through selectRow.
 * Choosing a suggestion, whether by click, Return or a typed name, goes out through
 * didClickOnSearchResult.
 */
#include "Tavrin/ui/search/SearchHintViewController.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <optional>

#include "Tavrin/presentation/FailureCause.h"

namespace Tavrin {

namespace {
// Serves both as the panel's corner radius and as its top and bottom margin.
constexpr qreal cornerRadius = 5;
// Past this many rows the list scrolls instead of the panel growing.
constexpr int mostRowsShown = 8;

// A subreddit's name as typed: "news", "r/news" or "/r/news".
std::optional<std::string> subredditNameIn(QString typed) {
    // Strips one leading "/r/" or "r/" in any case and one trailing slash. It then accepts 2 to 21
    // letters, digits or underscores that start with a letter or digit. For example, " /R/news/ "
    // gives "news", and "r/a" gives nothing.
    typed = typed.trimmed();
    for (const auto& prefix : {QStringLiteral("/r/"), QStringLiteral("r/")}) {
        if (typed.startsWith(prefix, Qt::CaseInsensitive)) {
            typed = typed.mid(prefix.size());
            break;
        }
    }
    if (typed.endsWith(QLatin1Char('/'))) typed.chop(1);
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_]{1,20}$"));
    if (!name.match(typed).hasMatch()) return std::nullopt;
    return typed.toStdString();
}

}  // namespace

SearchHintViewController::SearchHintViewController(QWidget* parent)
    : BaseView(BaseView::windowBackground(), parent) {
    listView_ = new QListView(this);
    listView_->setObjectName(QStringLiteral("searchHints"));
    listView_->setModel(&titles_);
    // The list never takes focus; the search field keeps the keyboard and passes the keys in.
    listView_->setFocusPolicy(Qt::NoFocus);
    listView_->setSelectionMode(QAbstractItemView::SingleSelection);
    listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listView_->setFrameShape(QFrame::NoFrame);
    listView_->setTextElideMode(Qt::ElideMiddle);
    listView_->setStyleSheet(
        QStringLiteral("QListView { background: transparent; }"
                       "QListView::item { padding: 8px 12px; }"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("searchStatus"));
    status_->setForegroundRole(QPalette::PlaceholderText);
    status_->setContentsMargins(12, 8, 12, 8);
    status_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, int(cornerRadius), 0, int(cornerRadius));
    layout->setSpacing(0);
    layout->addWidget(listView_);
    layout->addWidget(status_);
    // A click both selects and chooses, so a single click picks a suggestion.
    connect(listView_, &QListView::clicked, this, [this](const QModelIndex& index) {
        selectRow(index.row());
        chooseSelectedRow();
    });
}

QString SearchHintViewController::title(const SearchResult::Item& item) {
    // A post shows as its address, with dot segments resolved and fully decoded. Any other item is
    // read as a subreddit and shows its bare name.
    if (const auto* post = std::get_if<SearchResult::Post>(&item))
        return post->url.adjusted(QUrl::NormalizePathSegments).toString(QUrl::FullyDecoded);
    return QString::fromStdString(std::get<SearchResult::Subreddit>(item).name);
}

void SearchHintViewController::setSearchResults(SearchResult results) {
    searchResults_ = std::move(results);
    QStringList titles;
    for (const auto& item : searchResults_.results) titles.append(title(item));
    // Replacing the string list resets the model, which clears the selection, so new results start
    // with nothing selected.
    titles_.setStringList(titles);
    showStatus();
}

void SearchHintViewController::setQuery(QString query) {
    query_ = query.trimmed();
    showStatus();
}

QString SearchHintViewController::statusText() const {
    // The cases are checked in order. Suggestions or an empty query give no status. Results for a
    // different query mean the answer is still coming. After that comes a failure, and otherwise
    // nothing matched. For example, query "sw" with empty results for "s" shows "Searching…".
    if (!searchResults_.results.empty() || query_.isEmpty()) return {};
    if (searchResults_.query != query_.toStdString()) return tr("Searching\u2026");
    if (searchResults_.failure) {
        return tr("Couldn't search: %1.").arg(FailureCause::of(*searchResults_.failure).title());
    }
    return tr("No subreddits match");
}

void SearchHintViewController::showStatus() {
    const QString text = statusText();
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
    listView_->setVisible(text.isEmpty());
    if (preferredHeightChanged) preferredHeightChanged();
}

int SearchHintViewController::preferredHeight() const {
    const int margins = 2 * int(cornerRadius);
    // While the status line shows, or there are no rows, the height is the status line's plus the
    // 10 px of margins.
    if (status_->isVisibleTo(this) || titles_.rowCount() == 0)
        return margins + status_->sizeHint().height();
    // For example, 12 rows of 30 px with no frame give 10 + 8 × 30 = 250 px, and the other rows
    // scroll.
    const int rows = std::min(titles_.rowCount(), mostRowsShown);
    // The first row's height stands for every row, with a floor of 1 px.
    const int rowHeight = std::max(1, listView_->sizeHintForRow(0));
    return margins + rows * rowHeight + 2 * listView_->frameWidth();
}

bool SearchHintViewController::chooseForTypedText() {
    // A typed subreddit name wins over the suggestions, so "r/news" chooses "news" even when the
    // first suggestion is something else.
    if (const auto name = subredditNameIn(query_)) {
        if (didClickOnSearchResult) didClickOnSearchResult(SearchResult::Subreddit{*name});
        return true;
    }
    if (searchResults_.results.empty()) return false;
    // Copied before the callback for the same reason as in chooseSelectedRow.
    const SearchResult::Item item = searchResults_.results.front();
    if (didClickOnSearchResult) didClickOnSearchResult(item);
    return true;
}

int SearchHintViewController::selectedRow() const {
    const QModelIndexList selected = listView_->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

bool SearchHintViewController::selectNextRow() {
    const int selected = selectedRow();
    // With nothing selected (-1), this selects row 0. At the last row, or with no rows (-1 >= -1),
    // it does not move.
    if (selected >= titles_.rowCount() - 1) return false;
    selectRow(selected + 1);
    return true;
}

bool SearchHintViewController::selectPreviousRow() {
    const int selected = selectedRow();
    // With nothing selected or the first row selected there is no move, so Up never clears the
    // selection.
    if (selected < 1) return false;
    selectRow(selected - 1);
    return true;
}

bool SearchHintViewController::chooseSelectedRow() {
    const int selected = selectedRow();
    // setSearchResults builds the rows from the results in order, so a row number is a result
    // index. The bound check keeps an out-of-range row from reaching the vector.
    if (selected < 0 || std::size_t(selected) >= searchResults_.results.size()) return false;
    // A copy: choosing may replace the suggestions or close the list.
    const SearchResult::Item item = searchResults_.results[std::size_t(selected)];
    if (didClickOnSearchResult) didClickOnSearchResult(item);
    return true;
}

void SearchHintViewController::selectRow(int row) {
    const QModelIndex index = titles_.index(row);
    listView_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    // The current index follows the new selection without changing it again.
    listView_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    listView_->scrollTo(index);
}

void SearchHintViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // Inset by half a pixel so the 1 px border falls on whole pixels and is not clipped at the
    // edges.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius,
                           cornerRadius);
    painter.fillPath(outline, currentBackgroundColor());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawPath(outline);
}

}  // namespace Tavrin
