#pragma once

#include <memory>
#include <optional>

#include "Basalt/stream/Cancellable.h"
#include "Tavrin/presentation/AppearanceServiceType.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/store/RedditStore.h"
#include "Tavrin/sync/ImageServiceType.h"
#include "Tavrin/sync/RedditServiceType.h"
#include "Tavrin/sync/SearchServiceType.h"
#include "Tavrin/ui/support/Dependencies.h"
#include "Tavrin/ui/support/WindowController.h"
#include "Threadwork/client/RedditApiServiceType.h"

class QListWidget;
class QMainWindow;

namespace Tavrin {

class ApplicationCommands;

namespace Graph {
class LiveQuery;
}

// A main window showing one feed. For now a plain list of the feed's post titles, loaded page
// by page as the list is scrolled; the full window replaces it.
class MainWindowController : public WindowController {
public:
    using Dependencies =
        Tavrin::Dependencies<HasAppearanceService, HasImageService, Threadwork::HasRedditApiService,
                             HasRedditService, HasRedditStore, HasSearchService>;

    static std::shared_ptr<MainWindowController> create(WindowRegistry& registry,
                                                        ApplicationCommands& commands,
                                                        RedditAccount account, RedditFeed feed,
                                                        Dependencies dependencies);
    MainWindowController(WindowRegistry& registry, ApplicationCommands& commands,
                         RedditAccount account, RedditFeed feed, Dependencies dependencies);
    ~MainWindowController() override;

    const RedditAccount& account() const { return account_; }
    // The feed the window shows now.
    const RedditFeed& feed() const { return feed_; }
    QListWidget* postList() const { return postList_; }

private:
    void reloadRows();
    void loadNextPageIfNeeded();

    Dependencies dependencies_;
    RedditAccount account_;
    RedditFeed feed_;
    QListWidget* postList_;
    std::unique_ptr<Graph::LiveQuery> posts_;
    bool loading_ = false;
    Basalt::DisposeBag disposables_;
};

}  // namespace Tavrin
