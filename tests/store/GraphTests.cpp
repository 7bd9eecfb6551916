#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <fstream>
#include <future>
#include <map>
#include <optional>

#include "Tavrin/store/graph/Container.h"
#include "support/EventLoop.h"

using namespace Tavrin::Graph;
using TestSupport::waitUntil;

namespace {

Schema notesSchema() {
    Schema schema;
    schema.entities = {
        {"Folder",
         {{"name", AttributeType::text, false, true}},
         {{"notes", "Note", "folder", true}}},
        {"Note",
         {{"idRawValue", AttributeType::text, false, true},
          {"title", AttributeType::text},
          {"count", AttributeType::int64},
          {"when", AttributeType::date},
          {"data", AttributeType::bytes},
          {"vote", AttributeType::optionalBool},
          {"tags", AttributeType::textList}},
         {{"folder", "Folder", "notes", false}}},
    };
    return schema;
}

class Graph : public ::testing::Test {
protected:
    std::string path() const { return dir.filePath("RedditStore.sqlite").toStdString(); }
    std::shared_ptr<Container> open() {
        auto container = Container::open(path(), notesSchema());
        EXPECT_TRUE(container.ok()) << (container.ok() ? "" : container.error().description);
        return container.ok() ? container.value() : nullptr;
    }
    // A note the background context saves with one value set.
    static ObjectID saveNote(const std::shared_ptr<Context>& background,
                             const std::string& attribute, Value value) {
        ObjectID note;
        background->performAndWait([&] {
            note = background->insert("Note");
            background->setValue(note, attribute, std::move(value));
            ASSERT_TRUE(background->save().ok());
        });
        return note;
    }

    QTemporaryDir dir;
};

TEST(Schema, EveryRelationshipNeedsItsInverse) {
    Schema schema = notesSchema();
    EXPECT_EQ(schema.check(), "");
    schema.entities[1].relationships[0].inverse = "missing";
    EXPECT_NE(schema.check(), "");
}

TEST(Schema, ACompositeIndexNamesAttributesOrToOneRelationships) {
    Schema schema = notesSchema();
    const std::string toMany = schema.entities[0].relationships[0].name;
    for (const auto& [index, holds] : std::vector<std::pair<CompositeIndex, bool>>{
             {{"Note", {"folder", "count"}}, true},
             {{"Note", {"missing"}}, false},
             {{"Nothing", {"count"}}, false},
             {{schema.entities[0].name, {toMany}}, false},
         }) {
        schema.compositeIndexes = {index};
        EXPECT_EQ(schema.check().empty(), holds) << index.entity << " " << index.properties[0];
    }
}

TEST_F(Graph, ValuesOfEveryTypeSurviveASave) {
    auto container = open();
    auto context = container->viewContext();
    ObjectID folder = context->insert("Folder");
    context->setValue(folder, "name", std::string("inbox"));
    ObjectID note = context->insert("Note");
    context->setValue(note, "idRawValue", std::string("t3_a"));
    context->setValue(note, "count", std::int64_t(-7));
    context->setValue(note, "when", 1765400000.25);
    context->setValue(note, "data", QByteArray("\0\1\2", 3));
    context->setValue(note, "vote", false);
    context->setValue(note, "tags", std::vector<std::string>{"a,b", "", "c\n"});
    context->setToOne(note, "folder", folder);
    ASSERT_TRUE(context->save().ok());

    // A second container over the same file: only the store can answer.
    container.reset();
    context.reset();
    auto reopened = open();
    auto fresh = reopened->viewContext();
    EXPECT_EQ(fresh->value(note, "idRawValue"), Value(std::string("t3_a")));
    EXPECT_EQ(fresh->value(note, "count"), Value(std::int64_t(-7)));
    EXPECT_EQ(fresh->value(note, "when"), Value(1765400000.25));
    EXPECT_EQ(fresh->value(note, "data"), Value(QByteArray("\0\1\2", 3)));
    EXPECT_EQ(fresh->value(note, "vote"), Value(false));
    EXPECT_EQ(fresh->value(note, "tags"), Value(std::vector<std::string>{"a,b", "", "c\n"}));
    EXPECT_TRUE(isAbsent(fresh->value(note, "title")));
    EXPECT_EQ(fresh->toOne(note, "folder"), folder);
    // Keys are never handed out twice, across reopening too.
    EXPECT_GT(fresh->insert("Note").key, note.key);
}

TEST_F(Graph, ASecondSaveWithoutChangesWritesNothing) {
    auto container = open();
    auto context = container->viewContext();
    int notifications = 0;
    auto handle = context->objectsDidChange().subscribe([&](const ChangeSet&) { ++notifications; });
    context->setValue(context->insert("Note"), "title", std::string("x"));
    ASSERT_TRUE(context->save().ok());
    EXPECT_FALSE(context->hasChanges());
    ASSERT_TRUE(context->save().ok());
    EXPECT_EQ(notifications, 1);
}

// A load that finishes while the program closes its store: its objects stay in the context,
// and nothing reaches the file.
TEST_F(Graph, AContextOutlivingItsStoreInsertsButDoesNotSave) {
    auto container = open();
    auto context = container->viewContext();
    context->setValue(context->insert("Note"), "title", std::string("kept"));
    ASSERT_TRUE(context->save().ok());
    container.reset();
    const ObjectID late = context->insert("Note");
    EXPECT_TRUE(late.isValid());
    context->setValue(late, "title", std::string("late"));
    auto saved = context->save();
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().description, "the store is closed");
    context.reset();
    auto reopened = open()->viewContext();
    EXPECT_EQ(reopened->count({"Note", {}, {}, std::nullopt, 0, {}}), 1u);
}

