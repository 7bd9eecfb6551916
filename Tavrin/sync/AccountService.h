#pragma once

#include <memory>
#include <optional>

#include "Basalt/stream/Stream.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/store/RedditStore.h"

namespace Tavrin {

// The account record that mirrors the signed-in state for the windows: inserted at sign-in,
// deleted at sign-out, looked up at start. All of it on the main thread, in the view context.
// The credential is the API client's business, not this record's.
class AccountService {
public:
    explicit AccountService(std::shared_ptr<RedditStoreType> store) : store_(std::move(store)) {}

    // A new record on every sign-in; an existing one is not looked for.
    RedditAccount insertAccount();
    // One account record, or none. A read the store cannot answer is logged by the store
    // ("Failed to read the store: ...") and counts as none.
    std::optional<RedditAccount> fetchAccount();
    // Deletes the record the lookup finds; feeds, posts and comments stay. False when there was
    // none.
    bool deleteAccount();
    // Sign-out: deletes every account record and what belonged to the account (its home feeds
    // with their pages, its subscribed subreddits, its vote marks), and saves. Public posts and
    // comments stay. The credential is the client's to forget.
    void deleteAccountData();

    // The first account record among the inserted (or deleted) objects of each change report of
    // any context, on the main thread.
    Basalt::Stream<RedditAccount> accountInserted() const;
    Basalt::Stream<RedditAccount> accountDeleted() const;

private:
    std::shared_ptr<Graph::Context> viewContext() const;

    std::shared_ptr<RedditStoreType> store_;
};

}  // namespace Tavrin
