/*
 * Tests a live list model that mirrors a sorted fetch over a store and turns each background save
 * into row insertions, removals, moves and data changes. It also tests a sectioned model that
 * splices such lists between rows of its own. The LiveList fixture opens a store in a temporary
 * directory and builds rows from the view context through a counting builder, so tests can make
 * records on either context and wait for the model to catch up. SectionedList puts one header row
 * before the same model and two rows after it, and checks that the list's signals reach the views
 * shifted by the header. A last test checks the order in which row followers and connected views
 * hear each change.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>

#include <cstdlib>

#include "Tavrin/store/graph/Container.h"
#include "Tavrin/ui/support/LiveListModel.h"
#include "Tavrin/ui/support/SectionedListModel.h"
#include "support/EventLoop.h"

using namespace Tavrin;
using namespace Tavrin::Graph;
using TestSupport::waitUntil;

namespace {

// One entity, "Item", with an integer rank that the fetch sorts by and a text name that the rows
// show.
Schema itemSchema() {
    Schema schema;
    schema.entities = {
        {"Item", {{"rank", AttributeType::int64}, {"name", AttributeType::text}}, {}}};
    return schema;
}

// The row value the model caches; equality is defaulted so rows can be compared by name.
struct ItemRow {
    std::string name;
    friend bool operator==(const ItemRow&, const ItemRow&) = default;
};

class LiveList : public ::testing::Test {
protected:
    // Both contexts must exist before the model's builder can read from the view. The tester must
    // come after the model: from then on it checks the model's invariants on every signal and
    // stops the test at the first broken one.
    void SetUp() override {
        container =
            Container::open(dir.filePath("RedditStore.sqlite").toStdString(), itemSchema()).value();
        view = container->viewContext();
        background = container->newBackgroundContext().value();
        model = std::make_unique<LiveListModel<ItemRow>>(
            [this](ObjectID id) {
                ++rowsMade;
                return ItemRow{std::get<std::string>(view->value(id, "name"))};
            },
            [](const ItemRow& row, int role) {
                return role == Qt::DisplayRole ? QVariant(QString::fromStdString(row.name))
                                               : QVariant();
            });
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Inserts an item on the given context without saving, so several items can go into one save.
    ObjectID item(Context& context, int rank, const std::string& name) {
        ObjectID object = context.insert("Item");
        context.setValue(object, "rank", std::int64_t(rank));
        context.setValue(object, "name", name);
        return object;
    }

    // Changes the store on the background context and waits until the view shows `expected`.
    void inBackground(const std::function<void()>& change, std::vector<std::string> expected) {
        // The background context runs the change and its save, and the view learns of it later,
        // which is why the wait below polls names() instead of checking at once.
        background->perform([&] {
            change();
            ASSERT_TRUE(background->save().ok());
        });
        ASSERT_TRUE(waitUntil([&] { return names() == expected; })) << names().size();
    }

    // Reads every row's display text, which makes the model build any row not yet built.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int i = 0; i < model->rowCount(); ++i) {
            out.push_back(model->data(model->index(i), Qt::DisplayRole).toString().toStdString());
        }
        return out;
    }

    // Fetches every item with no predicate, sorted by rank ascending, so rank 5 lands before rank
    // 10.
    void show() { model->show(view, FetchRequest{"Item", {}, {{"rank"}}, std::nullopt, 0, {}}); }

    QTemporaryDir dir;
    std::shared_ptr<Container> container;
    std::shared_ptr<Context> view;
    std::shared_ptr<Context> background;
    std::unique_ptr<LiveListModel<ItemRow>> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    int rowsMade = 0;
};

TEST_F(LiveList, BackgroundSavesArriveAsInsertionsMovesDeletionsAndUpdates) {
    // Ranks 10, 20 and 30 give rows a, b, c in that order.
    ObjectID a = item(*view, 10, "a");
    item(*view, 20, "b");
    ObjectID c = item(*view, 30, "c");
    ASSERT_TRUE(view->save().ok());
    show();
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));

    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(model.get(), &QAbstractItemModel::rowsInserted);
    // A page at the end: one insertion of three rows.
    inBackground(
        [&] {
            // Ranks 40 to 42 sort after every existing row, so the three rows join at the end as
            // one block and should arrive as a single rowsInserted.
            for (int i = 0; i < 3; ++i) item(*background, 40 + i, "p" + std::to_string(i));
        },
        {"a", "b", "c", "p0", "p1", "p2"});
    EXPECT_EQ(inserts.count(), 1);

    // A move, a deletion, an update and an insertion in one save.
    inBackground(
        [&] {
            // a moves from rank 10 to 35, between b (20) and p0 (40), c is removed and "first" at
            // rank 5 goes on top, giving first, b, a2, p0, p1, p2.
            background->setValue(a, "rank", std::int64_t(35));
            background->setValue(a, "name", std::string("a2"));
            background->remove(c);
            item(*background, 5, "first");
        },
        {"first", "b", "a2", "p0", "p1", "p2"});
    // Neither save may fall back to a model reset.
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(LiveList, AnUpdateBuildsOnlyItsOwnRowAndKeepsTheOthers) {
    item(*view, 1, "a");
    ObjectID b = item(*view, 2, "b");
    ASSERT_TRUE(view->save().ok());
    show();
    ASSERT_EQ(names(), (std::vector<std::string>{"a", "b"}));  // as a view paints them
    std::vector<int> updated;
    // The batch callback reports the list rows that the last applied save rebuilt.
    model->setBatchApplied([&](const LiveListBatch& batch) { updated = batch.updatedRows; });
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // Zeroed after the initial reads so only builds caused by the save count; the reads inside the
    // wait reuse row 0's cached value.
    rowsMade = 0;
    inBackground([&] { background->setValue(b, "name", std::string("b2")); }, {"a", "b2"});
    // Only b's row is rebuilt; a's cached row stays.
    EXPECT_EQ(rowsMade, 1);
    EXPECT_EQ(updated, std::vector<int>{1});
    ASSERT_EQ(changed.count(), 1);
    // The first argument of dataChanged is the top-left index, here b's row 1.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
}

// A thread of thousands of comments must not build every row before its first frame.
TEST_F(LiveList, RowsAreBuiltWhenFirstReadAndAnUnreadRowIsNotAnnounced) {
    std::vector<ObjectID> items;
    for (int i = 0; i < 50; ++i) items.push_back(item(*view, i, "r" + std::to_string(i)));
    ASSERT_TRUE(view->save().ok());
    tester.reset();  // the tester reads every row
    rowsMade = 0;
    // Showing the fetch only counts the 50 matches; no row is built until something reads it.
    show();
    EXPECT_EQ(model->rowCount(), 50);
    EXPECT_EQ(rowsMade, 0);
    // Reading row 7 builds just that row.
    EXPECT_EQ(model->row(7).name, "r7");
    EXPECT_EQ(rowsMade, 1);

    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // Two rows change in one save: row 7 has been built, row 30 never has.
    background->perform([&] {
        background->setValue(items[7], "name", std::string("seven"));
        background->setValue(items[30], "name", std::string("thirty"));
        ASSERT_TRUE(background->save().ok());
    });
    ASSERT_TRUE(waitUntil([&] { return changed.count() > 0; }));
    ASSERT_EQ(changed.count(), 1);  // row 30 was never read: nothing shows it
    // Row 7 was rebuilt from the saved value.
    EXPECT_EQ(model->row(7).name, "seven");
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 7);
    // Row 30 is built on this first read, so it shows the saved name although no signal was sent
    // for it.
    EXPECT_EQ(model->row(30).name, "thirty");
}

// Rows renumbered behind an insertion (a placeholder's expansion shifts every row after it)
// show the same: the views are not told to measure them again.
TEST_F(LiveList, AnUpdateThatShowsTheSameLeavesTheRowAlone) {
    ObjectID a = item(*view, 1, "a");
    ObjectID b = item(*view, 2, "b");
    ASSERT_TRUE(view->save().ok());
    show();
    std::vector<int> updated;
    model->setBatchApplied([&](const LiveListBatch& batch) { updated = batch.updatedRows; });
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // a goes to 10, b to 20 and "between" at 15 lands between them, so b moves from row 1 to row 2
    // but still reads "b".
    inBackground(
        [&] {
            background->setValue(a, "rank", std::int64_t(10));
            background->setValue(b, "rank", std::int64_t(20));
            item(*background, 15, "between");
        },
        {"a", "between", "b"});
    // The moved row shows the same text, so no dataChanged is sent and the batch lists no updated
    // row.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(updated.empty());
}

TEST_F(LiveList, ShowingAnotherQueryOrNothingStopsFollowingTheOldOne) {
    item(*view, 1, "a");
    ASSERT_TRUE(view->save().ok());
    show();
    // A query that matches nothing replaces the first one and leaves no rows.
    model->show(
        view,
        FetchRequest{"Item", equals("name", std::string("none")), {{"rank"}}, std::nullopt, 0, {}});
    EXPECT_EQ(model->rowCount(), 0);
    // After clear(), an item saved on the view context must not bring rows back: the model follows
    // neither query any more.
    model->clear();
    item(*view, 2, "b");
    ASSERT_TRUE(view->save().ok());
    EXPECT_EQ(model->rowCount(), 0);
}

// A header row, the live list, two rows after it: the list's changes reach the views at their
// place among the sections, one by one as the list made them, never as a reset.
class SectionedList : public LiveList {
protected:
    // Sections are added in order: the header is section 0 at row 0, the list follows it and the
    // two footer rows come after the list's rows. The tester is attached once all three exist.
    void SetUp() override {
        LiveList::SetUp();
        header = sections.addRows(1);
        items = sections.addList(*model);
        footer = sections.addRows(2);
        sectionsTester = std::make_unique<QAbstractItemModelTester>(
            &sections, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // What the views are shown; a row of the model's own shows as "-".
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (int row = 0; row < sections.rowCount(); ++row) {
            const QVariant text = sections.data(sections.index(row), Qt::DisplayRole);
            // The sectioned model gives its own rows no display data, so an invalid value marks
            // them.
            out.push_back(text.isValid() ? text.toString().toStdString() : "-");
        }
        return out;
    }

    // The first and last rows each signal named (rows inserted or removed, rows changed),
    // moved down by `offset`.
    static std::vector<std::pair<int, int>> rowsOf(const QSignalSpy& spy, int offset = 0) {
        std::vector<std::pair<int, int>> rows;
        for (const auto& signal : spy) {
            // dataChanged carries (topLeft, bottomRight, roles), while rowsInserted and
            // rowsRemoved carry (parent, first, last); the type of the second argument tells them
            // apart. With offset 1, a list insertion of rows 0 to 0 becomes (1, 1), its place
            // after the header.
            const bool changed = signal.at(1).metaType() == QMetaType::fromType<QModelIndex>();
            rows.emplace_back(
                (changed ? signal.at(0).toModelIndex().row() : signal.at(1).toInt()) + offset,
                (changed ? signal.at(1).toModelIndex().row() : signal.at(2).toInt()) + offset);
        }
        return rows;
    }

    SectionedListModel sections;
    // -1 until SetUp adds the section; placeOf also answers -1 for a row outside every section.
    SectionedListModel::Section header = -1;
    SectionedListModel::Section items = -1;
    SectionedListModel::Section footer = -1;
    std::unique_ptr<QAbstractItemModelTester> sectionsTester;
};

TEST_F(SectionedList, ListChangesReachTheViewsInPlaceOneByOne) {
    ObjectID a = item(*view, 10, "a");
    ObjectID b = item(*view, 20, "b");
    ObjectID c = item(*view, 30, "c");
    ASSERT_TRUE(view->save().ok());
    QSignalSpy resets(&sections, &QAbstractItemModel::modelReset);
    show();
    // The list's reset on show() reaches the views as one reset of the sectioned model.
    EXPECT_EQ(resets.count(), 1) << "the list's reset";
    ASSERT_EQ(shown(), (std::vector<std::string>{"-", "a", "b", "c", "-", "-"}));
    // The header is row 0 and the three list rows are rows 1 to 3, so the list's row 3 is the
    // first footer row, row 4, and footer row 1 is row 5.
    EXPECT_EQ(sections.sectionRow(header), 0);
    EXPECT_EQ(sections.sectionRow(items), 1);
    EXPECT_EQ(sections.sectionRow(items, 3), 4) << "the row after the list";
    EXPECT_EQ(sections.sectionRow(footer, 1), 5);
    // placeIn maps a model row back into a section: row 3 is the list's row 2, and row 4 belongs
    // to the footer, so it is -1 for the list and 0 within the footer.
    EXPECT_EQ(sections.placeIn(items, 3), 2);
    EXPECT_EQ(sections.placeIn(items, 4), -1);
    EXPECT_EQ(sections.placeIn(footer, 4), 0);
    // Row 0 is the header's; row 6 is past the last of the six rows, so no section claims it.
    EXPECT_EQ(sections.placeOf(0).section, header);
    EXPECT_EQ(sections.placeOf(6).section, -1);

    // Inserted and removed share one signature, so the spies can be built in a loop, each list spy
    // with a twin on the sectioned model.
    const std::vector<std::pair<const char*, decltype(&QAbstractItemModel::rowsInserted)>> kinds{
        {"inserted", &QAbstractItemModel::rowsInserted},
        {"removed", &QAbstractItemModel::rowsRemoved},
    };
    std::vector<std::unique_ptr<QSignalSpy>> fromList;
    std::vector<std::unique_ptr<QSignalSpy>> toViews;
    for (const auto& kind : kinds) {
        fromList.push_back(std::make_unique<QSignalSpy>(model.get(), kind.second));
        toViews.push_back(std::make_unique<QSignalSpy>(&sections, kind.second));
    }
    QSignalSpy listChanged(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy changed(&sections, &QAbstractItemModel::dataChanged);
    // A move, a deletion and an insertion in one save, then a shown row changes.
    inBackground(
        [&] {
            // a moves from 10 to 35 after b, c is removed and "first" at 5 goes on top, giving
            // first, b, a.
            background->setValue(a, "rank", std::int64_t(35));
            background->remove(c);
            item(*background, 5, "first");
        },
        {"first", "b", "a"});
    inBackground([&] { background->setValue(b, "name", std::string("b2")); }, {"first", "b2", "a"});
    EXPECT_EQ(shown(), (std::vector<std::string>{"-", "first", "b2", "a", "-", "-"}));
    for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
        SCOPED_TRACE(kinds[kind].first);
        // Non-empty list spies keep the comparison below from passing with nothing on both sides.
        EXPECT_FALSE(fromList[kind]->isEmpty());
        // Every list signal must reach the views once, in the same order, shifted down by the one
        // header row.
        EXPECT_EQ(rowsOf(*toViews[kind]), rowsOf(*fromList[kind], 1));
    }
    ASSERT_FALSE(listChanged.isEmpty());
    EXPECT_EQ(rowsOf(changed), rowsOf(listChanged, 1));
    // b2 is the list's row 1, so its change shows at sections row 2.
    EXPECT_EQ(rowsOf(changed).back(), std::make_pair(2, 2)) << "b's row";
    // Still only the reset from show().
    EXPECT_EQ(resets.count(), 1);
}

TEST_F(SectionedList, OwnRowsGrowAndShrinkAroundTheList) {
    item(*view, 1, "a");
    ASSERT_TRUE(view->save().ok());
    show();
    struct Case {
        SectionedListModel::Section section;
        int rows;
        std::vector<std::string> shown;
    };
    // Each case starts from the state the previous one left, at first header 1, a, footer 2.
    const std::vector<Case> cases{
        {header, 3, {"-", "-", "-", "a", "-", "-"}},
        {footer, 0, {"-", "-", "-", "a"}},
        {header, 0, {"a"}},
        {footer, 1, {"a", "-"}},
        {header, 1, {"-", "a", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.shown));
        const int before = sections.sizeOf(c.section);
        QSignalSpy inserted(&sections, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&sections, &QAbstractItemModel::rowsRemoved);
        sections.setRows(c.section, c.rows);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(sections.sizeOf(c.section), c.rows);
        // The rows come and go at the section's end.
        const int end = sections.sectionRow(c.section, std::min(before, c.rows));
        const int count = std::abs(c.rows - before);
        EXPECT_EQ(rowsOf(c.rows > before ? inserted : removed),
                  (std::vector<std::pair<int, int>>{{end, end + count - 1}}));
    }
}

TEST(SectionedRows, FollowersHearOfAChangeAsTheRowsChangeWhicheverConnectedFirst) {
    using Section = SectionedListModel::Section;
    // Both orders must produce the exact same sequence below, so the follower's place among the
    // view's notifications does not depend on who connected first.
    for (const bool viewFirst : {true, false}) {
        SCOPED_TRACE(viewFirst ? "the view connected first" : "the follower first");
        QStringListModel list({"a", "b", "c"});
        SectionedListModel sections;
        const Section header = sections.addRows(1);
        const Section items = sections.addList(list);
        QAbstractItemModelTester tester(&sections,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        // What the follower and the view hear, in order.
        std::vector<std::string> heard;
        // Owns the follower and the view connections for one pass, like the models made beside it.
        QObject owner;
        auto follow = [&] {
            SectionedListModel::RowFollower follower;
            const auto note = [&](const char* what) {
                // Each note records the section, the first and last row within it, and the
                // sectioned model's row count at that moment, which shows whether the rows had
                // already changed.
                return [&heard, &sections, what](Section section, int first, int last) {
                    heard.push_back(std::string(what) + " " + std::to_string(section) + ":" +
                                    std::to_string(first) + "-" + std::to_string(last) + " of " +
                                    std::to_string(sections.rowCount()));
                };
            };
            follower.inserted = note("inserted");
            follower.removing = note("removing");
            follower.removed = note("removed");
            follower.renumbered = [&](Section section) {
                heard.push_back("renumbered " + std::to_string(section));
            };
            follower.reset = [&] { heard.push_back("reset"); };
            sections.addRowFollower(&owner, std::move(follower));
        };
        auto connectView = [&] {
            const auto note = [&](const char* what) {
                // The view's notes give rows of the whole sectioned model, shifted by the header.
                return [&heard, &sections, what](const QModelIndex&, int first, int last) {
                    heard.push_back(std::string("view ") + what + " " + std::to_string(first) +
                                    "-" + std::to_string(last) + " of " +
                                    std::to_string(sections.rowCount()));
                };
            };
            QObject::connect(&sections, &QAbstractItemModel::rowsInserted, &owner,
                             note("inserted"));
            QObject::connect(&sections, &QAbstractItemModel::rowsAboutToBeRemoved, &owner,
                             note("about to remove"));
            QObject::connect(&sections, &QAbstractItemModel::rowsRemoved, &owner, note("removed"));
            QObject::connect(&sections, &QAbstractItemModel::rowsMoved, &owner,
                             [&] { heard.push_back("view moved"); });
            QObject::connect(&sections, &QAbstractItemModel::layoutChanged, &owner,
                             [&] { heard.push_back("view laid out"); });
            QObject::connect(&sections, &QAbstractItemModel::modelReset, &owner,
                             [&] { heard.push_back("view reset"); });
        };
        if (viewFirst) {
            connectView();
            follow();
        } else {
            follow();
            connectView();
        }

        // "c" moves first, then everything is put in order again: persistent rows follow.
        const QPersistentModelIndex c = sections.index(sections.sectionRow(items, 2));
        // The list becomes a, two empty rows, b, c: the follower hears rows 1 to 2 of section 1
        // with six rows already there, before the view hears rows 2 to 3.
        list.insertRows(1, 2);
        // Removing a: the view is warned first, then the follower while six rows remain; the
        // follower hears it done at five rows, before the view does.
        list.removeRows(0, 1);
        // Moving c from row 3 to row 0 reaches the follower only as a renumbering of section 1,
        // then the view as a move.
        ASSERT_TRUE(list.moveRows({}, 3, 1, {}, 0));
        EXPECT_EQ(c.row(), sections.sectionRow(items, 0));
        // Sorting puts the two empty strings first and c last, at list row 3; the follower hears a
        // renumbering, the view a layout change.
        list.sort(0);
        EXPECT_EQ(c.data().toString(), "c");
        EXPECT_EQ(c.row(), sections.sectionRow(items, 3));
        {
            // Its owner is destroyed at the end of this block, and "gone" is absent from the
            // expected list, so this follower hears nothing of the reset below.
            QObject gone;
            SectionedListModel::RowFollower follower;
            follower.reset = [&] { heard.push_back("gone"); };
            sections.addRowFollower(&gone, std::move(follower));
        }
        // Replacing the whole list is a reset, heard by the follower before the view.
        list.setStringList({"d"});
        // Dropping the header's only row while two rows exist (header and d) gives the same
        // nesting as the removal above, for section 0.
        sections.setRows(header, 0);
        EXPECT_EQ(heard, (std::vector<std::string>{
                             "inserted 1:1-2 of 6",
                             "view inserted 2-3 of 6",
                             "view about to remove 1-1 of 6",
                             "removing 1:0-0 of 6",
                             "removed 1:0-0 of 5",
                             "view removed 1-1 of 5",
                             "renumbered 1",
                             "view moved",
                             "renumbered 1",
                             "view laid out",
                             "reset",
                             "view reset",
                             "view about to remove 0-0 of 2",
                             "removing 0:0-0 of 2",
                             "removed 0:0-0 of 1",
                             "view removed 0-0 of 1",
                         }));
    }
}

}  // namespace
