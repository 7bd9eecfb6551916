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
    return id.entity == context.schema().entityIndex(R::entityName) && context.exists(id);
}

// The record of the background context with that identifier, emitted on its queue.
template <typename R>
ApiSingle<R> resolveInBackground(const CorePtr& core, Graph::ObjectID id) {
    auto context = core->backgroundContext;
    return ApiSingle<R>([context, id](typename ApiSingle<R>::Emitter emitter) {
               context->perform([context, id, emitter] {
                   if (emitter.isCancelled()) return;
                   if (!holds<R>(*context, id)) return emitter.fail(recordGone());
                   emitter.succeed(R(context, id));
               });
           })
        .subscribeOn(core->backgroundScheduler);
}

ApiSingle<LinkPage> fetchPage(Threadwork::RedditApiServiceType& api, const FeedSource& from,
                              std::optional<ThingId> after) {
    if (const auto* subreddit = std::get_if<SubredditSource>(&from))
        return api.fetchLinks(subreddit->name, subreddit->sortOrder, std::move(after));
    const auto& frontpage = std::get<FrontpageSource>(from);
    return api.fetchFrontpageLinks(frontpage.category, frontpage.sortOrder, std::move(after));
}

// A dropped subscription must not leave an unsent local change behind: `undo` then runs on the
// background queue.
template <typename T>
ApiSingle<T> withUndoOnCancel(ApiSingle<T> request, const CorePtr& core,
                              std::function<void()> undo) {
    return ApiSingle<T>([request, core, undo](typename ApiSingle<T>::Emitter out) {
        auto handle = std::make_shared<Basalt::Cancellable>(request.subscribeResult(
            [out](Basalt::Result<T, RedditError> outcome) { out.deliver(std::move(outcome)); }));
        out.onCancel([handle, core, undo] {
            handle->cancel();
            core->backgroundContext->perform(undo);
        });
    });
}

}  // namespace

void RedditService::Core::saveBackground() const {
    saveBackgroundContext(*backgroundContext, serviceLog);
}

RedditService::RedditService(std::shared_ptr<Graph::Context> mainContext,
                             std::shared_ptr<Graph::Context> backgroundContext,
                             std::shared_ptr<Threadwork::RedditApiServiceType> redditApi,
                             const std::string& logSubsystem)
    : core_(std::make_shared<Core>(Core{
          std::move(redditApi), std::move(mainContext), backgroundContext,
          std::make_shared<ManagedContextScheduler>(backgroundContext),
          Basalt::Logger(logSubsystem, "RedditService"), Basalt::Logger(logSubsystem, "App")})) {}

ApiSingle<LinkPage> RedditService::loadNextPage(Graph::ObjectID feedId,
                                                std::optional<ThingId> after) {
    CorePtr core = core_;
    return resolveInBackground<RedditFeed>(core, feedId)
        .flatMap([core, after](RedditFeed feed) {
            return fetchPage(*core->redditApi, source(feed), after)
                .receiveOn(core->backgroundScheduler)
                .handleEvents(
                    nullptr,
                    [core, feed](const LinkPage& page) {
                        addPage(feed, page.second, page.first);
                        core->saveBackground();
                    },
                    nullptr);
        })
        .receiveOn(Basalt::Scheduler::main());
}

ApiSingle<Unit> RedditService::loadComments(Graph::ObjectID postId) {
    CorePtr core = core_;
    return resolveInBackground<RedditPost>(core, postId)
        .flatMap([core](RedditPost post) {
            return core->redditApi->fetchComments(post.id())
                .receiveOn(core->backgroundScheduler)
                .map([core, post](const Comments& comments) {
                    insertComments(post, comments);
                    core->saveBackground();
                    return Unit{};
                });
        })
        .receiveOn(Basalt::Scheduler::main());
}

