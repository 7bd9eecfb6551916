/*
 * Tests the live query, a fetch whose result list stays current as contexts edit and save. It
 * reports each change to a delegate as deletes, inserts, moves and updates by row index, bracketed
 * by a will and a did call. The Live fixture opens a container in a temporary directory with a
 * two-entity schema of ranked items and named groups. It builds a query sorted by rank and records
 * every delegate call as a string, so tests can compare exact sequences. Other tests replay the
 * reported diff on the old rows to check that it gives the new order, and cover background saves,
 * unsaved local edits, predicates that read through a relationship, and a fetch from a damaged
 * store. The ObjectPositions lookup table, which maps object IDs to row positions, is tested on
 * its own.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <set>
#include <type_traits>

#include "Tavrin/store/graph/Container.h"
#include "Tavrin/store/graph/LiveQuery.h"
#include "Tavrin/store/graph/ObjectPositions.h"
#include "support/DamagedFile.h"
#include "support/EventLoop.h"

using namespace Tavrin::Graph;
using TestSupport::waitUntil;

namespace {

// Its subscription calls back into the object: a moved or copied query would call a dead one.
static_assert(!std::is_move_constructible_v<LiveQuery> && !std::is_move_assignable_v<LiveQuery> &&
              !std::is_copy_constructible_v<LiveQuery> && !std::is_copy_assignable_v<LiveQuery>);

// Shows that a duplicated ID keeps its first position, that absent IDs miss, and that a default or
// empty table answers -1.
TEST(ObjectPositions, FindsEveryListedObjectAndNothingElse) {
    // Thousands of keys of two entities fill the table to its limit and collide.
    std::vector<ObjectID> listed;
    // Key 1 gives {1, 3}, key 2 gives {0, 6}, key 3 gives {1, 9}. Entities alternate and keys step
    // by three, so no pair repeats within the first 5000 entries.
    for (std::int64_t key = 1; key <= 5000; ++key) listed.push_back({int(key % 2), key * 3});
    // listed[10] is {1, 33}. It lands again at index 5000, but find must still answer 10.
    listed.push_back(listed[10]);  // listed twice: the first place holds
    const ObjectPositions positions(listed);
    // The loop stops before index 5000, so the duplicate's second place is never expected back.
    for (std::size_t i = 0; i < 5000; ++i) ASSERT_EQ(positions.find(listed[i]), int(i));
    // Each probe misses in its own way: key 4 is no multiple of three, entity 2 is never used, key
    // 15001 is past the largest key 15000, and the default ID was never listed.
    for (const ObjectID absent : {ObjectID{0, 4}, ObjectID{2, 3}, ObjectID{1, 15001}, ObjectID{}})
        EXPECT_FALSE(positions.contains(absent)) << absent.entity << " " << absent.key;
    EXPECT_EQ(ObjectPositions().find({0, 1}), -1);
    EXPECT_EQ(ObjectPositions(std::vector<ObjectID>{}).find({0, 1}), -1);
}

// Item's to-one group and Group's to-many items name each other as inverses, so setting either
// side is visible from the other. This lets a predicate read group.name from an item.
Schema itemSchema() {
    Schema schema;
    schema.entities = {
        {"Item",
         {{"rank", AttributeType::int64}, {"name", AttributeType::text}},
         {{"group", "Group", "items", false}}},
        {"Group",
         {{"name", AttributeType::text}, {"note", AttributeType::text}},
         {{"items", "Item", "group", true}}},
    };
    return schema;
}

class Live : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a fresh store file in its own temporary directory. value() takes the open
        // as having succeeded.
        container =
            Container::open(dir.filePath("RedditStore.sqlite").toStdString(), itemSchema()).value();
        view = container->viewContext();
        // Same request throughout: every Item, no predicate, sorted by rank. Row indexes in the
        // reports are therefore positions in rank order.
        query = std::make_unique<LiveQuery>(
            view, FetchRequest{"Item", {}, {{"rank"}}, std::nullopt, 0, {}});
        // The callbacks are positional: will, delete at old index, insert at new index, move from
        // and to, update at index with property names, did. Update strings list the properties in
        // set order, for example "update 1 name".
        query->setDelegate(
            {[this] { events.push_back("will"); },
             [this](ObjectID, int old) { events.push_back("delete " + std::to_string(old)); },
             [this](ObjectID, int at) { events.push_back("insert " + std::to_string(at)); },
             [this](ObjectID, int from, int to) {
                 events.push_back("move " + std::to_string(from) + ">" + std::to_string(to));
             },
             [this](ObjectID, int at, const std::set<std::string>& properties) {
                 std::string named;
                 for (const auto& p : properties) named += " " + p;
                 events.push_back("update " + std::to_string(at) + named);
             },
             [this] { events.push_back("did"); }});
    }

    // Inserts and sets values only. Nothing is saved, so callers choose whether the change goes
    // through a save or stays local.
    ObjectID item(Context& context, int rank, const std::string& name) {
        ObjectID object = context.insert("Item");
        context.setValue(object, "rank", std::int64_t(rank));
        context.setValue(object, "name", name);
        return object;
    }

    QTemporaryDir dir;
    std::shared_ptr<Container> container;
    std::shared_ptr<Context> view;
    std::unique_ptr<LiveQuery> query;
    std::vector<std::string> events;
};

// Starts at a, b, c with ranks 10, 20, 30. a goes to 40, b is renamed, c is removed and d comes in
// at 5, so the expected order is d (5), b (20), a (40).
TEST_F(Live, ReportsInsertsDeletesMovesAndUpdatesAsADiff) {
    ObjectID a = item(*view, 10, "a");
    ObjectID b = item(*view, 20, "b");
    ObjectID c = item(*view, 30, "c");
    ASSERT_TRUE(view->save().ok());
    query->performFetch();
    EXPECT_EQ(query->objects(), (std::vector<ObjectID>{a, b, c}));

    // Copied because objects() is read again after the save, when the live list has already
    // changed.
    const std::vector<ObjectID> before = query->objects();
    // Replays the reported changes on the old rows as a table would: deletes and move sources
    // by old index, inserts and move targets by new index, the rest in their old order.
    std::vector<std::pair<int, ObjectID>> placed;
    std::set<int> gone;
    // Replaces the fixture's recording delegate. Updates are ignored because they never change a
    // row's position.
    query->setDelegate({[] {}, [&](ObjectID, int old) { gone.insert(old); },
                        [&](ObjectID o, int at) { placed.emplace_back(at, o); },
                        [&](ObjectID o, int from, int to) {
                            gone.insert(from);
                            placed.emplace_back(to, o);
                        },
                        [](ObjectID, int, const std::set<std::string>&) {}, [] {}});

    view->setValue(a, "rank", std::int64_t(40));   // a goes to the end
    view->setValue(b, "name", std::string("b2"));  // b changes
    view->remove(c);
    ObjectID d = item(*view, 5, "d");
    ASSERT_TRUE(view->save().ok());

    // A reference into the query's current list, read after the save has delivered the changes.
    const auto& after = query->objects();
    EXPECT_EQ(after, (std::vector<ObjectID>{d, b, a}));
    // Rows with a reported new index are placed first. Surviving old rows then fill the remaining
    // slots in their old order. With a at old 0 and c at old 2 gone, and d placed at 0 and a at 2,
    // b from old 1 takes slot 1, which gives d, b, a.
    std::vector<std::optional<ObjectID>> rows(after.size());
    for (auto [at, o] : placed) rows[std::size_t(at)] = o;
    std::size_t next = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (gone.count(int(i))) continue;
        while (rows[next]) ++next;
        rows[next] = before[i];
    }
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(rows[i], after[i]) << i;
}

// Changes at the head, the tail, the middle and across them: the reported diff, replayed on the
// old rows, gives the new order; a property not reported (a renumbering) reports no update.
TEST_F(Live, DiffsReplayToTheNewOrderWhereverTheChangesLie) {
    // The change gets the context, the ten items in rank order and an add(rank, name) helper that
    // inserts a new item.
    struct Case {
        const char* name;
        std::function<void(Context&, std::vector<ObjectID>&,
                           const std::function<void(int, const char*)>&)>
            change;
        // Only renames count, because rank is set as a property not reported below.
        int updates;  // rows whose name changed
    };
    const std::vector<Case> cases = {
        {"insert in the middle, the rest renumbered",
         [](Context& c, std::vector<ObjectID>& items, const auto& add) {
             // Items 5 to 9 become ranks 150 to 190 while items 0 to 4 keep 0 to 40. The new item
             // at 55 therefore goes to index 5 as a pure insert, and the renumbered rows keep
             // their relative order and report nothing.
             for (std::size_t i = 5; i < items.size(); ++i)
                 c.setValue(items[i], "rank", std::int64_t(i * 10 + 100));
             add(55, "new");
         },
         0},
        {"delete the first, rename the last",
         [](Context& c, std::vector<ObjectID>& items, const auto&) {
             c.remove(items.front());
             c.setValue(items.back(), "name", std::string("renamed"));
         },
         1},
        {"insert at both ends",
         [](Context& c, std::vector<ObjectID>&, const auto& add) {
             // -1 sorts before rank 0 and 1000 after rank 90, so the inserts land at index 0 and
             // at the new end.
             add(-1, "first");
             add(1000, "last");
         },
         0},
        {"the first goes last",
         [](Context& c, std::vector<ObjectID>& items, const auto&) {
             // Item 0 moves from index 0 to index 9. As only rank changed, no update is reported.
             c.setValue(items.front(), "rank", std::int64_t(1000));
         },
         0},
        {"two in the middle swap, one renamed",
         [](Context& c, std::vector<ObjectID>& items, const auto&) {
             // Ranks 30 and 60 become 65 and 35, giving the order 0, 10, 20, 35, 40, 50, 65, 70,
             // 80, 90. Item 4's rename is the one update.
             c.setValue(items[3], "rank", std::int64_t(65));
             c.setValue(items[6], "rank", std::int64_t(35));
             c.setValue(items[4], "name", std::string("renamed"));
         },
         1},
        {"everything removed",
         [](Context& c, std::vector<ObjectID>& items, const auto&) {
             for (auto object : items) c.remove(object);
         },
         0},
    };
    // Each case starts from ten saved items with ranks 0 to 90, named i0 to i9, and ends by
    // deleting all items so the next case starts empty.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<ObjectID> items;
        for (int i = 0; i < 10; ++i) items.push_back(item(*view, i * 10, "i" + std::to_string(i)));
        ASSERT_TRUE(view->save().ok());
        // A new query per case, built after the items are saved, so its first fetch sees exactly
        // the ten.
        LiveQuery live(view, FetchRequest{"Item", {}, {{"rank"}}, std::nullopt, 0, {}});
        // Changes to rank still move rows but produce no update report. Only a rename counts
        // toward updates.
        live.setPropertiesNotReported({"rank"});
        live.performFetch();
        const std::vector<ObjectID> before = live.objects();
        std::vector<std::pair<int, ObjectID>> placed;
        std::set<int> gone;
        int updates = 0;
        live.setDelegate({[] {}, [&](ObjectID, int old) { gone.insert(old); },
                          [&](ObjectID o, int at) { placed.emplace_back(at, o); },
                          [&](ObjectID o, int from, int to) {
                              gone.insert(from);
                              placed.emplace_back(to, o);
                          },
                          [&](ObjectID, int, const std::set<std::string>&) { ++updates; }, [] {}});
        test.change(*view, items, [&](int rank, const char* name) { item(*view, rank, name); });
        ASSERT_TRUE(view->save().ok());

        const auto& after = live.objects();
        // The live list must equal what a fresh fetch of the same request returns now.
        EXPECT_EQ(after, view->fetch({"Item", {}, {{"rank"}}, std::nullopt, 0, {}}));
        std::vector<std::optional<ObjectID>> rows(after.size());
        for (auto [at, o] : placed) rows[std::size_t(at)] = o;
        std::size_t next = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (gone.count(int(i))) continue;
            while (next < rows.size() && rows[next]) ++next;
            ASSERT_LT(next, rows.size());
            rows[next] = before[i];
        }
        for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(rows[i], after[i]) << i;
        EXPECT_EQ(updates, test.updates);
        // Fetched with no sort, since only membership matters for the cleanup.
        for (auto object : view->fetch({"Item", {}, {}, std::nullopt, 0, {}})) view->remove(object);
        ASSERT_TRUE(view->save().ok());
    }
}

// With ranks 1 and 2, b sits at index 1. Renaming it reports one update naming only "name", with
// no move.
TEST_F(Live, AChangeInPlaceIsAnUpdate) {
    item(*view, 1, "a");
    ObjectID b = item(*view, 2, "b");
    ASSERT_TRUE(view->save().ok());
    query->performFetch();
    view->setValue(b, "name", std::string("b2"));
    ASSERT_TRUE(view->save().ok());
    EXPECT_EQ(events, (std::vector<std::string>{"will", "update 1 name", "did"}));
}

// The view is never called after the fetch; the merge of the background save must reach the query
// through the event loop alone.
TEST_F(Live, ABackgroundSaveShowsUpWithNoCallOnTheMainSide) {
    query->performFetch();
    auto background = container->newBackgroundContext().value();
    // perform queues the block on the background context and returns without waiting, so the test
    // polls below.
    background->perform([&] {
        item(*background, 1, "from the background");
        (void)background->save();
    });
    // waitUntil turns the event loop until the merged insert shows in the query.
    ASSERT_TRUE(waitUntil([&] { return query->objects().size() == 1; }));
    EXPECT_EQ(events, (std::vector<std::string>{"will", "insert 0", "did"}));
}

// Edits left unsaved in the view still reach the query once the event loop turns. The new rank-5
// item comes first, so the renamed a is reported at its new index 1.
TEST_F(Live, UnsavedLocalEditsShowAfterTheTurn) {
    ObjectID a = item(*view, 10, "a");
    ASSERT_TRUE(view->save().ok());
    query->performFetch();
    item(*view, 5, "unsaved");
    view->setValue(a, "name", std::string("renamed"));
    // Both edits arrive in one will/did pair: an insert at 0, then a's update at 1.
    ASSERT_TRUE(waitUntil([&] { return query->objects().size() == 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"will", "insert 0", "update 1 name", "did"}));
    // Saving them reports nothing new.
    events.clear();
    ASSERT_TRUE(view->save().ok());
    // Gives a late notification time to arrive, so the empty check means nothing more was
    // reported, not that nothing had run yet.
    TestSupport::spin(std::chrono::milliseconds(20));
    EXPECT_TRUE(events.empty());
}

// The subscription delivers the current value at once ("first"), then the unsaved local write
// ("second"), then the merged background save ("third").
TEST_F(Live, ObservationSeesLocalWritesAndMerges) {
    ObjectID a = item(*view, 1, "first");
    ASSERT_TRUE(view->save().ok());
    std::vector<std::string> names;
    auto handle = view->observe(a, "name").subscribe(
        [&](const Value& v) { names.push_back(isAbsent(v) ? "-" : std::get<std::string>(v)); });
    view->setValue(a, "name", std::string("second"));
    auto background = container->newBackgroundContext().value();
    background->performAndWait([&] {
        background->setValue(a, "name", std::string("third"));
        ASSERT_TRUE(background->save().ok());
    });
    ASSERT_TRUE(waitUntil([&] { return names.size() == 3; }));
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "third"}));
}

// Whether a change can move results is told from the properties the predicate and the sort read
// along their key paths; a change of any other property is an update in place.
TEST_F(Live, ChangesAlongThePredicatesKeyPathsMoveResultsAndOthersUpdateInPlace) {
    // Both items belong to the group named "shown", so the predicate on group.name matches both at
    // the start.
    ObjectID shown = view->insert("Group");
    view->setValue(shown, "name", std::string("shown"));
    ObjectID a = item(*view, 1, "a");
    ObjectID b = item(*view, 2, "b");
    view->setToOne(a, "group", shown);
    view->setToOne(b, "group", shown);
    ASSERT_TRUE(view->save().ok());
    // The predicate reads through the group relationship. A change to the group's name can
    // therefore add or drop items, even though no item changed.
    LiveQuery ofGroup(
        view,
        FetchRequest{
            "Item", equals("group.name", std::string("shown")), {{"rank"}}, std::nullopt, 0, {}});
    std::vector<std::string> seen;
    ofGroup.setDelegate(
        {[&] { seen.push_back("will"); },
         [&](ObjectID, int old) { seen.push_back("delete " + std::to_string(old)); },
         [&](ObjectID, int at) { seen.push_back("insert " + std::to_string(at)); },
         [&](ObjectID, int from, int to) {
             seen.push_back("move " + std::to_string(from) + ">" + std::to_string(to));
         },
         [&](ObjectID, int at, const std::set<std::string>& properties) {
             std::string named;
             for (const auto& p : properties) named += " " + p;
             seen.push_back("update " + std::to_string(at) + named);
         },
         [&] { seen.push_back("did"); }});
    ofGroup.performFetch();
    ASSERT_EQ(ofGroup.objects(), (std::vector<ObjectID>{a, b}));

    struct Step {
        std::string name;
        std::function<void(Context&)> change;
        std::vector<std::string> reported;
        std::vector<ObjectID> after;
    };
    // Counts up across both passes, so every run of the note step writes a value different from
    // the last.
    int notes = 0;
    // Sort key step: a's rank 3 passes b's 2. The move 1>0 can only be b's, since a was at 0, and
    // a's rank change is reported as an update at its new index 1. Deletes come in descending
    // index order and inserts in ascending order. The note step reports nothing at all, not even
    // will and did.
    const std::vector<Step> steps = {
        {"a shown property",
         [&](Context& c) { c.setValue(b, "name", std::string("b2")); },
         {"will", "update 1 name", "did"},
         {a, b}},
        {"a property of the group no one reads",
         [&](Context& c) { c.setValue(shown, "note", "note " + std::to_string(++notes)); },
         {},
         {a, b}},
        {"the sort key",
         [&](Context& c) { c.setValue(a, "rank", std::int64_t(3)); },
         {"will", "move 1>0", "update 1 rank", "did"},
         {b, a}},
        {"the group's name, read through the relationship",
         [&](Context& c) { c.setValue(shown, "name", std::string("hidden")); },
         {"will", "delete 1", "delete 0", "did"},
         {}},
        {"its name back",
         [&](Context& c) { c.setValue(shown, "name", std::string("shown")); },
         {"will", "insert 0", "insert 1", "did"},
         {b, a}},
        {"an item leaving the group",
         [&](Context& c) { c.setToOne(b, "group", std::nullopt); },
         {"will", "delete 0", "did"},
         {a}},
    };
    // Subscribed after the query: when this hears of a change, the query has.
    int reports = 0;
    // The handle keeps the subscription alive for the whole test.
    auto heard = view->objectsDidChange().subscribe([&](const ChangeSet&) { ++reports; });
    auto background = container->newBackgroundContext().value();
    // The first pass saves each step from the view. The second runs the same steps in a background
    // context and relies on the merge.
    for (const bool merged : {false, true}) {
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name + (merged ? ", merged" : ", local"));
            seen.clear();
            const int before = reports;
            if (merged) {
                background->performAndWait([&] {
                    step.change(*background);
                    ASSERT_TRUE(background->save().ok());
                });
            } else {
                step.change(*view);
                ASSERT_TRUE(view->save().ok());
            }
            // Waits for the view's own change notification, which the query has handled by then.
            ASSERT_TRUE(waitUntil([&] { return reports > before; }));
            EXPECT_EQ(seen, step.reported);
            EXPECT_EQ(ofGroup.objects(), step.after);
        }
        if (!merged) {
            // Back to the start for the same steps from the other context.
            view->setValue(a, "rank", std::int64_t(1));
            view->setToOne(b, "group", shown);
            view->setValue(b, "name", std::string("b"));
            ASSERT_TRUE(view->save().ok());
            ASSERT_EQ(ofGroup.objects(), (std::vector<ObjectID>{a, b}));
        }
    }
}

}  // namespace

namespace {

// A store the reads of a fresh connection cannot answer: written, closed, then scribbled over.
std::shared_ptr<Container> damagedStore(const QTemporaryDir& dir) {
    // Two thousand items with 200-character names make the file span many pages, so damaging pages
    // hits stored rows.
    const std::string path = dir.filePath("damaged.sqlite").toStdString();
    {
        // The writer is scoped so its container is released before the file is reopened.
        auto writer = Container::open(path, itemSchema()).value();
        auto context = writer->viewContext();
        for (int i = 0; i < 2000; ++i) {
            ObjectID object = context->insert("Item");
            context->setValue(object, "rank", std::int64_t(i));
            context->setValue(object, "name", std::string(200, char('a' + i % 26)));
        }
        // EXPECT rather than ASSERT, because this helper returns a value.
        EXPECT_TRUE(context->save().ok());
    }
    // Reopened before the damage, so the open succeeds and only later reads meet the damaged
    // pages.
    auto reopened = Container::open(path, itemSchema()).value();
    TestSupport::scribbleOverPages(path);
    return reopened;
}

}  // namespace

// A fetch the store cannot answer says so; it is not an empty result to show without a word.
TEST(LiveQueryFailure, AFailedFetchIsReportedAndKeptAsTheError) {
    QTemporaryDir dir;
    auto container = damagedStore(dir);
    LiveQuery query(container->viewContext(),
                    FetchRequest{"Item", {}, {{"rank"}}, std::nullopt, 0, {}});
    std::vector<std::string> failures;
    // Only didFail is set; the other callbacks are left at their defaults.
    LiveQueryDelegate delegate;
    delegate.didFail = [&](const StoreError& error) { failures.push_back(error.description); };
    query.setDelegate(delegate);
    // One fetch must call didFail exactly once, keep the error in lastError, and leave the list
    // empty.
    query.performFetch();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("reading the store failed"), std::string::npos) << failures[0];
    ASSERT_TRUE(query.lastError());
    EXPECT_TRUE(query.objects().empty());
}
