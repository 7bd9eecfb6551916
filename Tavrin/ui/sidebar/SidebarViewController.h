#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "Tavrin/presentation/MainWindowSidebarViewModel.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/store/RedditStore.h"
#include "Tavrin/sync/SortOrder.h"
#include "Tavrin/ui/support/Dependencies.h"

class QListView;

namespace Tavrin {

class SidebarListModel;

// The first column of a main window: the three front pages and the stored subreddits. A row
// the user selects goes to the sidebar model; the model's adjusted selection comes out as
// categorySelected or subredditSelected.
class SidebarViewController : public QWidget {
    Q_OBJECT

public:
    using Dependencies = Tavrin::Dependencies<HasRedditStore>;

    SidebarViewController(RedditAccount account, Dependencies dependencies,
                          QWidget* parent = nullptr);
    ~SidebarViewController() override;

    std::function<void(FrontpageCategory)> categorySelected;
    std::function<void(const std::string& name)> subredditSelected;

    MainWindowSidebarViewModel& viewModel() { return viewModel_; }
    QListView* listView() const { return listView_; }
    SidebarListModel* model() const { return model_; }

private:
    void userSelectionChanged();
    void showSelection(const std::optional<MainWindowSidebarItem>& item);
    void forward(const MainWindowSidebarItem& item);

    Dependencies dependencies_;
    RedditAccount account_;
    MainWindowSidebarViewModel viewModel_;
    SidebarListModel* model_;
    QListView* listView_;
    bool showingSelection_ = false;
};

}  // namespace Tavrin
