#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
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

    // Subscriptions the service keeps alive itself (expansions and votes under way).
    const Basalt::DisposeBag& disposables() const { return disposables_; }

    // What the pipelines share; they outlive a call, so they hold it rather than the service.
    struct Core {
        std::shared_ptr<Threadwork::RedditApiServiceType> redditApi;
        std::shared_ptr<Graph::Context> mainContext;
        std::shared_ptr<Graph::Context> backgroundContext;
        std::shared_ptr<ManagedContextScheduler> backgroundScheduler;
        Basalt::Logger serviceLog;
        Basalt::Logger appLog;

        // A vote sent and not yet answered: the values it set, which a page or thread stored
        // meanwhile (fetched before the vote landed) must not take back.
        struct PendingVote {
            std::optional<bool> voteStatusRawValue;
            std::int64_t numberOfUpvotes = 0;
            friend bool operator==(const PendingVote&, const PendingVote&) = default;
        };
        // Touched on the background queue only.
        mutable std::map<Graph::ObjectID, PendingVote> pendingVotes;

        // The background save: failures logged and the outcome returned, changes kept for the
        // next one.
        Basalt::Result<Basalt::Unit, Graph::StoreError> saveBackground() const;
        // Sets the values of the votes under way again on the records a load just stored.
        void keepPendingVotes() const;
    };

private:
    // Starts the work now, whether or not anyone subscribes; the service keeps it running.
    template <typename T>
    ApiSingle<T> startNow(ApiSingle<T> work);

    std::shared_ptr<Core> core_;
    // Loads of a thread under way, by post; touched on the main thread only.
    std::map<Graph::ObjectID, ApiSingle<Basalt::Unit>> commentLoads_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Basalt::DisposeBag disposables_;
};

}  // namespace Tavrin
