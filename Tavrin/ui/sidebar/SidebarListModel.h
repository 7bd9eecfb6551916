#pragma once

#include <QIcon>
#include <memory>
#include <optional>
#include <vector>

#include "Tavrin/presentation/MainWindowSidebarItem.h"
#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/store/graph/Context.h"
#include "Tavrin/ui/support/LiveListModel.h"
#include "Tavrin/ui/support/SectionedListModel.h"

namespace Tavrin {

// The sidebar's rows in sections: the feeds (Home, Popular Posts and All Posts), then every
// stored subreddit by name (case-insensitive), following the store as saves merge into the view
// context. Rows are asked for by what they show, never by number.
class SidebarListModel : public SectionedListModel {
    Q_OBJECT

public:
    explicit SidebarListModel(std::shared_ptr<Graph::Context> viewContext,
                              QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;

    // Home for a row that shows nothing.
    MainWindowSidebarItem itemAt(int row) const;
    // The row showing `item`; none when it is not listed.
    std::optional<int> rowOf(const MainWindowSidebarItem& item) const;
    int subredditCount() const { return sizeOf(subredditSection_); }

private:
    struct Feed {
        MainWindowSidebarItem item;
        QString title;
        QIcon icon;
    };
    struct SubredditRow {
        QString name;
    };

    NamedImages images_ = NamedImages::fromResources();
    QIcon subredditIcon_;
    std::vector<Feed> feeds_;
    LiveListModel<SubredditRow> subreddits_;
    Section feedSection_ = -1;
    Section subredditSection_ = -1;
};

}  // namespace Tavrin