TEST_F(Graph, ABackgroundSaveReachesTheViewContextOnItsThread) {
    auto container = open();
    auto view = container->viewContext();
    auto background = container->newBackgroundContext().value();
    std::optional<ChangeSet> seen;
    QThread* thread = nullptr;
    auto handle = view->objectsDidChange().subscribe([&](const ChangeSet& changes) {
        seen = changes;
        thread = QThread::currentThread();
    });
    ObjectID note;
    background->performAndWait([&] {
        note = background->insert("Note");
        background->setValue(note, "title", std::string("from the background"));
        ASSERT_TRUE(background->save().ok());
    });
    ASSERT_TRUE(waitUntil([&] { return seen.has_value(); }));
    EXPECT_EQ(thread, QThread::currentThread());
    EXPECT_TRUE(seen->inserted.count(note));
    // The object's identity is good in the other context.
    EXPECT_EQ(view->value(note, "title"), Value(std::string("from the background")));
}

TEST_F(Graph, AContextSeesOneSnapshotPerTurnAndTheNextTurnSeesNewSaves) {
    ObjectID first;
    {
        auto container = open();
        first = container->viewContext()->insert("Note");
        container->viewContext()->setValue(first, "title", std::string("first"));
        ASSERT_TRUE(container->viewContext()->save().ok());
    }
    auto container = open();
    auto view = container->viewContext();
    const FetchRequest notes{"Note", {}, {}, std::nullopt, 0, {}};
    // Read from the store: a row's statement steps once and stops.
    ASSERT_EQ(view->value(first, "title"), Value(std::string("first")));
    std::optional<ChangeSet> merged;
    auto handle = view->objectsDidChange().subscribe([&](const ChangeSet& c) { merged = c; });
    auto background = container->newBackgroundContext().value();
    background->performAndWait([&] {
        background->setValue(background->insert("Note"), "title", std::string("second"));
        ASSERT_TRUE(background->save().ok());
    });
    // The rest of this turn reads what the turn began with, as the merge has not come yet.
    EXPECT_EQ(view->count(notes), 1u);
    ASSERT_TRUE(waitUntil([&] { return merged.has_value(); }));
    EXPECT_EQ(view->count(notes), 2u);
    // Later turns are not held at an old snapshot either.
    merged.reset();
    background->performAndWait([&] {
        background->setValue(background->insert("Note"), "title", std::string("third"));
        ASSERT_TRUE(background->save().ok());
    });
    ASSERT_TRUE(waitUntil([&] { return merged.has_value(); }));
    EXPECT_EQ(view->count(notes), 3u);
}

