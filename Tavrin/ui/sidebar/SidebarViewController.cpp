/*
 * Shows the sidebar model in a list and keeps the list's selection and the view model's selected
 * item in step both ways. A user selection becomes an item through itemAt and is set on the view
 * model. The view model's selected item is shown back in the list through rowOf, with a guard so
 * that this echo is not taken as the user's choice. The adjusted selected item goes out through
 * categorySelected or subredditSelected.
 */
#include "Tavrin/ui/sidebar/SidebarViewController.h"

#include <QListView>
#include <QVBoxLayout>

#include "Basalt/stream/Bind.h"
#include "Tavrin/ui/sidebar/SidebarListModel.h"

namespace Tavrin {

SidebarViewController::SidebarViewController(RedditAccount account, Dependencies dependencies,
                                             QWidget* parent)
    : QWidget(parent), dependencies_(std::move(dependencies)), account_(std::move(account)) {
    auto viewContext =
        dependencies_.get<HasRedditStore>().redditStore()->persistentContainer()->viewContext();
    // The model is a child of this widget, as the list is.
    model_ = new SidebarListModel(std::move(viewContext), this);
    listView_ = new QListView(this);
    listView_->setObjectName(QStringLiteral("sidebar"));
    listView_->setModel(model_);
    listView_->setSelectionMode(QAbstractItemView::SingleSelection);
    listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView_->setFrameShape(QFrame::NoFrame);
    // Uniform sizes let the list measure one row and use that for every row.
    listView_->setUniformItemSizes(true);
    listView_->setIconSize(QSize(16, 16));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(listView_);

    connect(listView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { userSelectionChanged(); });
    Basalt::bind(viewModel_.selectedItem(), this,
                 [this](const std::optional<MainWindowSidebarItem>& item) { showSelection(item); });
    Basalt::bind(viewModel_.adjustedSelectedItem(), this,
                 [this](const MainWindowSidebarItem& item) { forward(item); });
}

SidebarViewController::~SidebarViewController() {
    // The list and its model go after this object's own part: nothing of theirs may reach it.
    disconnect(listView_->selectionModel(), nullptr, this, nullptr);
}

void SidebarViewController::userSelectionChanged() {
    // This flag is set while showSelection selects a row itself, so the view model is not told its
    // own value back.
    if (showingSelection_) return;
    const QModelIndexList selected = listView_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        // Clearing the selection clears the selected item.
        viewModel_.setSelectedItem(std::nullopt);
        return;
    }
    // itemAt gives Home for a row that lies outside both sections.
    const MainWindowSidebarItem item = model_->itemAt(selected.first().row());
    // Selecting the selected row again changes nothing.
    if (viewModel_.currentSelectedItem() == item) return;
    viewModel_.setSelectedItem(item);
}

void SidebarViewController::showSelection(const std::optional<MainWindowSidebarItem>& item) {
    if (!item) return;
    // A null item, or one the list does not show, such as an unstored subreddit, leaves the list's
    // selection as it is.
    const auto row = model_->rowOf(*item);
    if (!row) return;
    const QModelIndex index = model_->index(*row, 0);
    // A row that is already selected is left alone, so no selectionChanged is emitted.
    if (listView_->selectionModel()->isSelected(index)) return;
    showingSelection_ = true;
    listView_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    listView_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    showingSelection_ = false;
}

void SidebarViewController::forward(const MainWindowSidebarItem& item) {
    using Case = MainWindowSidebarItem::Case;
    // Each kind goes to one callback, and it is dropped when that callback is unset.
    switch (item.kind()) {
        case Case::home:
            if (categorySelected) categorySelected(FrontpageCategory::home);
            return;
        case Case::popularPosts:
            if (categorySelected) categorySelected(FrontpageCategory::popularPosts);
            return;
        case Case::allPosts:
            if (categorySelected) categorySelected(FrontpageCategory::allPosts);
            return;
        case Case::subreddit:
            if (subredditSelected) subredditSelected(item.name());
            return;
    }
}

}  // namespace Tavrin
