/*
 * Tests the store layer on top of the object graph: typed record wrappers over entities, fetch
 * requests built by Queries, and a ManagedContextScheduler over a background context. It also
 * tests RedditStore, which opens or migrates the file and reports unrecoverable errors through a
 * stop callback. The Store fixture opens a RedditStore in a temporary directory and collects its
 * stop messages. Its helpers add feeds, and posts that are shared by fullname across feeds through
 * feed items on pages. StoreFile tests write older files by hand, as a schema with an earlier
 * version or as raw SQL rows, and check the migration to version 3. They also check damaged files
 * and a process killed mid-save. Other tests cover to-many relationships seen from both sides and
 * across contexts, merged change notifications, and the process death a misspelt property name
 * causes.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <csignal>
#include <fstream>

#include <SQLiteCpp/Database.h>
#include <atomic>
#include "Basalt/log/LogCapture.h"
#include "Tavrin/store/ManagedContextScheduler.h"
#include "Tavrin/store/RedditQueries.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/store/RedditSchema.h"
#include "Tavrin/store/RedditStore.h"
#include "TavrinConfig.h"
#include "support/EventLoop.h"

using namespace Tavrin;
using Graph::Context;
using Threadwork::ThingId;

namespace {

class Store : public ::testing::Test {
protected:
    // Every fixture test uses the same file name inside its own temporary directory.
    std::string path() const { return dir.filePath("RedditStore.sqlite").toStdString(); }
    // Asked of the container on every call. Records made through it share the store's view
    // context.
    std::shared_ptr<Context> view() { return store.persistentContainer()->viewContext(); }

    // createdAt is a fixed 1; the tests only need the record to exist with its id.
    RedditFeed feed(const std::string& id) {
        auto f = insertRecord<RedditFeed>(view());
        f.setId(id);
        f.setCreatedAt(1);
        return f;
    }
    // The post (one record per fullname) listed at `index` of a first page of the feed.
    RedditPost post(const RedditFeed& feed, const std::string& fullname, int index) {
        auto page = insertRecord<RedditPage>(view());
        page.setFeed(feed.objectID());
        page.setIndex(0);
        const auto found = view()->fetch(Queries::postById(fullname));
        auto p = found.empty() ? insertRecord<RedditPost>(view()) : RedditPost(view(), found[0]);
        // fromRawValue yields an optional that is dereferenced here, so callers must pass a
        // fullname that parses.
        p.setId(*ThingId::fromRawValue(fullname));
        auto item = insertRecord<RedditFeedItem>(view());
        item.setIndex(index);
        item.setPage(page.objectID());
        item.setPost(p.objectID());
        return p;
    }

    QTemporaryDir dir;
    std::vector<std::string> stops;
    // Declared after dir and stops, so both exist when the constructor builds the path and can
    // already report a stop.
    RedditStore store{path(), [this](const std::string& message) { stops.push_back(message); }};
};

// Text that fails to parse reads back as a value, never an error. An id with no underscore gives
// the invalid id, "bad" as author gives "_", and an unrecognised hint keeps its raw text but is
// flagged as unknown.
TEST_F(Store, TypedAccessorsNeverFailOnText) {
    auto p = insertRecord<RedditPost>(view());
    view()->setValue(p.objectID(), "idRawValue", std::string("nounderscore"));
    EXPECT_EQ(p.id().rawValue(), ThingId::invalid().rawValue());
    EXPECT_FALSE(p.authorId());
    view()->setValue(p.objectID(), "authorIdRawValue", std::string("bad"));
    EXPECT_EQ(p.authorId()->rawValue(), "_");
    p.setPostHint(Threadwork::PostHint::fromRawValue("gallery"));
    EXPECT_EQ(p.postHint()->rawValue(), "gallery");
    EXPECT_TRUE(p.postHint()->isUnknown());

    auto page = insertRecord<RedditPage>(view());
    // A page that was never given an after value reads it as empty. Setting nullopt clears the raw
    // value again.
    EXPECT_FALSE(page.after());
    page.setAfter(ThingId::fromRawValue("t3_next"));
    EXPECT_EQ(page.afterRawValue(), "t3_next");
    page.setAfter(std::nullopt);
    EXPECT_FALSE(page.afterRawValue());

    auto row = insertRecord<RedditCommentElement>(view());
    // Setting a more count is enough to make the row a placeholder.
    row.setMoreCount(3);
    EXPECT_TRUE(row.isMorePlaceholder());
}

// Both calls to post() resolve "t3_same" to one record. Each feed lists that record through its
// own page and feed item.
TEST_F(Store, TwoFeedsShowOneRecordOfALink) {
    auto a = feed("feed-a");
    auto b = feed("feed-b");
    auto inA = post(a, "t3_same", 0);
    auto inB = post(b, "t3_same", 0);
    store.save();
    EXPECT_EQ(inA.objectID(), inB.objectID());
    auto postsOf = [&](const std::string& feedId) {
        std::vector<Graph::ObjectID> posts;
        for (auto item : view()->fetch(Queries::itemsOfFeed(feedId)))
            posts.push_back(*RedditFeedItem(view(), item).post());
        return posts;
    };
    EXPECT_EQ(postsOf("feed-a"), std::vector<Graph::ObjectID>{inA.objectID()});
    EXPECT_EQ(postsOf("feed-b"), std::vector<Graph::ObjectID>{inA.objectID()});
    // linkInFeed counts the fullname's items in that feed: one for the linked post, none for an
    // unknown fullname.
    EXPECT_EQ(view()->count(Queries::linkInFeed("t3_same", "feed-a")), 1u);
    EXPECT_EQ(view()->count(Queries::linkInFeed("t3_other", "feed-a")), 0u);
}

// The upsert looks a record up before inserting; should a second record of a fullname reach a
// save all the same, the store refuses it rather than keep both.
TEST_F(Store, ASecondRecordOfAFullnameIsNotSaved) {
    // Uniqueness is per entity: the same raw value can be saved once as a Post and once as a
    // Comment.
    for (const char* entity : {"Post", "Comment"}) {
        const auto first = view()->insert(entity);
        view()->setValue(first, "idRawValue", std::string("t1_twice"));
        ASSERT_TRUE(store.persistentContainer()->viewContext()->save().ok()) << entity;
        const auto second = view()->insert(entity);
        view()->setValue(second, "idRawValue", std::string("t1_twice"));
        // The refused save must not leave the first record's save undone; removing the second
        // record lets the next save succeed.
        EXPECT_FALSE(view()->save().ok()) << entity;
        view()->remove(second);
        EXPECT_TRUE(view()->save().ok()) << entity;
    }
}

// The sidebar query orders names ignoring case, giving AskReddit, linux, pics.
TEST_F(Store, SidebarOrderIgnoresCase) {
    for (const char* name : {"pics", "AskReddit", "linux"})
        insertRecord<RedditSubreddit>(view()).setName(name);
    std::vector<std::string> names;
    for (auto id : view()->fetch(Queries::sidebarSubreddits()))
        names.push_back(RedditSubreddit(view(), id).name());
    EXPECT_EQ(names, (std::vector<std::string>{"AskReddit", "linux", "pics"}));
}

// Five comment rows with indexes 0 to 4 on one post.
TEST_F(Store, CommentRowsAfterAPlaceholder) {
    auto p = post(feed("f"), "t3_post", 0);
    for (int i = 0; i < 5; ++i) {
        auto row = insertRecord<RedditCommentElement>(view());
        row.setPost(p.objectID());
        row.setIndex(i);
    }
    store.save();
    // Rows after the placeholder at index 2 are those at indexes 3 and 4, so the count is 2.
    EXPECT_EQ(view()->count(Queries::rowsAfterPlaceholder("t3_post", 2)), 2u);
    EXPECT_EQ(view()->fetch(Queries::commentRowsOfPost(p.objectID())).size(), 5u);
    // No account was inserted, so the account query finds none.
    EXPECT_EQ(view()->count(Queries::account()), 0u);
}

// The save must report no stop. The file exists as soon as the store is constructed.
TEST_F(Store, SavingWithoutChangesDoesNothingAndTheFileIsWhereItBelongs) {
    store.save();
    EXPECT_TRUE(stops.empty());
    EXPECT_TRUE(std::ifstream(path()).good());
    // "RedditStore.sqlite" is 18 characters, so the last 18 characters of the default path must be
    // the file name.
    EXPECT_EQ(RedditStore::defaultPath().substr(RedditStore::defaultPath().size() - 18),
              "RedditStore.sqlite");
}

// The schema as stores of version 2 had it: a post record per feed, on its page.
Graph::Schema versionTwoSchema() {
    Graph::Schema schema = redditSchema();
    schema.version = 2;
    std::erase_if(schema.entities, [](const auto& e) { return e.name == "FeedItem"; });
    for (auto& entity : schema.entities) {
        if (entity.name == "Page") entity.relationships[0] = {"posts", "Post", "page", true};
        if (entity.name == "Post") entity.relationships[1] = {"page", "Page", "posts", false};
    }
    schema.compositeIndexes.resize(1);
    schema.migrations.resize(1);
    return schema;
}

// A version 1 file has neither migrations nor composite indexes. Opening it through RedditStore
// must keep its row, raise user_version to 3 and create the comment-row index.
TEST(StoreFile, AStoreOfTheFirstVersionKeepsItsRowsAndGainsTheCommentRowIndex) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("RedditStore.sqlite").toStdString();
    Graph::Schema first = versionTwoSchema();
    first.version = 1;
    first.migrations.clear();
    first.compositeIndexes.clear();
    {
        // Opened with the graph container directly, so the file is written at version 1 without
        // RedditStore's migration.
        auto container = Graph::Container::open(path, first);
        ASSERT_TRUE(container.ok());
        auto context = container.value()->viewContext();
        auto row = insertRecord<RedditCommentElement>(context);
        row.setIndex(7);
        ASSERT_TRUE(context->save().ok());
    }
    std::vector<std::string> stops;
    {
        // Scoped so the store is closed before the file is inspected with a separate read-only
        // connection.
        RedditStore store(path, [&](const std::string& message) { stops.push_back(message); });
        ASSERT_TRUE(store.persistentContainer());
        auto rows = store.persistentContainer()->viewContext()->fetch(
            {"CommentElement", {}, {}, std::nullopt, 0, {}});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(RedditCommentElement(store.persistentContainer()->viewContext(), rows[0]).index(),
                  7);
    }
    EXPECT_TRUE(stops.empty());
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 3);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = "
                            "'ZCommentElement_post_index'")
                  .getInt(),
              1);
}

// Stores of version 2 held a link once per feed that showed it (and again after each reload),
// and a thread loaded twice at once had its rows twice: what opens is one record of each.
TEST(StoreFile, AStoreOfTheSecondVersionKeepsOneRecordOfEachPostAndComment) {
    // Feed A has page 1 and feed B has page 2. t3_a is stored once per feed, t3_c twice in A as
    // opened and reloaded, and one post has no fullname. Comment t1_y and its rows appear twice on
    // post 2.
    QTemporaryDir dir;
    const std::string path = dir.filePath("RedditStore.sqlite").toStdString();
    {
        // Tables come from versionTwoSchema's creation statements. Entities map to Z-prefixed
        // tables, attributes to Z_ columns and to-one relationships to ZR_ columns, as the inserts
        // use.
        SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        for (const auto& statement : Graph::creationStatements(versionTwoSchema()))
            db.exec(statement);
        for (const char* statement : {
                 "INSERT INTO ZFeed (Z_PK, Z_id, Z_createdAt) VALUES (1, 'A', 0), (2, 'B', 0)",
                 "INSERT INTO ZPage (Z_PK, Z_index, Z_createdAt, ZR_feed) VALUES (1, 0, 0, 1), "
                 "(2, 0, 0, 2)",
                 // t3_a in both feeds, t3_b in B only; t3_c opened, then reloaded in A; a
                 // record of a damaged file without a fullname.
                 "INSERT INTO ZPost (Z_PK, Z_idRawValue, Z_title, Z_index, ZR_page) VALUES "
                 "(1, 't3_a', 'old a', 0, 1), (2, 't3_a', 'new a', 1, 2), (3, 't3_b', 'b', 0, 2), "
                 "(4, 't3_c', 'opened c', 1, 1), (5, 't3_c', 'reloaded c', 2, 1), "
                 "(6, NULL, 'nameless', 3, 1)",
                 // The thread of the older record, and the newer one's loaded twice at once.
                 "INSERT INTO ZComment (Z_PK, Z_idRawValue, Z_body, ZR_post) VALUES "
                 "(1, 't1_x', 'x', 1), (2, 't1_y', 'y', 2), (3, 't1_y', 'y again', 2), "
                 "(4, 't1_z', 'z', 4)",
                 "INSERT INTO ZCommentElement (Z_PK, Z_index, Z_depth, ZR_post, ZR_comment) "
                 "VALUES (1, 0, 0, 1, 1), (2, 0, 0, 2, 2), (3, 0, 0, 2, 3), (4, 1, 0, 2, NULL), "
                 "(5, 1, 0, 2, NULL), (6, 0, 0, 4, 4)",
                 "PRAGMA user_version = 2",
             })
            db.exec(statement);
    }
    // Opening through RedditStore runs the migration from version 2.
    std::vector<std::string> stops;
    RedditStore store(path, [&](const std::string& message) { stops.push_back(message); });
    ASSERT_TRUE(store.persistentContainer()) << (stops.empty() ? "" : stops[0]);
    auto view = store.persistentContainer()->viewContext();
    auto postsOf = [&](const std::string& feedId) {
        std::vector<std::string> posts;
        for (auto item : view->fetch(Queries::itemsOfFeed(feedId)))
            posts.push_back(RedditPost(view, *RedditFeedItem(view, item).post()).title());
        return posts;
    };
    // Feed A keeps its four entries in index order. t3_a now shows the record titled "new a", and
    // both t3_c entries point to the opened record.
    EXPECT_EQ(postsOf("A"),
              (std::vector<std::string>{"new a", "opened c", "opened c", "nameless"}));
    EXPECT_EQ(postsOf("B"), (std::vector<std::string>{"b", "new a"}));
    // Four posts remain (t3_a, t3_b, t3_c and the nameless one) and three comments (x, y, z), the
    // second y being merged away.
    EXPECT_EQ(view->count({"Post", {}, {}, std::nullopt, 0, {}}), 4u);
    EXPECT_EQ(view->count({"Comment", {}, {}, std::nullopt, 0, {}}), 3u);
    // The opened thread stays, not the reload's bare copy.
    const auto c = view->fetch(Queries::postById("t3_c")).at(0);
    // t3_c keeps the record that had comment z, with its single row.
    EXPECT_EQ(view->fetch(Queries::commentRowsOfPost(c)).size(), 1u);
    const auto kept = view->fetch(Queries::postById("t3_a")).at(0);
    // The kept t3_a has one row per index: the duplicated y rows collapse to index 0, and the two
    // comment-less rows at index 1 become one placeholder.
    std::vector<std::pair<std::int64_t, bool>> rows;
    for (auto id : view->fetch(Queries::commentRowsOfPost(kept))) {
        RedditCommentElement row(view, id);
        rows.emplace_back(row.index(), row.isMorePlaceholder());
    }
    EXPECT_EQ(rows, (std::vector<std::pair<std::int64_t, bool>>{{0, false}, {1, true}}));
    EXPECT_TRUE(stops.empty());
}

// A file of 4096 'x' bytes cannot be opened as a store. The store reports one stop starting
// "Unresolved error ", has no container, and leaves the file byte for byte as it was.
TEST(StoreFile, ADamagedFileStopsWithTheMessageAndIsKept) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("RedditStore.sqlite").toStdString();
    {
        std::ofstream out(path, std::ios::binary);
        out << std::string(4096, 'x');
    }
    std::vector<std::string> stops;
    RedditStore store(path, [&](const std::string& message) { stops.push_back(message); });
    EXPECT_FALSE(store.persistentContainer());
    ASSERT_EQ(stops.size(), 1u);
    // rfind from position 0 succeeds only at the start, so this is a prefix check.
    EXPECT_EQ(stops[0].rfind("Unresolved error ", 0), 0u) << stops[0];
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, std::string(4096, 'x'));
}

// Two thousand subreddits with 200-character names spread the file over many pages, so overwriting
// a run of them damages stored rows.
TEST(StoreFile, AFileDamagedWhileOpenFailsReadsWithAnErrorLine) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("RedditStore.sqlite").toStdString();
    std::vector<std::string> stops;
    {
        RedditStore store(path, [&](const std::string& message) { stops.push_back(message); });
        auto view = store.persistentContainer()->viewContext();
        for (int i = 0; i < 2000; ++i)
            insertRecord<RedditSubreddit>(view).setName(std::string(200, char('a' + i % 26)));
        store.save();
    }
    // Reopened before the damage, so the open succeeds and the damage is met only by later reads.
    RedditStore reopened(path, [&](const std::string& message) { stops.push_back(message); });
    auto fresh = reopened.persistentContainer()->viewContext();
    {
        // Another program scribbles over the file's pages.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        unsigned char header[18] = {};
        file.read(reinterpret_cast<char*>(header), sizeof header);
        // The SQLite file header holds the page size as a big-endian 16-bit value at offsets 16
        // and 17.
        const std::streamoff pageSize = (header[16] << 8) | header[17];
        ASSERT_GE(pageSize, 512);
        // Writing starts at the fifth page, past the first pages at the start of the file, and
        // covers forty pages.
        file.seekp(pageSize * 4);
        const std::string garbage(std::size_t(pageSize) * 40, '\x5a');
        file.write(garbage.data(), std::streamsize(garbage.size()));
    }
    // Constructed after the damage and before the read, so only lines logged by that read are
    // captured.
    Basalt::LogCapture capture;
    // The damaged read returns fewer rows than were saved, instead of stopping the process.
    EXPECT_LT(fresh->fetch(Queries::sidebarSubreddits()).size(), 2000u);
    const auto lines = capture.messages(std::string(TavrinConfig::bundleId) + ".App");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(),
              "Failed to read the store: reading the store failed: database disk image is "
              "malformed");
    // Single records and saves fail the same way, as errors; nothing stops.
    (void)fresh->value({fresh->schema().entityIndex("Subreddit"), 1500}, "name");
    insertRecord<RedditSubreddit>(fresh).setName("after the damage");
    (void)fresh->save();
    EXPECT_TRUE(stops.empty());
}

// A process killed in the middle of a large save leaves the last committed state.
TEST(StoreFile, SurvivesAKillDuringASave) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("RedditStore.sqlite").toStdString();
    // The pipe tells the parent when the child is about to start the large save.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child exits with _exit so that no exit-time handlers copied from the parent run. Codes 2
    // and 3 mark an open or first save that failed.
    if (child == 0) {
        // The child only writes, so it closes the read end.
        close(ready[0]);
        auto container = Graph::Container::open(path, redditSchema());
        if (!container) _exit(2);
        auto context = container.value()->viewContext();
        for (int i = 0; i < 100; ++i) insertRecord<RedditComment>(context).setBody("committed");
        if (!context->save()) _exit(3);
        for (int i = 0; i < 200000; ++i)
            insertRecord<RedditComment>(context).setBody("never committed");
        (void)!write(ready[1], "x", 1);
        (void)context->save();
        _exit(0);
    }
    // With its own write end closed, the parent's read returns 0 if the child exits before
    // writing, and the assertion fails instead of blocking.
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // Thirty milliseconds so the kill most likely lands inside the 200000-row transaction.
    usleep(30000);  // into the large transaction
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);

    // Opened read-write, so SQLite can roll back anything left behind by the killed transaction
    // before the checks.
    SQLite::Database check(path, SQLite::OPEN_READWRITE);
    EXPECT_EQ(check.execAndGet("PRAGMA integrity_check").getString(), "ok");
    const int remaining = check.execAndGet("SELECT count(*) FROM ZComment").getInt();
    // Either the kill came before the commit (the usual case) or after it: never in between.
    EXPECT_TRUE(remaining == 100 || remaining == 200100) << remaining;
    // The graph container must still open the file after the kill.
    EXPECT_TRUE(Graph::Container::open(path, redditSchema()).ok());
}

}  // namespace

namespace {

// Adding a page from the feed side and setting the feed from the page side both show up in the
// feed's pages.
TEST_F(Store, ToManyRelationshipsBothWays) {
    auto f = feed("f");
    auto first = insertRecord<RedditPage>(view());
    auto second = insertRecord<RedditPage>(view());
    view()->addToMany(f.objectID(), "pages", first.objectID());
    second.setFeed(f.objectID());
    EXPECT_EQ(view()->toMany(f.objectID(), "pages").size(), 2u);

    // Many-to-many: a gallery item shared by two posts.
    auto a = post(f, "t3_a", 0);
    // The second call to post() adds another page to the same feed, which is harmless for this
    // test.
    auto b = post(f, "t3_b", 1);
    auto image = insertRecord<RedditGalleryItem>(view());
    view()->addToMany(a.objectID(), "galleryItems", image.objectID());
    view()->addToMany(image.objectID(), "posts", b.objectID());
    store.save();

    // A second store on the same path, opened while the first is still open, must read the saved
    // links from the file.
    RedditStore reopened(store.persistentContainer()->path(), [](const std::string&) {});
    auto fresh = reopened.persistentContainer()->newBackgroundContext().value();
    fresh->performAndWait([&] {
        // Links added from a's side and from the image's side are both visible from either end.
        EXPECT_EQ(fresh->toMany(image.objectID(), "posts"),
                  (std::vector<Graph::ObjectID>{a.objectID(), b.objectID()}));
        EXPECT_EQ(fresh->toMany(b.objectID(), "galleryItems"),
                  std::vector<Graph::ObjectID>{image.objectID()});
        // Removing from b's side also takes b out of the image's posts within the same context,
        // before any save.
        fresh->removeFromMany(b.objectID(), "galleryItems", image.objectID());
        EXPECT_EQ(fresh->toMany(image.objectID(), "posts"),
                  std::vector<Graph::ObjectID>{a.objectID()});
        EXPECT_TRUE(fresh->save().ok());
    });
    // The first store's view must show the removal saved through the other store's context.
    EXPECT_EQ(view()->toMany(image.objectID(), "posts"),
              std::vector<Graph::ObjectID>{a.objectID()});
}

TEST_F(Store, MembershipChangesAndDeletesReachTheOtherContext) {
    auto f = feed("f");
    auto a = post(f, "t3_a", 0);
    auto b = post(f, "t3_b", 1);
    auto image = insertRecord<RedditGalleryItem>(view());
    view()->addToMany(a.objectID(), "galleryItems", image.objectID());
    store.save();
    std::vector<std::vector<Graph::ObjectID>> seen;
    // The subscription delivers the current members at once, so the first merge makes the second
    // entry.
    auto handle = view()->observeMembers(image.objectID(), "posts").subscribe([&](auto members) {
        seen.push_back(members);
    });
    std::optional<Graph::ChangeSet> merged;
    auto changes = view()->objectsDidChange().subscribe([&](const auto& c) { merged = c; });

    auto background = store.persistentContainer()->newBackgroundContext().value();
    background->performAndWait([&] {
        background->addToMany(image.objectID(), "posts", b.objectID());
        ASSERT_TRUE(background->save().ok());
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.back(), (std::vector<Graph::ObjectID>{a.objectID(), b.objectID()}));
    // The merged change set names the changed relationship on both ends: the image's posts and b's
    // galleryItems.
    EXPECT_EQ(merged->changedProperties[image.objectID()], std::set<std::string>{"posts"});
    EXPECT_EQ(merged->changedProperties[b.objectID()], std::set<std::string>{"galleryItems"});

    // A deleted image leaves no membership behind.
    background->performAndWait([&] {
        // Deleting the image must clear it from every post's galleryItems, not only from the side
        // it was added on.
        background->remove(image.objectID());
        ASSERT_TRUE(background->save().ok());
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return seen.size() == 3; }));
    EXPECT_TRUE(seen.back().empty());
    EXPECT_TRUE(view()->toMany(a.objectID(), "galleryItems").empty());
    EXPECT_TRUE(view()->toMany(b.objectID(), "galleryItems").empty());
}

// Every typed accessor names a property its entity has: a misspelt one would stop the process.
TEST_F(Store, EveryAccessorNamesAPropertyOfItsEntity) {
    const auto id = *ThingId::fromRawValue("t3_x");
    auto account = insertRecord<RedditAccount>(view());
    (void)account.subscribedSubreddits();

    auto f = insertRecord<RedditFeed>(view());
    f.setId(f.id());
    f.setCreatedAt(f.createdAt().value_or(0));
    f.setFrontpageSortOrderRawValue(f.frontpageSortOrderRawValue());
    f.setFrontpageCategoryRawValue(f.frontpageCategoryRawValue());
    f.setSubreddit(f.subreddit());
    f.setSubredditSortOrderRawValue(f.subredditSortOrderRawValue());
    (void)f.pages();

    auto page = insertRecord<RedditPage>(view());
    page.setAfter(page.after());
    page.setBefore(page.before());
    (void)page.afterRawValue();
    (void)page.beforeRawValue();
    page.setCreatedAt(page.createdAt().value_or(0));
    page.setIndex(page.index());
    page.setFeed(page.feed());
    (void)page.items();

    auto feedItem = insertRecord<RedditFeedItem>(view());
    feedItem.setIndex(feedItem.index());
    feedItem.setPage(feedItem.page());
    feedItem.setPost(feedItem.post());

    auto p = insertRecord<RedditPost>(view());
    p.setId(id);
    (void)p.idRawValue();
    p.setAuthorId(p.authorId());
    p.setAuthorName(p.authorName());
    p.setNumberOfComments(p.numberOfComments());
    p.setNumberOfUpvotes(p.numberOfUpvotes());
    p.setVoteStatusRawValue(p.voteStatusRawValue());
    p.setVoteStatus(p.voteStatus());
    p.setPostHint(p.postHint());
    p.setPreviewImageUrl(p.previewImageUrl());
    p.setMediaRawValue(p.mediaRawValue());
    p.setSelftext(p.selftext());
    p.setSubredditId(p.subredditId());
    p.setSubredditName(p.subredditName());
    p.setTimestamp(p.timestamp().value_or(0));
    p.setTitle(p.title());
    p.setUrl(p.url());
    p.setPermalink(p.permalink());
    p.setRawData(p.rawData());
    p.setCreatedAt(p.createdAt().value_or(0));
    p.setIndex(p.index());
    (void)p.feedItems();
    (void)p.galleryItems();
    (void)p.comments();
    (void)p.commentElements();

    auto item = insertRecord<RedditGalleryItem>(view());
    item.setIndex(item.index());
    item.setUrl(item.url());
    item.setWidth(item.width());
    item.setHeight(item.height());
    (void)item.posts();

    auto comment = insertRecord<RedditComment>(view());
    comment.setId(comment.id());
    comment.setParentId(comment.parentId());
    comment.setAuthorId(comment.authorId());
    comment.setAuthorName(comment.authorName());
    comment.setBody(comment.body());
    comment.setTimestamp(comment.timestamp().value_or(0));
    comment.setNumberOfUpvotes(comment.numberOfUpvotes());
    comment.setRawData(comment.rawData());
    comment.setPost(comment.post());
    (void)comment.commentElements();

    auto row = insertRecord<RedditCommentElement>(view());
    row.setIndex(row.index());
    row.setDepth(row.depth());
    row.setMoreChildren(row.moreChildren());
    row.setMoreCount(row.moreCount());
    row.setPost(row.post());
    row.setComment(row.comment());

    auto subreddit = insertRecord<RedditSubreddit>(view());
    subreddit.setId(subreddit.id());
    (void)subreddit.idRawValue();
    subreddit.setName(subreddit.name());
    subreddit.setFullDescription(subreddit.fullDescription());
    subreddit.setPublicDescription(subreddit.publicDescription());
    subreddit.setRawData(subreddit.rawData());
    subreddit.setIndex(subreddit.index());
    subreddit.setAccount(subreddit.account());
    store.save();
    EXPECT_TRUE(stops.empty());
}

// Each to-many relationship, added to and removed from through its typed accessors; the other
// side follows, and the store keeps it.
TEST_F(Store, TypedToManyAccessorsKeepBothSides) {
    auto ids = [](const auto& records) {
        std::vector<Graph::ObjectID> out;
        for (const auto& r : records) out.push_back(r.objectID());
        return out;
    };
    using IDs = std::vector<Graph::ObjectID>;
    auto account = insertRecord<RedditAccount>(view());
    auto subreddit = insertRecord<RedditSubreddit>(view());
    account.addSubscribedSubreddit(subreddit);
    EXPECT_EQ(subreddit.account(), account.objectID());

    auto f = feed("f");
    auto page = insertRecord<RedditPage>(view());
    f.addPage(page);
    EXPECT_EQ(page.feed(), f.objectID());
    auto p = insertRecord<RedditPost>(view());
    auto feedItem = insertRecord<RedditFeedItem>(view());
    feedItem.setPost(p.objectID());
    page.addItem(feedItem);
    EXPECT_EQ(feedItem.page(), page.objectID());

    auto image = insertRecord<RedditGalleryItem>(view());
    p.addGalleryItem(image);
    auto comment = insertRecord<RedditComment>(view());
    p.addComment(comment);
    EXPECT_EQ(comment.post(), p.objectID());
    auto row = insertRecord<RedditCommentElement>(view());
    p.addCommentElement(row);
    comment.addCommentElement(row);
    EXPECT_EQ(row.post(), p.objectID());
    EXPECT_EQ(row.comment(), comment.objectID());
    store.save();

    auto background = store.persistentContainer()->newBackgroundContext().value();
    // The background context reads what the view saved, then removes every link through the typed
    // removers and saves.
    background->performAndWait([&] {
        RedditAccount a(background, account.objectID());
        RedditFeed fb(background, f.objectID());
        RedditPage pageB(background, page.objectID());
        RedditPost pb(background, p.objectID());
        RedditGalleryItem imageB(background, image.objectID());
        RedditComment commentB(background, comment.objectID());
        EXPECT_EQ(ids(a.subscribedSubreddits()), IDs{subreddit.objectID()});
        EXPECT_EQ(ids(fb.pages()), IDs{page.objectID()});
        EXPECT_EQ(ids(pageB.items()), IDs{feedItem.objectID()});
        EXPECT_EQ(ids(pb.feedItems()), IDs{feedItem.objectID()});
        EXPECT_EQ(ids(pb.galleryItems()), IDs{image.objectID()});
        EXPECT_EQ(ids(imageB.posts()), IDs{p.objectID()});
        EXPECT_EQ(ids(pb.comments()), IDs{comment.objectID()});
        EXPECT_EQ(ids(pb.commentElements()), IDs{row.objectID()});
        EXPECT_EQ(ids(commentB.commentElements()), IDs{row.objectID()});

        a.removeSubscribedSubreddit(RedditSubreddit(background, subreddit.objectID()));
        fb.removePage(pageB);
        pageB.removeItem(RedditFeedItem(background, feedItem.objectID()));
        imageB.removePost(pb);
        pb.removeComment(commentB);
        RedditCommentElement rowB(background, row.objectID());
        pb.removeCommentElement(rowB);
        commentB.removeCommentElement(rowB);
        ASSERT_TRUE(background->save().ok());
    });
    // The feed item losing its page marks that the background save has been merged into the view.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !feedItem.page().has_value(); }));
    EXPECT_TRUE(account.subscribedSubreddits().empty());
    EXPECT_TRUE(f.pages().empty());
    EXPECT_TRUE(page.items().empty());
    EXPECT_TRUE(p.galleryItems().empty());
    EXPECT_TRUE(p.comments().empty());
    EXPECT_TRUE(p.commentElements().empty());
    EXPECT_TRUE(comment.commentElements().empty());
    EXPECT_FALSE(row.post());
    EXPECT_FALSE(row.comment());
}

// up is stored as true, down as false and neutral as no value, and each reads back as the status
// it was set from.
TEST_F(Store, VoteStatusIsAnOptionalTruthValue) {
    using Status = RedditPost::VoteStatus;
    auto p = insertRecord<RedditPost>(view());
    const std::vector<std::pair<Status, std::optional<bool>>> cases = {
        {Status::up, true}, {Status::down, false}, {Status::neutral, std::nullopt}};
    for (const auto& [status, raw] : cases) {
        p.setVoteStatus(status);
        EXPECT_EQ(p.voteStatusRawValue(), raw);
        EXPECT_EQ(p.voteStatus(), status);
    }
}

TEST_F(Store, AMisspeltNameStopsWithTheName) {
    // gtest's threadsafe style runs the death in a freshly started copy of the test binary, which
    // gtest advises when a process may have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto p = insertRecord<RedditPost>(view());
    EXPECT_DEATH((void)view()->value(p.objectID(), "tilte"),
                 "Post has no attribute named \"tilte\"");
    EXPECT_DEATH((void)view()->toMany(p.objectID(), "elements"),
                 "Post has no relationship named \"elements\"");
}

// Work scheduled on the context runs on its queue. Delayed work runs at once, on the calling
// thread.
TEST_F(Store, TheContextSchedulerRunsOnTheQueueAndDelaysNothing) {
    auto background = store.persistentContainer()->newBackgroundContext().value();
    ManagedContextScheduler scheduler(background);
    std::atomic<bool> onQueue{false};
    std::atomic<bool> done{false};
    // The closure runs on the context's queue, so both flags are atomics read from the test
    // thread.
    scheduler.schedule([&] {
        onQueue = scheduler.isCurrent();
        done = true;
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return done.load(); }));
    EXPECT_TRUE(onQueue);
    bool ranHere = false;
    // Despite the ten-second delay, ranHere must be true as soon as scheduleAfter returns, which
    // means the closure ran synchronously, off the queue.
    scheduler.scheduleAfter(std::chrono::seconds(10), [&] { ranHere = !scheduler.isCurrent(); });
    EXPECT_TRUE(ranHere);
}

}  // namespace