// A property changed in both contexts keeps the store's value, whether the view context saves
// before or after the background save's merge has reached it; its other change is saved.
TEST_F(Graph, TheStoreWinsPropertyByProperty) {
    for (const bool mergedFirst : {false, true}) {
        auto container = open();
        auto view = container->viewContext();
        ObjectID note = view->insert("Note");
        view->setValue(note, "title", std::string("original"));
        view->setValue(note, "count", std::int64_t(1));
        ASSERT_TRUE(view->save().ok());

        view->setValue(note, "title", std::string("main title"));
        view->setValue(note, "count", std::int64_t(2));
        std::vector<Value> titles;
        auto observed =
            view->observe(note, "title").subscribe([&](const Value& v) { titles.push_back(v); });
        auto background = container->newBackgroundContext().value();
        background->performAndWait([&] {
            background->setValue(note, "title", std::string("background title"));
            ASSERT_TRUE(background->save().ok());
        });
        if (mergedFirst) {
            ASSERT_TRUE(waitUntil([&] {
                return view->value(note, "title") == Value(std::string("background title"));
            }));
        }
        ASSERT_TRUE(view->save().ok());
        // The view context holds the store's value at once, and its observer heard of it.
        EXPECT_EQ(view->value(note, "title"), Value(std::string("background title")))
            << mergedFirst;
        EXPECT_EQ(titles.back(), Value(std::string("background title"))) << mergedFirst;

        auto check = container->newBackgroundContext().value();
        check->performAndWait([&] {
            EXPECT_EQ(check->value(note, "title"), Value(std::string("background title")))
                << mergedFirst;
            EXPECT_EQ(check->value(note, "count"), Value(std::int64_t(2))) << mergedFirst;
        });
        TestSupport::spin(std::chrono::milliseconds(20));  // the merge, if still on its way
        EXPECT_EQ(view->value(note, "title"), Value(std::string("background title")))
            << mergedFirst;
        observed.cancel();
        view.reset();
        container.reset();
        ASSERT_TRUE(QFile::remove(QString::fromStdString(path())));
    }
}

