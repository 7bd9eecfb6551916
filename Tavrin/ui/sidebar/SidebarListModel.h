#pragma once

#include <QConcatenateTablesProxyModel>
#include <QIcon>
#include <QStandardItemModel>
#include <memory>
#include <optional>

#include "Tavrin/presentation/MainWindowSidebarItem.h"
#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/store/graph/Context.h"
#include "Tavrin/ui/support/LiveListModel.h"

namespace Tavrin {

// The sidebar's rows: Home, Popular Posts and All Posts, then every stored subreddit by name
// (case-insensitive), following the store as saves merge into the view context.
class SidebarListModel : public QConcatenateTablesProxyModel {
    Q_OBJECT

public:
    static constexpr int fixedRows = 3;

    explicit SidebarListModel(std::shared_ptr<Graph::Context> viewContext,
                              QObject* parent = nullptr);

    MainWindowSidebarItem itemAt(int row) const;
    // The row showing `item`; none when it is not listed.
    std::optional<int> rowOf(const MainWindowSidebarItem& item) const;

private:
    struct SubredditRow {
        QString name;
    };

    NamedImages images_ = NamedImages::fromResources();
    QIcon subredditIcon_;
    QStandardItemModel frontPages_;
    LiveListModel<SubredditRow> subreddits_;
};

}  // namespace Tavrin
