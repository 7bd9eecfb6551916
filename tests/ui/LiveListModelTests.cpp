#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "Tavrin/store/graph/Container.h"
#include "Tavrin/ui/support/LiveListModel.h"
#include "support/EventLoop.h"

using namespace Tavrin;
using namespace Tavrin::Graph;
using TestSupport::waitUntil;

namespace {

Schema itemSchema() {
    Schema schema;
    schema.entities = {
        {"Item", {{"rank", AttributeType::int64}, {"name", AttributeType::text}}, {}}};
    return schema;
}

struct ItemRow {
    std::string name;
    friend bool operator==(const ItemRow&, const ItemRow&) = default;
};

class LiveList : public ::testing::Test {
protected:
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

    ObjectID item(Context& context, int rank, const std::string& name) {
        ObjectID object = context.insert("Item");
        context.setValue(object, "rank", std::int64_t(rank));
        context.setValue(object, "name", name);
        return object;
    }

    // Changes the store on the background context and waits until the view shows `expected`.
    void inBackground(const std::function<void()>& change, std::vector<std::string> expected) {
        background->perform([&] {
            change();
            ASSERT_TRUE(background->save().ok());
        });
        ASSERT_TRUE(waitUntil([&] { return names() == expected; })) << names().size();
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int i = 0; i < model->rowCount(); ++i) {
            out.push_back(model->data(model->index(i), Qt::DisplayRole).toString().toStdString());
        }
        return out;
    }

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
            for (int i = 0; i < 3; ++i) item(*background, 40 + i, "p" + std::to_string(i));
        },
        {"a", "b", "c", "p0", "p1", "p2"});
    EXPECT_EQ(inserts.count(), 1);

    // A move, a deletion, an update and an insertion in one save.
    inBackground(
        [&] {
            background->setValue(a, "rank", std::int64_t(35));
            background->setValue(a, "name", std::string("a2"));
            background->remove(c);
            item(*background, 5, "first");
        },
        {"first", "b", "a2", "p0", "p1", "p2"});
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(LiveList, AnUpdateBuildsOnlyItsOwnRowAndKeepsTheOthers) {
    item(*view, 1, "a");
    ObjectID b = item(*view, 2, "b");
    ASSERT_TRUE(view->save().ok());
    show();
    ASSERT_EQ(names(), (std::vector<std::string>{"a", "b"}));  // as a view paints them
    std::vector<int> updated;
    model->setBatchApplied([&](const LiveListBatch& batch) { updated = batch.updatedRows; });
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    rowsMade = 0;
    inBackground([&] { background->setValue(b, "name", std::string("b2")); }, {"a", "b2"});
    EXPECT_EQ(rowsMade, 1);
    EXPECT_EQ(updated, std::vector<int>{1});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
}

// A thread of thousands of comments must not build every row before its first frame.
TEST_F(LiveList, RowsAreBuiltWhenFirstReadAndAnUnreadRowIsNotAnnounced) {
    std::vector<ObjectID> items;
    for (int i = 0; i < 50; ++i) items.push_back(item(*view, i, "r" + std::to_string(i)));
    ASSERT_TRUE(view->save().ok());
    tester.reset();  // the tester reads every row
    rowsMade = 0;
    show();
    EXPECT_EQ(model->rowCount(), 50);
    EXPECT_EQ(rowsMade, 0);
    EXPECT_EQ(model->row(7).name, "r7");
    EXPECT_EQ(rowsMade, 1);

    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    background->perform([&] {
        background->setValue(items[7], "name", std::string("seven"));
        background->setValue(items[30], "name", std::string("thirty"));
        ASSERT_TRUE(background->save().ok());
    });
    ASSERT_TRUE(waitUntil([&] { return changed.count() > 0; }));
    ASSERT_EQ(changed.count(), 1);  // row 30 was never read: nothing shows it
    EXPECT_EQ(model->row(7).name, "seven");
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 7);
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
    inBackground(
        [&] {
            background->setValue(a, "rank", std::int64_t(10));
            background->setValue(b, "rank", std::int64_t(20));
            item(*background, 15, "between");
        },
        {"a", "between", "b"});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(updated.empty());
}

TEST_F(LiveList, ShowingAnotherQueryOrNothingStopsFollowingTheOldOne) {
    item(*view, 1, "a");
    ASSERT_TRUE(view->save().ok());
    show();
    model->show(
        view,
        FetchRequest{"Item", equals("name", std::string("none")), {{"rank"}}, std::nullopt, 0, {}});
    EXPECT_EQ(model->rowCount(), 0);
    model->clear();
    item(*view, 2, "b");
    ASSERT_TRUE(view->save().ok());
    EXPECT_EQ(model->rowCount(), 0);
}

}  // namespace