// Each context writes only what it changed: a save never puts back a value it read before
// another context saved over it.
TEST_F(Graph, ASaveLeavesTheColumnsItDidNotChange) {
    auto container = open();
    auto view = container->viewContext();
    ObjectID note = view->insert("Note");
    view->setValue(note, "title", std::string("old title"));
    ASSERT_TRUE(view->save().ok());
    auto background = container->newBackgroundContext().value();
    std::promise<void> viewSaved;
    std::promise<void> backgroundRead;
    std::atomic<bool> backgroundSaved{false};
    background->perform([&] {
        (void)background->value(note, "title");
        backgroundRead.set_value();
        viewSaved.get_future().wait();
        background->setValue(note, "count", std::int64_t(5));
        EXPECT_TRUE(background->save().ok());
        backgroundSaved = true;
    });
    backgroundRead.get_future().wait();
    view->setValue(note, "title", std::string("new title"));
    ASSERT_TRUE(view->save().ok());
    viewSaved.set_value();
    ASSERT_TRUE(waitUntil([&] { return backgroundSaved.load(); }));

    SQLite::Database db(path(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("SELECT Z_title FROM ZNote").getString(), "new title");
    EXPECT_EQ(db.execAndGet("SELECT Z_count FROM ZNote").getInt(), 5);
}

// A background context's turn reads one snapshot, and lets go of it and of the rows it read
// when the turn ends: the WAL can be checkpointed, and the next turn reads current values.
TEST_F(Graph, ABackgroundContextLetsGoOfItsSnapshotAfterItsTurn) {
    auto container = open();
    auto view = container->viewContext();
    ObjectID note = view->insert("Note");
    view->setValue(note, "title", std::string("first"));
    ASSERT_TRUE(view->save().ok());
    auto background = container->newBackgroundContext().value();
    background->performAndWait(
        [&] { EXPECT_EQ(background->value(note, "title"), Value(std::string("first"))); });
    view->setValue(note, "title", std::string("second"));
    ASSERT_TRUE(view->save().ok());
    background->performAndWait([] {});  // the end of the reading turn has run before this

    // A connection without a busy timeout: a reader still holding the old snapshot makes a
    // full checkpoint report itself busy.
    SQLite::Database other(path(), SQLite::OPEN_READWRITE);
    SQLite::Statement checkpoint(other, "PRAGMA wal_checkpoint(TRUNCATE)");
    ASSERT_TRUE(checkpoint.executeStep());
    EXPECT_EQ(checkpoint.getColumn(0).getInt(), 0) << "a reader holds an old snapshot";
    background->performAndWait([&] {
        EXPECT_EQ(background->registeredCount(), 0u);
        EXPECT_EQ(background->value(note, "title"), Value(std::string("second")));
    });
}

// Rows read while browsing are a bounded cache; what the context changed, and what someone
// observes, stays however much is browsed, and every let-go row reads back the same.
TEST_F(Graph, ABrowsingContextKeepsABoundedNumberOfRows) {
    std::vector<ObjectID> notes;
    {
        auto container = open();
        auto context = container->viewContext();
        for (int i = 0; i < 1000; ++i) {
            notes.push_back(context->insert("Note"));
            context->setValue(notes.back(), "title", "note " + std::to_string(i));
            context->setValue(notes.back(), "data", QByteArray(1000, char('a' + i % 26)));
        }
        ASSERT_TRUE(context->save().ok());
    }
    auto container = open();
    auto view = container->viewContext();
    view->setRowCacheLimit(100);
    view->setValue(notes[0], "title", std::string("changed, unsaved"));
    std::vector<Value> observed;
    auto observation =
        view->observe(notes[1], "count").subscribe([&](const Value& v) { observed.push_back(v); });

    const auto all = view->fetch({"Note", {}, {{"title"}}, std::nullopt, 50, {}});
    ASSERT_EQ(all.size(), notes.size());
    for (const auto& note : all) {
        (void)view->value(note, "title");
        (void)view->value(note, "data");
        EXPECT_LE(view->registeredCount(), 102u);
    }
    EXPECT_EQ(view->value(notes[0], "title"), Value(std::string("changed, unsaved")));
    EXPECT_EQ(view->value(notes[500], "title"), Value(std::string("note 500")));
    EXPECT_EQ(view->value(notes[500], "data"), Value(QByteArray(1000, char('a' + 500 % 26))));

    auto background = container->newBackgroundContext().value();
    background->performAndWait([&] {
        background->setValue(notes[1], "count", std::int64_t(7));
        ASSERT_TRUE(background->save().ok());
    });
    ASSERT_TRUE(waitUntil([&] { return observed.size() == 2; }));
    EXPECT_EQ(observed.back(), Value(std::int64_t(7)));

    // Once saved and no longer observed, those rows may go as well.
    ASSERT_TRUE(view->save().ok());
    observation.cancel();
    for (const auto& note : all) (void)view->value(note, "title");
    EXPECT_LE(view->registeredCount(), 100u);
    SQLite::Database db(path(), SQLite::OPEN_READONLY);
    EXPECT_EQ(
        db.execAndGet("SELECT Z_title FROM ZNote WHERE Z_PK = " + std::to_string(notes[0].key))
            .getString(),
        "changed, unsaved");
}

// Byte values (raw data) are read when asked for, current after others' saves, and a change of
// them is saved like any other.
TEST_F(Graph, ByteValuesAreReadWhenAskedFor) {
    auto container = open();
    auto view = container->viewContext();
    ObjectID note = view->insert("Note");
    view->setValue(note, "data", QByteArray("first"));
    ASSERT_TRUE(view->save().ok());
    EXPECT_EQ(view->value(note, "data"), Value(QByteArray("first")));
    view->setValue(note, "data", QByteArray("first"));
    EXPECT_FALSE(view->hasChanges());

    auto background = container->newBackgroundContext().value();
    background->performAndWait([&] {
        EXPECT_EQ(background->value(note, "data"), Value(QByteArray("first")));
        background->setValue(note, "data", QByteArray("second"));
        ASSERT_TRUE(background->save().ok());
    });
    ASSERT_TRUE(
        waitUntil([&] { return view->value(note, "data") == Value(QByteArray("second")); }));
    view->setValue(note, "data", Value{});
    ASSERT_TRUE(view->save().ok());
    background->performAndWait([&] { EXPECT_TRUE(isAbsent(background->value(note, "data"))); });
}

// An observer hears of its own property only; handles may be dropped while changes are sent.
TEST_F(Graph, ObserversHearOfTheirOwnPropertyOnly) {
    auto container = open();
    auto view = container->viewContext();
    ObjectID a = view->insert("Note");
    ObjectID b = view->insert("Note");
    ASSERT_TRUE(view->save().ok());
    std::map<std::string, int> heard;
    Basalt::Cancellable late;
    auto listen = [&](ObjectID object, const std::string& attribute, const std::string& name) {
        return view->observe(object, attribute).subscribe([&, name](const Value&) {
            ++heard[name];
            if (name == "a.title") late.cancel();
        });
    };
    auto aTitle = listen(a, "title", "a.title");
    auto aCount = listen(a, "count", "a.count");
    auto bTitle = listen(b, "title", "b.title");
    late = listen(a, "title", "a.title, dropped by the other");
    heard.clear();
    view->setValue(a, "title", std::string("x"));
    EXPECT_EQ(heard, (std::map<std::string, int>{{"a.title", 1}}));
    heard.clear();
    bTitle.cancel();
    view->setValue(b, "title", std::string("y"));
    view->setValue(a, "count", std::int64_t(1));
    EXPECT_EQ(heard, (std::map<std::string, int>{{"a.count", 1}}));
}

// An observer on the view context hears of a property another context saved, through the
// subscription it already has, whether the view context held the row, had let it go, or had
// never read the property.
TEST_F(Graph, ObserversHearOfChangesMergedFromAnotherContext) {
    struct Case {
        std::string name;
        std::string attribute;
        Value saved;
        bool viewReadsFirst;     // the row is in the view context's cache before observing
        std::size_t cacheLimit;  // 0: the view context keeps no row it need not keep
    };
    const std::vector<Case> cases = {
        {"a cached row", "vote", Value(true), true, Context::defaultRowCacheLimit},
        {"a row the view context never read", "vote", Value(true), false,
         Context::defaultRowCacheLimit},
        {"a row outside any cache", "vote", Value(false), true, 0},
        {"a byte value read only when asked for", "data", Value(QByteArray("new")), true,
         Context::defaultRowCacheLimit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto container = open();
        auto view = container->viewContext();
        view->setRowCacheLimit(c.cacheLimit);
        auto background = container->newBackgroundContext().value();
        int merges = 0;
        auto merged = view->objectsDidChange().subscribe([&](const ChangeSet&) { ++merges; });
        const ObjectID note = saveNote(background, "title", std::string("a note"));
        ASSERT_TRUE(waitUntil([&] { return merges == 1; }));
        if (c.viewReadsFirst) {
            EXPECT_EQ(view->value(note, "title"), Value(std::string("a note")));
        }
        std::vector<Value> observed;
        auto observation = view->observe(note, c.attribute).subscribe([&](const Value& v) {
            observed.push_back(v);
        });
        ASSERT_EQ(observed.size(), 1u);
        EXPECT_TRUE(isAbsent(observed.front()));

        background->performAndWait([&] {
            background->setValue(note, c.attribute, c.saved);
            ASSERT_TRUE(background->save().ok());
        });
        ASSERT_TRUE(waitUntil([&] { return observed.size() == 2; }));
        EXPECT_EQ(observed.back(), c.saved);
        EXPECT_EQ(view->value(note, c.attribute), c.saved);
    }
}

// A merge hands the observers the values its save wrote, without reading the rows again; a row
// read after later saves already has newer values, and an older merge arriving then must not
// take them back, not even for a moment.
TEST_F(Graph, AnObserverNeverHearsAValueOlderThanOneItWasGiven) {
    auto container = open();
    auto view = container->viewContext();
    auto background = container->newBackgroundContext().value();
    int merges = 0;
    auto merged = view->objectsDidChange().subscribe([&](const ChangeSet&) { ++merges; });
    const ObjectID note = saveNote(background, "count", std::int64_t(0));
    ASSERT_TRUE(waitUntil([&] { return merges == 1; }));

    // Two saves whose merges wait behind this turn; the row is first read after both.
    background->performAndWait([&] {
        for (const std::int64_t count : {1, 2}) {
            background->setValue(note, "count", count);
            ASSERT_TRUE(background->save().ok());
        }
    });
    std::vector<Value> heard;
    auto observation =
        view->observe(note, "count").subscribe([&](const Value& v) { heard.push_back(v); });
    ASSERT_TRUE(waitUntil([&] { return merges == 3; }));
    for (const auto& value : heard) EXPECT_EQ(value, Value(std::int64_t(2)));

    // Once in step, a merge's values are taken over as saved.
    background->performAndWait([&] {
        background->setValue(note, "count", std::int64_t(3));
        ASSERT_TRUE(background->save().ok());
    });
    ASSERT_TRUE(waitUntil([&] { return merges == 4; }));
    EXPECT_EQ(heard.back(), Value(std::int64_t(3)));
    EXPECT_EQ(view->value(note, "count"), Value(std::int64_t(3)));
}

// A save naming many more rows than are observed (a renumbered thread) reaches just the
// observers of what changed, in the order of the objects, once each; an observer of every
// object of the entity (a folder's members) still hears of any of them.
TEST_F(Graph, AManyRowSaveReachesOnlyTheObservedRowsInOrder) {
    auto container = open();
    auto view = container->viewContext();
    const ObjectID folder = view->insert("Folder");
    view->setValue(folder, "name", std::string("folder"));
    std::vector<ObjectID> notes;
    for (int i = 0; i < 100; ++i) notes.push_back(view->insert("Note"));
    ASSERT_TRUE(view->save().ok());
    std::vector<std::string> heard;
    std::vector<Basalt::Cancellable> observations;
    auto listen = [&](int note, const std::string& attribute) {
        observations.push_back(view->observe(notes[std::size_t(note)], attribute)
                                   .subscribe([&, note, attribute](const Value&) {
                                       heard.push_back(std::to_string(note) + "." + attribute);
                                   }));
    };
    listen(70, "title");
    listen(5, "title");
    listen(40, "count");  // a property the saves leave alone
    listen(99, "title");
    std::vector<std::vector<ObjectID>> members;
    observations.push_back(
        view->observeMembers(folder, "notes").subscribe([&](const std::vector<ObjectID>& now) {
            members.push_back(now);
        }));
    heard.clear();

    auto background = container->newBackgroundContext().value();
    int saves = 0;
    auto save = [&](std::optional<int> moved) {
        ++saves;
        background->performAndWait([&] {
            for (const auto& note : notes)
                background->setValue(note, "title", "title " + std::to_string(saves));
            if (moved) background->setToOne(notes[std::size_t(*moved)], "folder", folder);
            ASSERT_TRUE(background->save().ok());
        });
        ASSERT_TRUE(waitUntil([&] { return heard.size() >= 3; }));
        TestSupport::spin(std::chrono::milliseconds(50));
    };
    save(std::nullopt);
    EXPECT_EQ(heard, (std::vector<std::string>{"5.title", "70.title", "99.title"}));
    EXPECT_EQ(members.size(), 1u);

    heard.clear();
    save(50);
    EXPECT_EQ(heard, (std::vector<std::string>{"5.title", "70.title", "99.title"}));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members.back(), std::vector<ObjectID>{notes[50]});
}

// A misspelt name is a programming error that must not read or write the wrong column: the
// process stops, naming it, in every build.
TEST_F(Graph, AnUnknownNameStopsWithTheName) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto container = open();
    auto view = container->viewContext();
    ObjectID note = view->insert("Note");
    const std::vector<std::pair<std::function<void()>, const char*>> cases = {
        {[&] { (void)view->value(note, "titel"); }, "Note has no attribute named \"titel\""},
        {[&] { view->setValue(note, "titel", std::string("x")); },
         "Note has no attribute named \"titel\""},
        {[&] { (void)view->toOne(note, "fodler"); }, "Note has no relationship named \"fodler\""},
        {[&] { view->setToOne(note, "fodler", std::nullopt); }, "no relationship named \"fodler\""},
        {[&] { (void)view->observe(note, "titel"); }, "Note has no attribute named \"titel\""},
        {[&] { (void)view->toMany(note, "notes"); }, "Note has no relationship named \"notes\""},
        {[&] { (void)view->toMany(note, "folder"); }, "Note.folder is not a to-many"},
        {[&] { (void)view->insert("Note "); }, "has no entity named \"Note \""},
        {[&] {
             (void)view->fetch({"Note", equals("folder.nmae", std::string("x")), {}, {}, 0, {}});
         },
         "Note has no key path \"folder.nmae\""},
    };
    for (const auto& [call, message] : cases) EXPECT_DEATH(call(), message) << message;
}

