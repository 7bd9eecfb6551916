#pragma once

#include <memory>
#include <string>

#include "Basalt/log/Logger.h"
#include "Basalt/stream/Cancellable.h"
#include "Tavrin/store/ManagedContextScheduler.h"
#include "Tavrin/sync/RedditServiceType.h"

namespace Tavrin {

// Fills the store from the API: every write happens on the background context's queue, each
// finished operation saves that context, and the view context takes the save over by itself.
class RedditService final : public RedditServiceType {
public:
    // `logSubsystem` is the program's bundle identifier (categories "RedditService" and "App").
    RedditService(std::shared_ptr<Graph::Context> mainContext,
                  std::shared_ptr<Graph::Context> backgroundContext,
                  std::shared_ptr<Threadwork::RedditApiServiceType> redditApi,
                  const std::string& logSubsystem);

    ApiSingle<Threadwork::LinkPage> loadNextPage(Graph::ObjectID feed,
                                                 std::optional<Threadwork::ThingId> after) override;
    ApiSingle<Basalt::Unit> loadComments(Graph::ObjectID post) override;
    ApiSingle<Basalt::Unit> loadMoreComments(Graph::ObjectID post, Graph::ObjectID placeholder,
                                             std::vector<Threadwork::ThingId> children) override;
    ApiSingle<RedditPost> loadPost(const std::string& id) override;
    ApiSingle<bool> vote(Graph::ObjectID post, Threadwork::VoteAction pressed) override;

    // Subscriptions the service keeps alive itself (placeholder expansions under way).
    const Basalt::DisposeBag& disposables() const { return disposables_; }

    // What the pipelines share; they outlive a call, so they hold it rather than the service.
    struct Core {
        std::shared_ptr<Threadwork::RedditApiServiceType> redditApi;
        std::shared_ptr<Graph::Context> mainContext;
        std::shared_ptr<Graph::Context> backgroundContext;
        std::shared_ptr<ManagedContextScheduler> backgroundScheduler;
        Basalt::Logger serviceLog;
        Basalt::Logger appLog;

        // The background save: failures logged and ignored, changes kept for the next one.
        void saveBackground() const;
    };

private:
    std::shared_ptr<Core> core_;
    Basalt::DisposeBag disposables_;
};

}  // namespace Tavrin
