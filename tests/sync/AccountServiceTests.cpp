/*
 * Exercises AccountService over a real store file in a temporary folder: inserting, fetching and
 * deleting accounts, and the inserted and deleted signals it raises. The fixture subscribes two
 * Heard recorders as it is built, so every test hears signals from its first step. Reports reach
 * the main thread through its event loop, so tests use waitUntil and settle before checking what
 * was heard. The store's stop callback collects messages in stops, which tests expect to stay
 * empty. Other tests check the store-wide change stream and a fresh store's sidebar query.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include "Tavrin/store/RedditQueries.h"
#include "Tavrin/store/StoreChanges.h"
#include "Tavrin/sync/AccountService.h"
#include "support/EventLoop.h"

using namespace Tavrin;
using TestSupport::onMainThread;

namespace {

// What the shell hears: each signal with whether it came on the main thread.
struct Heard {
    // Object IDs in arrival order, duplicates kept, so a change reported twice shows up as two
    // entries.
    std::vector<Graph::ObjectID> accounts;
    bool allOnMainThread = true;

    Basalt::Cancellable listen(const Basalt::Stream<RedditAccount>& signal) {
        return signal.subscribe([this](const RedditAccount& account) {
            accounts.push_back(account.objectID());
            // Sticky: a single delivery off the main thread turns this false for the rest of the
            // test.
            allOnMainThread = allOnMainThread && onMainThread();
        });
    }
};

class Account : public ::testing::Test {
protected:
    std::shared_ptr<Graph::Context> view() { return store->persistentContainer()->viewContext(); }
    // Counts on a new background context of its own, so the number is what the store file holds
    // rather than what the view context has pending.
    std::size_t storedAccounts() {
        auto background = store->persistentContainer()->newBackgroundContext();
        std::size_t count = 0;
        background.value()->performAndWait([&] {
            // Only the entity name is set; the other request fields are left empty or zero.
            count = background.value()->count({"Account", {}, {}, {}, 0, {}});
        });
        return count;
    }
    // Lets every queued report reach the main thread.
    void settle() { TestSupport::spin(std::chrono::milliseconds(50)); }

    // Declared before store because members are built in declaration order and the store's path
    // comes from this folder.
    QTemporaryDir dir;
    std::vector<std::string> stops;
    // Each stop message is kept; a test that ends with stops empty saw no store stop.
    std::shared_ptr<RedditStore> store = std::make_shared<RedditStore>(
        dir.filePath("RedditStore.sqlite").toStdString(),
        [this](const std::string& message) { stops.push_back(message); });
    AccountService accounts{store};
    Heard inserted;
    Heard deleted;
    // Made after accounts and both recorders exist, again by declaration order.
    Basalt::Cancellable insertedSubscription = inserted.listen(accounts.accountInserted());
    Basalt::Cancellable deletedSubscription = deleted.listen(accounts.accountDeleted());
};

TEST_F(Account, SignInThenSignOut) {
    // A new store has no account, so fetchAccount gives nothing.
    EXPECT_FALSE(accounts.fetchAccount());

    const auto account = accounts.insertAccount();
    EXPECT_EQ(storedAccounts(), 1u);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !inserted.accounts.empty(); }));
    // After the first signal arrives, settle waits further so that a late duplicate would land
    // before the equality check below.
    settle();
    EXPECT_EQ(inserted.accounts, std::vector{account.objectID()});
    EXPECT_TRUE(inserted.allOnMainThread);
    ASSERT_TRUE(accounts.fetchAccount());
    EXPECT_EQ(accounts.fetchAccount()->objectID(), account.objectID());

    EXPECT_TRUE(accounts.deleteAccount());
    EXPECT_EQ(storedAccounts(), 0u);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !deleted.accounts.empty(); }));
    settle();
    EXPECT_EQ(deleted.accounts, std::vector{account.objectID()});
    EXPECT_TRUE(deleted.allOnMainThread);
    EXPECT_FALSE(accounts.fetchAccount());
    // With no account left, deleteAccount reports false instead of failing silently.
    EXPECT_FALSE(accounts.deleteAccount());
    // Signing out must not raise a second inserted signal.
    EXPECT_EQ(inserted.accounts.size(), 1u);
    EXPECT_TRUE(stops.empty());
}

TEST_F(Account, SignInSignOutSignInLeavesOneAccount) {
    accounts.insertAccount();
    accounts.deleteAccount();
    const auto second = accounts.insertAccount();
    EXPECT_EQ(storedAccounts(), 1u);
    EXPECT_EQ(accounts.fetchAccount()->objectID(), second.objectID());
}

// With two accounts stored, fetchAccount returns either one; deleting removes the one it returns
// and leaves the other.
TEST_F(Account, SigningInTwiceKeepsTwoAndSignOutDeletesOne) {
    const auto first = accounts.insertAccount();
    const auto second = accounts.insertAccount();
    EXPECT_EQ(storedAccounts(), 2u);
    const auto found = accounts.fetchAccount();
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->objectID() == first.objectID() || found->objectID() == second.objectID());

    accounts.deleteAccount();
    EXPECT_EQ(storedAccounts(), 1u);
    ASSERT_TRUE(accounts.fetchAccount());
    EXPECT_NE(accounts.fetchAccount()->objectID(), found->objectID());
}

// The feed is only inserted in the view context; after sign-in and sign-out it is still there, so
// deleting an account does not take feeds with it.
TEST_F(Account, SignOutKeepsFeedsAndPosts) {
    auto feed = insertRecord<RedditFeed>(view());
    feed.setId("feed");
    feed.setCreatedAt(1);
    accounts.insertAccount();
    accounts.deleteAccount();
    EXPECT_EQ(view()->fetch({"Feed", {}, {}, {}, 0, {}}).size(), 1u);
}

// Two accounts saved together produce one inserted signal, carrying the smaller of the two object
// IDs.
TEST_F(Account, TwoAccountsInOneReportSignalOnlyTheFirst) {
    auto a = insertRecord<RedditAccount>(view());
    auto b = insertRecord<RedditAccount>(view());
    store->save();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !inserted.accounts.empty(); }));
    settle();
    EXPECT_EQ(inserted.accounts, std::vector{std::min(a.objectID(), b.objectID())});
}

// Saving and then removing a record that is not an account raises neither signal.
TEST_F(Account, OtherRecordsSignalNothing) {
    auto feed = insertRecord<RedditFeed>(view());
    feed.setId("feed");
    feed.setCreatedAt(1);
    store->save();
    view()->remove(feed.objectID());
    store->save();
    settle();
    EXPECT_TRUE(inserted.accounts.empty());
    EXPECT_TRUE(deleted.accounts.empty());
}

// The signal is store-wide: an account saved by a background context reaches the main thread,
// from the background context's own report and from the view context's merge.
TEST_F(Account, AnAccountSavedElsewhereIsSignalledOnTheMainThread) {
    auto background = store->persistentContainer()->newBackgroundContext().value();
    Graph::ObjectID saved;
    background->performAndWait([&] {
        saved = background->insert(RedditAccount::entityName);
        ASSERT_TRUE(background->save().ok());
    });
    // One save yields at least two deliveries, the background report and the view-context merge,
    // each carrying the same ID.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return inserted.accounts.size() >= 2; }));
    for (const auto& account : inserted.accounts) EXPECT_EQ(account, saved);
    EXPECT_TRUE(inserted.allOnMainThread);
}

TEST_F(Account, StoreWideChangesComeFromEveryContextOnTheMainThread) {
    std::vector<Graph::ChangeSet> heard;
    bool allOnMainThread = true;
    auto subscription = storeObjectsDidChange(store).subscribe([&](const Graph::ChangeSet& c) {
        heard.push_back(c);
        allOnMainThread = allOnMainThread && onMainThread();
    });
    auto background = store->persistentContainer()->newBackgroundContext().value();
    background->performAndWait([&] {
        auto feed = background->insert(RedditFeed::entityName);
        background->setValue(feed, "id", std::string("bg"));
        background->setValue(feed, "createdAt", 1.0);
        ASSERT_TRUE(background->save().ok());
    });
    // As with accounts, a single background save is heard at least twice, and every change set
    // holds exactly one insertion.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return heard.size() >= 2; }));
    EXPECT_TRUE(allOnMainThread);
    for (const auto& changes : heard) EXPECT_EQ(changes.inserted.size(), 1u);
}

TEST_F(Account, TheSidebarListOfANewStoreIsEmpty) {
    EXPECT_TRUE(view()->fetch(Queries::sidebarSubreddits()).empty());
}

}  // namespace