TEST_F(Graph, LocalChangesAreReportedOnceAtTheEndOfTheTurn) {
    auto container = open();
    auto view = container->viewContext();
    ObjectID saved = view->insert("Note");
    ASSERT_TRUE(view->save().ok());
    std::vector<ChangeSet> reports;
    auto handle =
        view->objectsDidChange().subscribe([&](const ChangeSet& c) { reports.push_back(c); });

    ObjectID added = view->insert("Note");
    view->setValue(added, "title", std::string("new"));
    view->setValue(saved, "count", std::int64_t(3));
    ObjectID gone = view->insert("Note");
    view->remove(gone);
    EXPECT_TRUE(reports.empty());  // not while the turn runs
    ASSERT_TRUE(waitUntil([&] { return !reports.empty(); }));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].inserted, std::set<ObjectID>{added});
    EXPECT_EQ(reports[0].updated, std::set<ObjectID>{saved});
    EXPECT_EQ(reports[0].changedProperties[saved], std::set<std::string>{"count"});
    EXPECT_TRUE(reports[0].deleted.empty());  // inserted and removed unseen

    // Writing a value the record already has is no change.
    view->setValue(saved, "count", std::int64_t(3));
    ASSERT_TRUE(view->save().ok());
    TestSupport::spin(std::chrono::milliseconds(20));
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(Graph, DeletingARecordEmptiesWhatPointedAtIt) {
    auto container = open();
    auto view = container->viewContext();
    ObjectID folder = view->insert("Folder");
    ObjectID note = view->insert("Note");
    view->setToOne(note, "folder", folder);
    ASSERT_TRUE(view->save().ok());
    std::vector<std::optional<ObjectID>> folders;
    auto handle =
        view->observeRelationship(note, "folder").subscribe([&](auto f) { folders.push_back(f); });

    auto background = container->newBackgroundContext().value();
    background->performAndWait([&] {
        background->remove(folder);
        ASSERT_TRUE(background->save().ok());
        EXPECT_EQ(background->toOne(note, "folder"), std::nullopt);
    });
    ASSERT_TRUE(waitUntil([&] { return folders.size() == 2; }));
    EXPECT_EQ(folders.back(), std::nullopt);
    EXPECT_EQ(view->toOne(note, "folder"), std::nullopt);
    EXPECT_FALSE(view->exists(folder));
    auto reopened = Container::open(path(), notesSchema()).value();
    EXPECT_EQ(reopened->viewContext()->toOne(note, "folder"), std::nullopt);
}

