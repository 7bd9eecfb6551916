#include "Tavrin/ui/sidebar/SidebarListModel.h"

#include "Tavrin/store/RedditQueries.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/ui/support/TintedIcon.h"

namespace Tavrin {

namespace {

QIcon named(const NamedImages& images, const char* name) {
    return tintedIcon(images, QString::fromLatin1(name), QPalette::Text);
}

}  // namespace

SidebarListModel::SidebarListModel(std::shared_ptr<Graph::Context> viewContext, QObject* parent)
    : QConcatenateTablesProxyModel(parent),
      subredditIcon_(named(images_, "sidebar-subreddit")),
      subreddits_(
          [viewContext](Graph::ObjectID id) {
              return SubredditRow{QString::fromStdString(RedditSubreddit(viewContext, id).name())};
          },
          [this](const SubredditRow& row, int role) -> QVariant {
              if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return row.name;
              if (role == Qt::DecorationRole) return subredditIcon_;
              return {};
          }) {
    const std::pair<QString, QIcon> fronts[] = {
        {tr("Home"), named(images_, "sidebar-home")},
        {tr("Popular Posts"), named(images_, "sidebar-popular")},
        {tr("All Posts"), named(images_, "sidebar-all")},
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
