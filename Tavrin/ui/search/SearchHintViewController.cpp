#include "Tavrin/ui/search/SearchHintViewController.h"

#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace Tavrin {

namespace {
constexpr qreal cornerRadius = 5;
}

SearchHintViewController::SearchHintViewController(QWidget* parent)
    : BaseView(BaseView::windowBackground(), parent) {
    listView_ = new QListView(this);
    listView_->setObjectName(QStringLiteral("searchHints"));
    listView_->setModel(&titles_);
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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, int(cornerRadius), 0, int(cornerRadius));
    layout->addWidget(listView_);
    connect(listView_, &QListView::clicked, this, [this](const QModelIndex& index) {
        selectRow(index.row());
        chooseSelectedRow();
    });
}

QString SearchHintViewController::title(const SearchResult::Item& item) {
    if (const auto* post = std::get_if<SearchResult::Post>(&item))
        return post->url.adjusted(QUrl::NormalizePathSegments).toString(QUrl::FullyDecoded);
    return QString::fromStdString(std::get<SearchResult::Subreddit>(item).name);
}

void SearchHintViewController::setSearchResults(SearchResult results) {
    searchResults_ = std::move(results);
    QStringList titles;
    for (const auto& item : searchResults_.results) titles.append(title(item));
    titles_.setStringList(titles);
}

int SearchHintViewController::selectedRow() const {
    const QModelIndexList selected = listView_->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

bool SearchHintViewController::selectNextRow() {
    const int selected = selectedRow();
    if (selected >= titles_.rowCount() - 1) return false;
    selectRow(selected + 1);
    return true;
}

bool SearchHintViewController::selectPreviousRow() {
    const int selected = selectedRow();
    if (selected < 1) return false;
    selectRow(selected - 1);
    return true;
}

bool SearchHintViewController::chooseSelectedRow() {
    const int selected = selectedRow();
    if (selected < 0 || std::size_t(selected) >= searchResults_.results.size()) return false;
    // A copy: choosing may replace the suggestions or close the list.
    const SearchResult::Item item = searchResults_.results[std::size_t(selected)];
    if (didClickOnSearchResult) didClickOnSearchResult(item);
    return true;
}

void SearchHintViewController::selectRow(int row) {
    const QModelIndex index = titles_.index(row);
    listView_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    listView_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    listView_->scrollTo(index);
}

void SearchHintViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius,
                           cornerRadius);
    painter.fillPath(outline, currentBackgroundColor());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawPath(outline);
}

}  // namespace Tavrin