TEST_F(Graph, AFailedSaveKeepsTheChangesForTheNextOne) {
    auto container = open();
    auto context = container->viewContext();
    ObjectID note = context->insert("Note");
    context->setValue(note, "title", std::string("kept"));
    // Another writer takes the record's key: the insert fails and the transaction rolls back.
    SQLite::Database other(path(), SQLite::OPEN_READWRITE);
    other.exec("INSERT INTO ZNote (Z_PK) VALUES (" + std::to_string(note.key) + ")");
    auto failed = context->save();
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(context->hasChanges());
    other.exec("DELETE FROM ZNote");
    auto retried = context->save();
    ASSERT_TRUE(retried.ok()) << retried.error().description;
    EXPECT_FALSE(context->hasChanges());
    auto check = container->newBackgroundContext().value();
    check->performAndWait(
        [&] { EXPECT_EQ(check->value(note, "title"), Value(std::string("kept"))); });
}

TEST_F(Graph, DeletesAreSavedAndMerged) {
    auto container = open();
    auto view = container->viewContext();
    ObjectID note = view->insert("Note");
    ASSERT_TRUE(view->save().ok());
    EXPECT_TRUE(view->exists(note));
    auto background = container->newBackgroundContext().value();
    background->performAndWait([&] {
        background->remove(note);
        EXPECT_FALSE(background->exists(note));
        ASSERT_TRUE(background->save().ok());
    });
    ASSERT_TRUE(waitUntil([&] { return !view->exists(note); }));
}

