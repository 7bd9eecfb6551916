#include "Tavrin/ui/sidebar/SidebarListModel.h"

#include <QApplication>
#include <QStyle>

#include "Tavrin/store/RedditQueries.h"
#include "Tavrin/store/RedditRecords.h"

namespace Tavrin {

namespace {

QIcon themed(const char* themeName, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QString::fromLatin1(themeName),
                            QApplication::style()->standardIcon(fallback));
}

}  // namespace

SidebarListModel::SidebarListModel(std::shared_ptr<Graph::Context> viewContext, QObject* parent)
    : QConcatenateTablesProxyModel(parent),
      subreddits_(
          [viewContext](Graph::ObjectID id) {
              return SubredditRow{QString::fromStdString(RedditSubreddit(viewContext, id).name())};
          },
          [](const SubredditRow& row, int role) -> QVariant {
              if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return row.name;
              if (role == Qt::DecorationRole) return themed("folder", QStyle::SP_DirIcon);
              return {};
          }) {
    const std::pair<QString, QIcon> fronts[] = {
        {tr("Home"), themed("go-home", QStyle::SP_DirHomeIcon)},
        {tr("Popular Posts"), themed("view-list-icons", QStyle::SP_FileDialogContentsView)},
        {tr("All Posts"), themed("view-list-details", QStyle::SP_FileDialogDetailedView)},
    };
    for (const auto& [title, icon] : fronts) {
        auto* row = new QStandardItem(icon, title);
        row->setEditable(false);
        frontPages_.appendRow(row);
    }
    addSourceModel(&frontPages_);
    addSourceModel(&subreddits_);
    subreddits_.show(std::move(viewContext), Queries::sidebarSubreddits());
}

MainWindowSidebarItem SidebarListModel::itemAt(int row) const {
    switch (row) {
        case 0:
            return MainWindowSidebarItem::home();
        case 1:
            return MainWindowSidebarItem::popularPosts();
        case 2:
            return MainWindowSidebarItem::allPosts();
        default:
            return MainWindowSidebarItem::subreddit(
                subreddits_.row(row - fixedRows).name.toStdString());
    }
}

std::optional<int> SidebarListModel::rowOf(const MainWindowSidebarItem& item) const {
    using Case = MainWindowSidebarItem::Case;
    switch (item.kind()) {
        case Case::home:
            return 0;
        case Case::popularPosts:
            return 1;
        case Case::allPosts:
            return 2;
        case Case::subreddit:
            break;
    }
    const QString name = QString::fromStdString(item.name());
    for (int i = 0; i < subreddits_.rowCount(); ++i)
        if (subreddits_.row(i).name == name) return fixedRows + i;
    return std::nullopt;
}

}  // namespace Tavrin
