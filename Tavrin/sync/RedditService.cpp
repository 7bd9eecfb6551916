/*
 * Runs each synchronisation operation as a pipeline. It finds the record in the background
 * context, calls the API, moves back onto the background scheduler, writes the answer into
 * records, reapplies pending votes, saves, and delivers the result. Pipelines capture the shared
 * Core rather than the service, so they keep working after the call returns. startNow subscribes
 * at once and keeps the subscription in disposables_. A vote changes the record before its request
 * is sent and is noted in pendingVotes, so pages or threads stored meanwhile do not overwrite it.
 * settle then clears the note and reverts the change or clears the mark.
 */
#include "Tavrin/sync/RedditService.h"

#include "Tavrin/store/RedditStore.h"
#include "Tavrin/sync/CommentRecords.h"
#include "Tavrin/sync/FeedRecords.h"
#include "Tavrin/sync/PostRecords.h"
#include "Tavrin/sync/Voting.h"

namespace Tavrin {
namespace {

using Basalt::Unit;
using Threadwork::Comment;
using Threadwork::Comments;
using Threadwork::LinkPage;
using Threadwork::RedditError;
using Threadwork::ThingId;
using CorePtr = std::shared_ptr<const RedditService::Core>;

// The record was deleted, or the identifier names another entity: there is nothing to work on.
RedditError recordGone() {
    return RedditError::of(RedditError::Kind::cancelled);
}

template <typename R>
bool holds(Graph::Context& context, Graph::ObjectID id) {
    // Both checks are needed. Without the entity check, an identifier of another type would be
    // wrapped as R; without exists, a deleted record would pass.
    return id.entity == context.schema().entityIndex(R::entityName) && context.exists(id);
}

// The record of the background context with that identifier, emitted on its queue.
template <typename R>
ApiSingle<R> resolveInBackground(const CorePtr& core, Graph::ObjectID id) {
    auto context = core->backgroundContext;
    return ApiSingle<R>([context, id](typename ApiSingle<R>::Emitter emitter) {
               // The lookup runs inside the context's perform block, so the record is built on
               // that context's queue. A subscription cancelled before the block runs receives no
               // event.
               context->perform([context, id, emitter] {
                   if (emitter.isCancelled()) return;
                   if (!holds<R>(*context, id)) return emitter.fail(recordGone());
                   emitter.succeed(R(context, id));
               });
           })
        .subscribeOn(core->backgroundScheduler);
}

RedditError storeFailed(const Graph::StoreError& error) {
    return RedditError::store(error.description);
}

// What was stored is saved and `value` delivered; a store that failed to keep the answer is
// the operation's error.
template <typename T>
ApiSingle<T> kept(const Basalt::Result<Unit, Graph::StoreError>& stored,
                  const RedditService::Core& core, T value) {
    // If storing failed, this returns before any pending vote is reapplied or anything is saved.
    if (!stored) {
        core.serviceLog.error("Failed to store the answer: %{public}@", stored.error().description);
        return ApiSingle<T>::failure(storeFailed(stored.error()));
    }
    // Votes are reapplied after the answer is written and before the save. This way the saved
    // state never keeps server values fetched before a vote still under way.
    core.keepPendingVotes();
    if (auto saved = core.saveBackground(); !saved)
        return ApiSingle<T>::failure(storeFailed(saved.error()));
    return ApiSingle<T>::just(std::move(value));
}

ApiSingle<LinkPage> fetchPage(Threadwork::RedditApiServiceType& api, const FeedSource& from,
                              std::optional<ThingId> after) {
    if (const auto* subreddit = std::get_if<SubredditSource>(&from))
        return api.fetchLinks(subreddit->name, subreddit->sortOrder, std::move(after));
    // Any source that is not a subreddit is read as the front page.
    const auto& frontpage = std::get<FrontpageSource>(from);
    return api.fetchFrontpageLinks(frontpage.category, frontpage.sortOrder, std::move(after));
}

}  // namespace

void RedditService::Core::keepPendingVotes() const {
    for (const auto& [id, vote] : pendingVotes) {
        // Only posts still in the background context are touched. An entry for a deleted post
        // stays in the map until its vote settles.
        if (!holds<RedditPost>(*backgroundContext, id)) continue;
        RedditPost post(backgroundContext, id);
        // Each attribute is set only when it differs, so attributes the load left equal are not
        // written again.
        if (post.voteStatusRawValue() != vote.voteStatusRawValue)
            post.setVoteStatusRawValue(vote.voteStatusRawValue);
        if (post.numberOfUpvotes() != vote.numberOfUpvotes)
            post.setNumberOfUpvotes(vote.numberOfUpvotes);
    }
}

Basalt::Result<Unit, Graph::StoreError> RedditService::Core::saveBackground() const {
    return saveBackgroundContext(*backgroundContext, serviceLog);
}

// The background scheduler wraps the background context, so a receiveOn(backgroundScheduler) stage
// runs on that context's queue.
RedditService::RedditService(std::shared_ptr<Graph::Context> mainContext,
                             std::shared_ptr<Graph::Context> backgroundContext,
                             std::shared_ptr<Threadwork::RedditApiServiceType> redditApi,
                             const std::string& logSubsystem)
    : core_(
          std::make_shared<Core>(Core{std::move(redditApi),
                                      std::move(mainContext),
                                      backgroundContext,
                                      std::make_shared<ManagedContextScheduler>(backgroundContext),
                                      Basalt::Logger(logSubsystem, "RedditService"),
                                      Basalt::Logger(logSubsystem, "App"),
                                      {}})) {}

template <typename T>
ApiSingle<T> RedditService::startNow(ApiSingle<T> work) {
    // The future's body subscribes to work immediately, and the subscription is stored in
    // disposables_. So the work runs to its end even if the returned single is never subscribed.
    return ApiSingle<T>::future([&](typename ApiSingle<T>::Emitter promise) {
        work.subscribeResult([promise](Basalt::Result<T, RedditError> outcome) {
                promise.deliver(std::move(outcome));
            })
            .store(disposables_);
    });
}

ApiSingle<LinkPage> RedditService::loadNextPage(Graph::ObjectID feedId,
                                                std::optional<ThingId> after) {
    // Copied into a local so that the lambdas capture the shared Core instead of this.
    CorePtr core = core_;
    return resolveInBackground<RedditFeed>(core, feedId)
        .flatMap([core, after](RedditFeed feed) {
            // The fetch result moves onto the background scheduler before addPage writes it into
            // the feed, and the page itself is what gets delivered.
            return fetchPage(*core->redditApi, source(feed), after)
                .receiveOn(core->backgroundScheduler)
                .flatMap([core, feed](const LinkPage& page) {
                    return kept(addPage(feed, page.second, page.first), *core, page);
                });
        })
        .receiveOn(Basalt::Scheduler::main());
}

ApiSingle<Unit> RedditService::loadComments(Graph::ObjectID postId) {
    // A second load of a thread while one runs (another window, a refresh) joins it.
    if (auto running = commentLoads_.find(postId); running != commentLoads_.end())
        return running->second;
    CorePtr core = core_;
    auto load = resolveInBackground<RedditPost>(core, postId).flatMap([core](RedditPost post) {
        return core->redditApi->fetchComments(post.id())
            .receiveOn(core->backgroundScheduler)
            .flatMap([core, post](const Comments& comments) {
                return kept(storeComments(post, comments), *core, Unit{});
            });
    });
    // Delivery moves to the main thread before the result is shared, so the cleanup below touches
    // commentLoads_ only from the main thread.
    auto shared = startNow(std::move(load).receiveOn(Basalt::Scheduler::main()));
    commentLoads_.emplace(postId, shared);
    // The cleanup captures this, so it first checks a weak pointer to alive_, which is destroyed
    // with the service. The entry is erased on success and on failure alike, so the next call
    // starts a fresh load.
    std::weak_ptr<bool> alive = alive_;
    shared
        .subscribeResult([this, alive, postId](const Basalt::Result<Unit, RedditError>&) {
            if (alive.lock()) commentLoads_.erase(postId);
        })
        .store(disposables_);
    return shared;
}

ApiSingle<Unit> RedditService::loadMoreComments(Graph::ObjectID postId,
                                                Graph::ObjectID placeholderId,
                                                std::vector<ThingId> children) {
    CorePtr core = core_;
    auto expansion =
        resolveInBackground<RedditPost>(core, postId)
            .flatMap([core, placeholderId, children](RedditPost post) -> ApiSingle<Unit> {
                // Built before the existence check, but used only after holds confirms the record.
                RedditCommentElement placeholder(core->backgroundContext, placeholderId);
                if (!holds<RedditCommentElement>(*core->backgroundContext, placeholderId))
                    return ApiSingle<Unit>::failure(recordGone());
                // Only the first moreCommentsBatchSize children are requested. The rest travel on
                // as remaining, for insertMoreComments to leave for a later expansion. With fewer
                // children than the batch size, all are fetched and remaining is empty.
                const auto split = std::min(children.size(), moreCommentsBatchSize);
                std::vector<ThingId> batch(children.begin(), children.begin() + split);
                std::vector<ThingId> remaining(children.begin() + split, children.end());
                return core->redditApi->fetchMoreComments(post.id(), std::move(batch))
                    .receiveOn(core->backgroundScheduler)
                    .flatMap([core, post, placeholder, children, remaining = std::move(remaining)](
                                 const std::vector<Comment>& fetched) -> ApiSingle<Unit> {
                        // Nothing to put in its place: the placeholder stays, so the reader
                        // can try again, rather than losing the thread below it.
                        if (fetched.empty())
                            return ApiSingle<Unit>::failure(
                                RedditError::of(RedditError::Kind::emptyAnswer));
                        return kept(
                            insertMoreComments(post, fetched, placeholder, children, remaining),
                            *core, Unit{});
                    });
            });
    // A failed request ends the stream with its error, so a row's spinner never waits forever.
    return startNow(std::move(expansion)).receiveOn(Basalt::Scheduler::main());
}

ApiSingle<RedditPost> RedditService::loadPost(const std::string& id) {
    CorePtr core = core_;
    // The bare identifier becomes a link ThingId. The comments answer carries the link too, and
    // that is where the post record comes from.
    const ThingId linkId{Threadwork::ThingType::Case::link, id};
    return core->redditApi->fetchComments(linkId)
        .receiveOn(core->backgroundScheduler)
        .flatMap([core](const Comments& comments) -> ApiSingle<Graph::ObjectID> {
            // The post of that address is one record, shown wherever it is listed.
            auto post = upsertPost(comments.link, core->backgroundContext);
            if (!post) return ApiSingle<Graph::ObjectID>::failure(storeFailed(post.error()));
            // Only the new record's ObjectID passes to the main thread; the background record
            // itself does not.
            return kept(storeComments(*post, comments), *core, post->objectID());
        })
        .receiveOn(Basalt::Scheduler::main())
        .flatMap([core](Graph::ObjectID postId) {
            auto view = core->mainContext;
            // The identifier is turned back into a record of the view context inside its perform
            // block, so the caller gets an object of the main context.
            return ApiSingle<RedditPost>([view, postId](ApiSingle<RedditPost>::Emitter emitter) {
                view->perform(
                    [view, postId, emitter] { emitter.succeed(RedditPost(view, postId)); });
            });
        });
}

ApiSingle<bool> RedditService::vote(Graph::ObjectID postId, Threadwork::VoteAction pressed) {
    CorePtr core = core_;
    auto voting =
        resolveInBackground<RedditPost>(core, postId).flatMap([core, pressed](RedditPost post) {
            // The old status and count are captured before any change, so that settle can restore
            // them.
            const auto status = post.voteStatus();
            const auto count = post.numberOfUpvotes();
            const auto action = effectiveAction(pressed, status);
            // The count changes locally before the request is sent, by scoreDelta for the chosen
            // action from the old status.
            post.setNumberOfUpvotes(count + scoreDelta(action, status, core->appLog));
            post.setVoteStatusRawValue(voteStatusRawValue(action));
            const RedditService::Core::PendingVote sent{post.voteStatusRawValue(),
                                                        post.numberOfUpvotes()};
            // Keyed by post, so a second press replaces the first press's entry.
            core->pendingVotes[post.objectID()] = sent;
            // Back to the values before the press, and saved: the view never saw the change.
            // Signed out meanwhile, the account's marks are gone and this one goes with them.
            auto settle = [core, post, status, count, sent](bool applied) mutable {
                // A later press on the same post is its own vote under way.
                if (auto mine = core->pendingVotes.find(post.objectID());
                    mine != core->pendingVotes.end() && mine->second == sent)
                    core->pendingVotes.erase(mine);
                // Sign-out wins: the mark is cleared whether or not the service applied the vote,
                // and the count stays as set.
                if (!core->redditApi->isSignedIn()) {
                    post.setVoteStatusRawValue(std::nullopt);
                } else if (!applied) {
                    post.setVoteStatus(status);
                    post.setNumberOfUpvotes(count);
                }
                // The save result is not checked here; saveBackground logs its failures.
                core->saveBackground();
            };
            return core->redditApi->vote(post.id(), action)
                .receiveOn(core->backgroundScheduler)
                .handleEvents(
                    nullptr,
                    [settle](const Threadwork::VoteResponse& response) mutable {
                        settle(response.success);
                    },
                    [settle](const RedditError&) mutable { settle(false); })
                .map([](const Threadwork::VoteResponse& response) { return response.success; });
        });
    // The service may apply a vote the moment it arrives: once sent, it runs to its answer
    // whoever still listens, and only a refusal or a failure takes it back.
    return startNow(std::move(voting));
}

}  // namespace Tavrin
