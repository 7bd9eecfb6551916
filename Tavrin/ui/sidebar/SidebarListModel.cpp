/*
 * Lists the sidebar: a fixed feed section followed by a live subreddit section fed by a store
 * query on the view context. data answers feed rows itself and passes the rest to the base model.
 * itemAt and rowOf translate between rows and sidebar items through each row's place in its
 * section.
 */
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

// images_ is declared before subredditIcon_ and feeds_, so it exists by the time their
// initialisers use it.
SidebarListModel::SidebarListModel(std::shared_ptr<Graph::Context> viewContext, QObject* parent)
    : SectionedListModel(parent),
      subredditIcon_(named(images_, "sidebar-subreddit")),
      feeds_({
          {MainWindowSidebarItem::home(), tr("Home"), named(images_, "sidebar-home")},
          {MainWindowSidebarItem::popularPosts(), tr("Popular Posts"),
           named(images_, "sidebar-popular")},
          {MainWindowSidebarItem::allPosts(), tr("All Posts"), named(images_, "sidebar-all")},
      }),
      subreddits_(
          [viewContext](Graph::ObjectID id) {
              // A subreddit row keeps only the name of the stored subreddit with that ID in the
              // view context.
              return SubredditRow{QString::fromStdString(RedditSubreddit(viewContext, id).name())};
          },
          [this](const SubredditRow& row, int role) -> QVariant {
              if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return row.name;
              if (role == Qt::DecorationRole) return subredditIcon_;
              return {};
          }) {
    // The feeds are added first and the subreddit list second, which fixes their order in the
    // sidebar.
    feedSection_ = addRows(int(feeds_.size()));
    subredditSection_ = addList(subreddits_);
    subreddits_.show(std::move(viewContext), Queries::sidebarSubreddits());
}

QVariant SidebarListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    // placeIn gives the row's place within the feed section, or a negative value for a row outside
    // it.
    const int feed = placeIn(feedSection_, index.row());
    if (feed < 0) return SectionedListModel::data(index, role);
    // Feed rows answer only the display and decoration roles; any other role, tooltip included,
    // gets nothing.
    if (role == Qt::DisplayRole) return feeds_[std::size_t(feed)].title;
    if (role == Qt::DecorationRole) return feeds_[std::size_t(feed)].icon;
    return {};
}

MainWindowSidebarItem SidebarListModel::itemAt(int row) const {
    if (const int feed = placeIn(feedSection_, row); feed >= 0)
        return feeds_[std::size_t(feed)].item;
    if (const int at = placeIn(subredditSection_, row); at >= 0)
        return MainWindowSidebarItem::subreddit(subreddits_.row(at).name.toStdString());
    // A row in neither section falls back to Home.
    return MainWindowSidebarItem::home();
}

std::optional<int> SidebarListModel::rowOf(const MainWindowSidebarItem& item) const {
    if (item.kind() != MainWindowSidebarItem::Case::subreddit) {
        for (std::size_t i = 0; i < feeds_.size(); ++i)
            if (feeds_[i].item == item) return sectionRow(feedSection_, int(i));
        return std::nullopt;
    }
    const QString name = QString::fromStdString(item.name());
    for (int i = 0; i < subreddits_.rowCount(); ++i)
        if (subreddits_.row(i).name == name) return sectionRow(subredditSection_, i);
    return std::nullopt;
}

}  // namespace Tavrin