ApiSingle<Unit> RedditService::loadMoreComments(Graph::ObjectID postId,
                                                Graph::ObjectID placeholderId,
                                                std::vector<ThingId> children) {
    CorePtr core = core_;
    auto expansion =
        resolveInBackground<RedditPost>(core, postId)
            .flatMap([core, placeholderId, children](RedditPost post) -> ApiSingle<Unit> {
                RedditCommentElement placeholder(core->backgroundContext, placeholderId);
                if (!holds<RedditCommentElement>(*core->backgroundContext, placeholderId))
                    return ApiSingle<Unit>::failure(recordGone());
                const auto split = std::min(children.size(), moreCommentsBatchSize);
                std::vector<ThingId> batch(children.begin(), children.begin() + split);
                std::vector<ThingId> remaining(children.begin() + split, children.end());
                return core->redditApi->fetchMoreComments(post.id(), std::move(batch))
                    .receiveOn(core->backgroundScheduler)
                    .map([core, post, placeholder,
                          remaining = std::move(remaining)](const std::vector<Comment>& fetched) {
                        insertMoreComments(post, fetched, placeholder, remaining);
                        core->saveBackground();
                        return Unit{};
                    });
            });
    // Starts now, whether or not anyone subscribes; the service keeps it running. A failed
    // request ends the stream with its error, so a row's spinner never waits forever.
    auto result = ApiSingle<Unit>::future([&](ApiSingle<Unit>::Emitter promise) {
        expansion
            .subscribeResult([promise](Basalt::Result<Unit, RedditError> outcome) {
                promise.deliver(std::move(outcome));
            })
            .store(disposables_);
    });
    return result.receiveOn(Basalt::Scheduler::main());
}

ApiSingle<RedditPost> RedditService::loadPost(const std::string& id) {
    CorePtr core = core_;
    const ThingId linkId{Threadwork::ThingType::Case::link, id};
    return core->redditApi->fetchComments(linkId)
        .receiveOn(core->backgroundScheduler)
        .map([core](const Comments& comments) {
            auto post = insertRecord<RedditPost>(core->backgroundContext);
            post.setCreatedAt(recordCreationTime());
            post.setIndex(0);
            updatePost(post, comments.link);
            insertComments(post, comments);
            core->saveBackground();
            return post.objectID();
        })
        .receiveOn(Basalt::Scheduler::main())
        .flatMap([core](Graph::ObjectID postId) {
            auto view = core->mainContext;
            return ApiSingle<RedditPost>([view, postId](ApiSingle<RedditPost>::Emitter emitter) {
                view->perform(
                    [view, postId, emitter] { emitter.succeed(RedditPost(view, postId)); });
            });
        });
}

ApiSingle<bool> RedditService::vote(Graph::ObjectID postId, Threadwork::VoteAction pressed) {
    CorePtr core = core_;
    return resolveInBackground<RedditPost>(core, postId).flatMap([core, pressed](RedditPost post) {
        const auto status = post.voteStatus();
        const auto count = post.numberOfUpvotes();
        const auto action = effectiveAction(pressed, status);
        post.setNumberOfUpvotes(count + scoreDelta(action, status, core->appLog));
        post.setVoteStatusRawValue(voteStatusRawValue(action));
        // Back to the values before the press, and saved: the view never saw the change.
        auto undo = [core, post, status, count]() mutable {
            post.setVoteStatus(status);
            post.setNumberOfUpvotes(count);
            core->saveBackground();
        };
        // Touched on the background queue only, like the post.
        auto answered = std::make_shared<bool>(false);
        auto request =
            core->redditApi->vote(post.id(), action)
                .receiveOn(core->backgroundScheduler)
                .handleEvents(
                    nullptr,
                    [core, undo, answered](const Threadwork::VoteResponse& response) mutable {
                        *answered = true;
                        if (response.success)
                            core->saveBackground();
                        else
                            undo();
                    },
                    [undo, answered](const RedditError&) mutable {
                        *answered = true;
                        undo();
                    });
        return withUndoOnCancel(std::move(request), core,
                                [undo, answered]() mutable {
                                    if (!*answered) undo();
                                })
            .map([](const Threadwork::VoteResponse& response) { return response.success; });
    });
}

}  // namespace Tavrin