TEST_F(Graph, AFileThatIsNotAStoreIsRefusedAndKept) {
    const std::string garbage = "this is not a database, and it must survive\n";
    {
        std::ofstream out(path(), std::ios::binary);
        for (int i = 0; i < 200; ++i) out << garbage;
    }
    auto container = Container::open(path(), notesSchema());
    ASSERT_FALSE(container.ok());
    EXPECT_FALSE(container.error().description.empty());
    std::ifstream in(path(), std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first + "\n", garbage);
}

TEST_F(Graph, AnotherProgramsDatabaseOrANewerStoreIsRefused) {
    {
        SQLite::Database other(path(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        other.exec("CREATE TABLE mine (x INTEGER)");
    }
    EXPECT_FALSE(Container::open(path(), notesSchema()).ok());

    QTemporaryDir second;
    const std::string newer = second.filePath("RedditStore.sqlite").toStdString();
    ASSERT_TRUE(Container::open(newer, notesSchema()).ok());
    {
        SQLite::Database db(newer, SQLite::OPEN_READWRITE);
        db.exec("PRAGMA user_version = 99");
    }
    auto refused = Container::open(newer, notesSchema());
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().description.find("newer"), std::string::npos);
}

TEST_F(Graph, MigrationsRunInOrderEachInATransaction) {
    ASSERT_TRUE(open());
    Schema next = notesSchema();
    next.version = 3;
    next.migrations = {{2, {"ALTER TABLE ZNote ADD COLUMN Z_extra TEXT"}},
                       {3, {"CREATE TABLE ZExtra (Z_PK INTEGER PRIMARY KEY)", "not valid sql"}}};
    auto failed = Container::open(path(), next);
    ASSERT_FALSE(failed.ok());
    SQLite::Database db(path(), SQLite::OPEN_READONLY);
    // Version 2 landed; version 3 rolled back as a whole.
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 2);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM sqlite_master WHERE name = 'ZExtra'").getInt(),
              0);
}

}  // namespace
