/*
 * Creates, finds and removes the Reddit account record in the view context, saving the store after
 * each edit. It also offers streams that yield an account whenever a store change set inserts or
 * deletes one. deleteAccountData removes the account with its subscribed subreddits and the home
 * feed's items, pages and feed. It also clears every post's vote, all before one save.
 */
#include "Tavrin/sync/AccountService.h"

#include "Basalt/log/Logger.h"
#include "TavrinConfig.h"

#include "Tavrin/store/RedditQueries.h"
#include "Tavrin/store/StoreChanges.h"
#include "Tavrin/sync/SortOrder.h"

namespace Tavrin {
namespace {

using Members = std::set<Graph::ObjectID> Graph::ChangeSet::*;

// members points at one set of a ChangeSet, inserted or deleted, so one function serves both
// streams. compactMap drops the change sets that hold no account.
Basalt::Stream<RedditAccount> firstAccountAmong(std::shared_ptr<RedditStoreType> store,
                                                Members members) {
    return storeObjectsDidChange(store).compactMap(
        [store, members](const Graph::ChangeSet& changes) -> std::optional<RedditAccount> {
            auto container = store->persistentContainer();
            const int account = container->schema().entityIndex(RedditAccount::entityName);
            // Object identifiers order by entity first: the accounts sit together.
            for (const auto& object : changes.*members) {
                // Only the first account in ObjectID order is yielded; any other in the same
                // change set is ignored.
                if (object.entity == account)
                    return RedditAccount(container->viewContext(), object);
            }
            return std::nullopt;
        });
}

}  // namespace

std::shared_ptr<Graph::Context> AccountService::viewContext() const {
    return store_->persistentContainer()->viewContext();
}

RedditAccount AccountService::insertAccount() {
    auto account = insertRecord<RedditAccount>(viewContext());
    store_->save();
    return account;
}

std::optional<RedditAccount> AccountService::fetchAccount() {
    auto context = viewContext();
    // A read the store cannot answer is no account.
    const auto found = context->tryFetch(Queries::account());
    if (!found.ok()) {
        Basalt::Logger(TavrinConfig::bundleId, "App")
            .error("Failed to fetch account: %{public}@", found.error().description);
        return std::nullopt;
    }
    if (found.value().empty()) return std::nullopt;
    return RedditAccount(context, found.value().front());
}

bool AccountService::deleteAccount() {
    auto account = fetchAccount();
    if (!account) return false;
    // The account is removed through its own context before the store is saved.
    account->context()->remove(account->objectID());
    store_->save();
    return true;
}

void AccountService::deleteAccountData() {
    using namespace Graph;
    auto context = viewContext();
    auto removeAll = [&](const FetchRequest& request) {
        for (const auto& id : context->fetch(request)) context->remove(id);
    };
    for (const auto& id : context->fetch(Queries::account())) {
        for (const auto& subreddit : RedditAccount(context, id).subscribedSubreddits())
            context->remove(subreddit.objectID());
        context->remove(id);
    }
    // The home feed is the account's own selection of posts.
    const std::string home = rawValue(FrontpageCategory::home);
    // The removal goes from the items up. Each request's key path runs through the rows removed by
    // the requests after it, so those rows are still in place when it is fetched.
    removeAll({"FeedItem", equals("page.feed.frontpageCategoryRawValue", home), {}, {}, 0, {}});
    removeAll({"Page", equals("feed.frontpageCategoryRawValue", home), {}, {}, 0, {}});
    removeAll({"Feed", equals("frontpageCategoryRawValue", home), {}, {}, 0, {}});
    // Only posts whose vote status equals true or false are set to no vote. Posts that already
    // have none are not fetched.
    for (bool direction : {true, false}) {
        for (const auto& id :
             context->fetch({"Post", equals("voteStatusRawValue", direction), {}, {}, 0, {}}))
            RedditPost(context, id).setVoteStatusRawValue(std::nullopt);
    }
    // One save covers every removal and vote change above.
    store_->save();
}

Basalt::Stream<RedditAccount> AccountService::accountInserted() const {
    return firstAccountAmong(store_, &Graph::ChangeSet::inserted);
}

Basalt::Stream<RedditAccount> AccountService::accountDeleted() const {
    return firstAccountAmong(store_, &Graph::ChangeSet::deleted);
}

}  // namespace Tavrin
