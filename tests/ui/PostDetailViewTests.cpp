/*
 * Checks the post detail view controller, its list model and its row delegate. The areas covered
 * are comment loading and placeholder expansion, the notices in the state row, keeping the
 * reader's place while rows change height, letting go of laid-out texts in long threads,
 * measurements that move with their rows, votes, keyboard commands, link clicks and double-click
 * selection. The model puts the comment rows between a header row and a state row, so tests reach
 * a comment through commentRow(i). A QAbstractItemModelTester is attached where rows are inserted
 * or removed, so any inconsistent model signal fails at once. Layout tests show the view in a
 * QMainWindow and wait until the delegate has measured every row at the viewport's current width.
 */
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTextBrowser>

#include <map>
#include <random>

#include "support/Screenshots.h"

#include "DetailTesting.h"
#include "Tavrin/presentation/NamedColors.h"
#include "Tavrin/presentation/NamedImages.h"
#include "Tavrin/presentation/PostTexts.h"
#include "Tavrin/ui/detail/PostDetailHeaderView.h"
#include "Tavrin/ui/detail/PostDetailListView.h"
#include "Tavrin/ui/detail/PostDetailRowDelegate.h"
#include "Tavrin/ui/detail/StyledTextView.h"
#include "Tavrin/ui/support/FailureView.h"
#include "Tavrin/ui/support/VoteButton.h"

using namespace Tavrin;
using namespace DetailTesting;
using TestSupport::Reply;
using TestSupport::waitUntil;
using Kind = PostDetailListModel::RowKind;

namespace {

// Fixture for views of the thread of "t3_45xjdr", with helpers to build threads and to check row
// heights.
class PostView : public DetailTest {
protected:
    // `count` top-level comments; the one at `placeholder` (if any) holds `children` back.
    std::vector<std::string> topLevel(int count, int placeholder = -1,
                                      const std::vector<std::string>& children = {}) {
        // Comment i is "c" + i at depth 0. The placeholder takes the place of one of them as "m" +
        // i. For example, topLevel(3, 1, {"k0"}) gives c0, then m1 holding back k0, then c2.
        std::vector<std::string> top;
        for (int i = 0; i < count; ++i) {
            const std::string id = std::to_string(i);
            top.push_back(
                i == placeholder
                    ? CommentJson::more("m" + id, 0, std::int64_t(children.size()), children)
                    : json.comment("c" + id, 0, "t3_45xjdr"));
        }
        return top;
    }
    // The post view of these top-level comments in a shown window, once every row is measured
    // and the list's first layout is over.
    std::unique_ptr<PostDetailViewController> showThread(QMainWindow& window,
                                                         const std::vector<std::string>& top,
                                                         QSize size) {
        // The reply is registered before the view is made, because the view starts fetching
        // comments as soon as it is built.
        service.on("/comments/45xjdr", Reply::json(200, json.comments(top)));
        auto controller = postView(post());
        window.setCentralWidget(controller.get());
        // The window becomes the controller's parent while the returned pointer still owns it.
        // Callers declare the window before the pointer, so the controller is destroyed first and
        // leaves the window by itself.
        controller->setParent(&window);
        window.resize(size);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        const auto& model = controller->model();
        const PostDetailListView* list = controller->listView();
        const auto& heights = controller->delegate().layouts();
        // The number of top-level entries, with the placeholder counted as one row.
        const auto rows = top.size();
        EXPECT_TRUE(waitUntil([&] { return model.comments().rowCount() == int(rows); }, 10s));
        // The scroll bar takes its room once the rows arrive: the width is read each time.
        EXPECT_TRUE(waitUntil(
            [&] { return heights.measuredCount(list->viewport()->width()) >= rows; }, 10s));
        // Lets the first layout pass and its rendered bodies finish before the test moves the
        // list.
        TestSupport::spin(300ms);
        return controller;
    }
    // Every comment row laid out at the height measured for it at the list's width.
    static void expectRowsAtMeasuredHeights(PostDetailViewController& controller) {
        // Compares each comment row's laid-out height with what the delegate measured for that row
        // at the viewport's width.
        auto& model = controller.model();
        PostDetailListView* list = controller.listView();
        const int width = list->viewport()->width();
        for (int i = 0; i < model.comments().rowCount(); ++i) {
            const int row = model.commentRow(i);
            SCOPED_TRACE(row);
            EXPECT_EQ(list->visualRect(model.index(row)).height(),
                      controller.delegate().knownRowHeight(row, width));
        }
    }
};

TEST_F(PostView, CommentsLoadAndAPlaceholderExpandsWhileTheModelIsChecked) {
    // Twenty-five held-back replies, of which only twenty are answered below, so a placeholder for
    // the rest remains.
    const auto children = ids("k", 25);
    serveTenRowsWithPlaceholder(children);
    auto p = post();
    auto controller = postView(p);
    auto& model = controller->model();
    // Fatal mode stops the test at the first inconsistent model signal during loading or
    // expansion.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Nothing is stored for the post yet, so the state row shows loading from the start.
    EXPECT_TRUE(controller->isLoadingRowVisible()) << "no comments stored: they are fetched";
    EXPECT_FALSE(controller->listView()->isRowHidden(model.stateRow()));

    ASSERT_TRUE(waitUntil([&] { return model.comments().rowCount() == 10; }, 10s))
        << model.rowCount();
    ASSERT_TRUE(waitUntil([&] { return !controller->isLoadingRowVisible(); }));
    EXPECT_TRUE(controller->listView()->isRowHidden(model.stateRow()));
    EXPECT_EQ(model.kind(model.headerRow()), Kind::header);
    // The state row keeps its loading kind after the load; it is only hidden.
    EXPECT_EQ(model.kind(model.stateRow()), Kind::loading);
    EXPECT_EQ(shown(model, model.commentRow(0)), "t1_c0");
    // The placeholder is the fifth entry of the tree, after c0 to c3.
    const int placeholder = model.commentRow(4);
    EXPECT_EQ(model.kind(placeholder), Kind::more);
    std::vector<Graph::ObjectID> after;
    // The object identifiers of the five entries after the placeholder are kept, to find their
    // rows after the insertion.
    for (int i = 5; i < 10; ++i) after.push_back(model.snapshot(model.commentRow(i))->objectId);

    std::vector<std::string> fetched;
    // Twenty replies at depth 1 under t1_c3, served as the answer to the expansion.
    for (int i = 0; i < 20; ++i) fetched.push_back(json.comment(children[i], 1, "t1_c3"));
    service.on("/api/morechildren", Reply::json(200, CommentJson::moreChildren(fetched)));
    controller->expand(placeholder);
    // The row shows that it is expanding synchronously, before the answer arrives.
    EXPECT_TRUE(model.data(model.index(placeholder), PostDetailListModel::expandingRole).toBool());
    EXPECT_TRUE(controller->listView()->spinnersTurning());

    // 10 rows, minus the placeholder, plus 20 replies, plus a new placeholder for the remaining 5,
    // gives 30.
    ASSERT_TRUE(waitUntil([&] { return model.comments().rowCount() == 30; }, 10s))
        << model.rowCount();
    // Elements 5-9 of the tree are now 25-29.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(model.rowOf(after[std::size_t(i)]), model.commentRow(25 + i));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(shown(model, model.commentRow(4 + i)), "t1_k" + std::to_string(i));
    const int rest = model.commentRow(24);
    ASSERT_EQ(model.kind(rest), Kind::more);
    // 25 held back minus 20 answered leaves 5, which the new placeholder announces.
    EXPECT_EQ(model.snapshot(rest)->moreText.plainText(), "5 more replies");
    EXPECT_FALSE(model.data(model.index(rest), PostDetailListModel::expandingRole).toBool());
    EXPECT_FALSE(controller->listView()->spinnersTurning());
    // The expansion uses its own endpoint; the thread itself is still fetched only once.
    EXPECT_EQ(service.requests("/comments/45xjdr").size(), 1u);
}

// A thread whose comments cannot be fetched says why in the state row, with Retry; one with
// no comments says so. The model stays consistent while the notice comes and goes.
TEST_F(PostView, TheStateRowSaysWhyThereAreNoComments) {
    // The first fetch fails with 500 and the retry gets an empty thread.
    service.on("/comments/45xjdr",
               std::vector<Reply>{Reply::json(500, "{}"), Reply::json(200, json.comments({}))});
    auto p = post();
    auto controller = postView(p);
    controller->show();
    auto& model = controller->model();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The notice widget appears once the failed fetch has been handled.
    ASSERT_TRUE(waitUntil([&] { return controller->listView()->notice() != nullptr; }, 10s));
    auto* failure = qobject_cast<FailureView*>(controller->listView()->notice());
    ASSERT_TRUE(failure);
    // The state row switches to the notice kind and is shown, and no spinner turns for it.
    EXPECT_EQ(model.kind(model.stateRow()), Kind::notice);
    EXPECT_FALSE(controller->listView()->isRowHidden(model.stateRow()));
    EXPECT_FALSE(controller->listView()->spinnersTurning());
    EXPECT_EQ(failure->titleLabel()->text(), "Couldn't load the comments");
    EXPECT_TRUE(failure->explanationLabel()->text().startsWith("Reddit is having trouble"));
    ASSERT_TRUE(waitUntil([&] { return failure->retryButton()->isVisible(); }));
    // The row is at least as tall as the failure view's size hint, so its buttons aren't clipped.
    EXPECT_GE(controller->listView()->visualRect(model.index(model.stateRow())).height(),
              failure->sizeHint().height())
        << "the row is as tall as its notice";
    // Lets pending layout events run so that the notice has been moved onto its row before its
    // geometry is compared.
    QApplication::processEvents();
    EXPECT_EQ(failure->geometry(),
              controller->listView()->visualRect(model.index(model.stateRow())))
        << "the notice lies over its row";

    failure->retryButton()->click();
    // The retry shows up as a second request to the same path.
    ASSERT_TRUE(waitUntil([&] { return service.requests("/comments/45xjdr").size() == 2; }, 10s));
    ASSERT_TRUE(waitUntil(
        [&] {
            auto* label = qobject_cast<QLabel*>(controller->listView()->notice());
            return label && label->text() == "No comments yet";
        },
        10s));
    EXPECT_EQ(model.kind(model.stateRow()), Kind::notice);
    // The no-comments state keeps the notice kind and has no comment rows.
    EXPECT_EQ(model.comments().rowCount(), 0);
}

// A thread longer than the list lays out at once: after the first layout, an expansion far down
// (and any row that grows) must leave the list where the reader is.
TEST_F(PostView, AnExpansionFarDownALongThreadKeepsTheListsPlace) {
    // 400 top-level entries with a placeholder at entry 300 holding back 20 replies.
    const auto children = ids("k", 20);
    QMainWindow window;
    auto controller = showThread(window, topLevel(400, 300, children), QSize(600, 800));
    auto& model = controller->model();
    PostDetailListView* list = controller->listView();

    const int placeholder = model.commentRow(300);
    ASSERT_EQ(model.kind(placeholder), Kind::more);
    // Brings the placeholder into view at the bottom, so that the reader is looking at rows well
    // past 200.
    list->scrollTo(model.index(placeholder), QAbstractItemView::PositionAtBottom);
    QApplication::processEvents();
    const int topRow = list->indexAt(QPoint(5, 5)).row();
    ASSERT_GT(topRow, 200);
    // The top row is remembered by its element, because row numbers shift when rows are inserted.
    const Graph::ObjectID topElement = model.snapshot(topRow)->objectId;

    std::vector<std::string> fetched;
    // The replies hang under t1_c299, the comment just before the placeholder.
    for (const auto& child : children) fetched.push_back(json.comment(child, 1, "t1_c299"));
    service.on("/api/morechildren", Reply::json(200, CommentJson::moreChildren(fetched)));
    controller->expand(placeholder);
    // 400 rows, minus the placeholder, plus the 20 replies, gives 419.
    ASSERT_TRUE(waitUntil([&] { return model.comments().rowCount() == 400 - 1 + 20; }, 10s));
    TestSupport::spin(300ms);  // rendered bodies arrive and rows grow
    // The element that was at the top of the viewport is still at the top.
    EXPECT_EQ(list->indexAt(QPoint(5, 5)).row(), model.rowOf(topElement));
}

// The replies an expansion brings below the view are sized by an estimate for its frame, then
// measured: every row ends at its measured height, and what the reader saw stays put.
TEST_F(PostView, RepliesBelowTheViewAreMeasuredOnceTheExpansionIsShown) {
    const auto children = ids("k", 20);
    QMainWindow window;
    // A short window with only 40 entries, so the expansion at entry 6 puts most of the new
    // replies below the viewport.
    auto controller = showThread(window, topLevel(40, 6, children), QSize(600, 500));
    auto& model = controller->model();
    PostDetailListView* list = controller->listView();
    const auto& heights = controller->delegate().layouts();
    auto width = [&] { return list->viewport()->width(); };

    const int placeholder = model.commentRow(6);
    list->scrollTo(model.index(placeholder), QAbstractItemView::PositionAtBottom);
    QApplication::processEvents();
    const int topRow = list->indexAt(QPoint(5, 5)).row();
    // Both the row and its y position are kept, to check that nothing above the reader moved.
    const int topY = list->visualRect(model.index(topRow)).top();

    std::vector<std::string> fetched;
    for (const auto& child : children) {
        fetched.push_back(json.comment(child, 1, "t1_c5", {},
                                       "A reply long enough to wrap over a few lines of the "
                                       "list, so that its height is not a single line's."));
    }
    service.on("/api/morechildren", Reply::json(200, CommentJson::moreChildren(fetched)));
    controller->expand(placeholder);
    ASSERT_TRUE(waitUntil([&] { return model.comments().rowCount() == 40 - 1 + 20; }, 10s));
    // 40 rows, minus the placeholder, plus 20 replies, gives 59; all of them must be measured at
    // the current width.
    ASSERT_TRUE(waitUntil([&] { return heights.measuredCount(width()) >= 59; }, 10s));
    TestSupport::spin(300ms);
    // Every row ends at its measured height, not at the estimate it was first given.
    expectRowsAtMeasuredHeights(*controller);
    EXPECT_EQ(list->indexAt(QPoint(5, 5)).row(), topRow);
    EXPECT_EQ(list->visualRect(model.index(topRow)).top(), topY);
    TestSupport::saveScreenshot(window, "detail-expanded-below-the-view");
}

// The list reads each row's height from its last measurement while the row's element stays on
// it: an expansion above moves the measurements along with their rows, and a comment whose text
// changes far below is laid out at its new height.
TEST_F(PostView, RowsKeepTheirHeightsAcrossAnExpansionAndAChangedComment) {
    const auto children = ids("k", 20);
    QMainWindow window;
    // The placeholder is near the top, so each row after it moves by 19 when it is expanded.
    auto controller = showThread(window, topLevel(400, 5, children), QSize(600, 800));
    auto& model = controller->model();
    PostDetailListView* list = controller->listView();
    const auto& heights = controller->delegate().layouts();
    auto width = [&] { return list->viewport()->width(); };

    std::vector<std::string> fetched;
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Replies of different heights, so that a measurement left on the wrong row shows.
        fetched.push_back(json.comment(children[i], 1, "t1_c4", {},
                                       std::string(1 + 40 * (i % 4), 'w') + " reply"));
    }
    service.on("/api/morechildren", Reply::json(200, CommentJson::moreChildren(fetched)));
    controller->expand(model.commentRow(5));
    ASSERT_TRUE(waitUntil([&] { return model.comments().rowCount() == 400 - 1 + 20; }, 10s));
    // 400 rows, minus the placeholder, plus 20 replies, gives 419 measured rows.
    ASSERT_TRUE(waitUntil([&] { return heights.measuredCount(width()) >= 419; }, 10s));
    TestSupport::spin(300ms);
    expectRowsAtMeasuredHeights(*controller);

    // A comment far below the expansion, edited after every row was measured.
    const int row = model.commentRow(300);
    const Graph::ObjectID element = model.snapshot(row)->objectId;
    const int before = list->visualRect(model.index(row)).height();
    std::string longer;
    for (int i = 0; i < 30; ++i) longer += "A comment edited to run over many more lines. ";
    // The comment is edited through the fixture's view context, as the rows do.
    RedditCommentElement changed(view(), element);
    RedditComment(view(), *changed.comment()).setBody(longer);
    changed.setDepth(1);  // the row follows its element
    // The row is found again by its element, and must become taller than before the edit.
    ASSERT_TRUE(waitUntil(
        [&] { return list->visualRect(model.index(model.rowOf(element))).height() > before; },
        10s));
    TestSupport::spin(300ms);
    expectRowsAtMeasuredHeights(*controller);
}

// A long thread keeps the laid-out texts of the recent rows only: scrolled back to the top, the
// rows let go are laid out again before the frame paints them, never while it paints.
TEST_F(PostView, RowsLetGoAreLaidOutAgainBeforeTheyArePainted) {
    QMainWindow window;
    // More rows than the delegate keeps laid out, by 200, so reading to the end must let go of the
    // first rows' texts.
    const int count = int(PostDetailRowDelegate::defaultLayoutsKept) + 200;
    auto controller = showThread(window, topLevel(count), QSize(600, 800));
    auto& model = controller->model();
    PostDetailListView* list = controller->listView();
    const auto& delegate = controller->delegate();
    const int width = list->viewport()->width();
    // Read to the end, a screen at a time.
    QScrollBar* bar = list->verticalScrollBar();
    // Half a viewport per step with a repaint at each step, so every row is painted and laid out
    // on the way down.
    for (int value = 0; value <= bar->maximum(); value += list->viewport()->height() / 2) {
        bar->setValue(value);
        list->viewport()->repaint();
    }
    // After reading to the end, the first comment row has no laid-out text kept at this width.
    ASSERT_EQ(delegate.layouts().laidOut(*delegate.keyOf(model.commentRow(0), width)), nullptr)
        << "the first row's texts were let go";

    list->scrollToTop();
    // grab paints the viewport synchronously, so the checks below see what that paint laid out.
    list->viewport()->grab();
    int painted = 0;
    for (int i = 0; i < count; ++i) {
        const QModelIndex index = model.index(model.commentRow(i));
        // Rows below the viewport end the scan, and rows above it are skipped.
        if (list->visualRect(index).top() >= list->viewport()->height()) break;
        if (list->visualRect(index).bottom() < 0) continue;
        ++painted;
        // Each row that was painted has its laid-out text, which shows it was laid out again
        // before or during this frame.
        EXPECT_NE(delegate.layouts().laidOut(*delegate.keyOf(index.row(), width)), nullptr) << i;
    }
    // More than three rows must have been checked, so the test can't pass by looking at almost
    // nothing.
    EXPECT_GT(painted, 3);
}

// A narrower list measures every row again (taller rows), from the top; the reader stays where
// they were.
TEST_F(PostView, ANewWidthKeepsTheListsPlaceInALongThread) {
    QMainWindow window;
    auto controller = showThread(window, topLevel(400), QSize(600, 800));
    auto& model = controller->model();
    PostDetailListView* list = controller->listView();
    const auto& heights = controller->delegate().layouts();

    // Element 300 at the top puts the reader deep in the thread.
    list->scrollTo(model.index(model.commentRow(300)), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    const int topRow = list->indexAt(QPoint(5, 5)).row();
    ASSERT_GT(topRow, 250);

    // At 450 wide the text wraps more, so every row is measured again and grows taller.
    window.resize(450, 800);
    // Waits until all 400 rows have been measured at the new viewport width.
    ASSERT_TRUE(
        waitUntil([&] { return heights.measuredCount(list->viewport()->width()) >= 400; }, 10s));
    TestSupport::spin(300ms);
    EXPECT_EQ(list->indexAt(QPoint(5, 5)).row(), topRow);
    TestSupport::saveScreenshot(window, "detail-long-thread-narrowed");
}

// Whether a view heard of the model's changes before the delegate was made or after must not
// matter: whenever a view hears that rows came or went and asks, the delegate answers each
// measured row from the row's own entry, the entries having moved with their rows.
enum class HeardFirst { view, delegate };

// googletest calls this to print the parameter in failure messages.
void PrintTo(HeardFirst first, std::ostream* out) {
    *out << (first == HeardFirst::view ? "the view" : "the delegate");
}

// Parameterised on which side connects to the model's row signals first.
class DelegateRows : public DetailTest, public ::testing::WithParamInterface<HeardFirst> {};

TEST_P(DelegateRows, FollowTheRowsWhicheverHeardOfAChangeFirst) {
    const auto children = ids("k", 3);
    serveTenRowsWithPlaceholder(children);
    const auto p = post();
    auto context = view();
    auto appearance = services.appearance;
    // Builds the styling of Markdown for a given text size adjustment from the appearance; the
    // copies in the lambda keep it usable after this scope.
    const MarkdownCache markdown([appearance](double adjustment) {
        return appearance->markdownStylingConfiguration(adjustment);
    });
    PostDetailListModel model(
        [context, appearance, markdown](Graph::ObjectID element) {
            return CommentRowSnapshot::of(RedditCommentElement(context, element), *appearance,
                                          markdown, PostTexts(),
                                          CommentRowSnapshot::BodyRendering::fromCacheOnly);
        },
        markdown);
    model.comments().setPropertiesNotShown({"index"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The model shows the comment rows of the post, with no view attached.
    model.comments().show(context, Queries::commentRowsOfPost(p.objectID()));

    constexpr int width = 400;
    std::unique_ptr<PostDetailRowDelegate> delegate;
    int asked = 0;
    // The height each element was measured at.
    std::map<Graph::ObjectID, int> measured;
    // What a view does once it hears: asks each row's height.
    auto askEveryMeasuredRow = [&] {
        // For each comment row whose element was measured, the delegate's known height at the
        // row's current position must equal that element's measurement. Rows not measured yet are
        // skipped.
        for (int i = 0; i < model.comments().rowCount(); ++i) {
            const auto element = measured.find(model.comments().objectId(i));
            if (element == measured.end()) continue;
            ++asked;
            EXPECT_EQ(delegate->knownRowHeight(model.commentRow(i), width), element->second) << i;
        }
    };
    // The delegate is made over the same model, with colours and images from the resources.
    auto makeDelegate = [&] {
        const auto colors = NamedColors::fromResources();
        delegate = std::make_unique<PostDetailRowDelegate>(
            model, StyledTextDocument(colors, NamedImages::fromResources()), colors);
    };
    auto connectView = [&] {
        // Qt calls the slots connected to a signal in the order they were connected. These
        // connections therefore run before or after any that the delegate makes when it is built,
        // depending on the parameter.
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, &model,
                         askEveryMeasuredRow);
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model, askEveryMeasuredRow);
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model, askEveryMeasuredRow);
    };
    if (GetParam() == HeardFirst::view) {
        connectView();
        makeDelegate();
    } else {
        makeDelegate();
        connectView();
    }

    // The bag holds the subscriptions for the rest of the test; the loads themselves are not
    // awaited through it.
    Basalt::DisposeBag loads;
    sync->loadComments(p.objectID())
        .subscribe([](Basalt::Unit) {}, [](const Threadwork::RedditError&) {})
        .store(loads);
    ASSERT_TRUE(waitUntil([&] { return model.comments().rowCount() == 10; }, 10s));
    QStyleOptionViewItem option;
    // A width of 400 with no height: sizeHint measures each row at that width.
    option.rect = QRect(0, 0, width, 0);
    for (int i = 0; i < 10; ++i) {
        measured[model.comments().objectId(i)] =
            delegate->sizeHint(option, model.index(model.commentRow(i))).height();
    }

    // The placeholder's row goes and its replies come, before the rows after it.
    const Graph::ObjectID placeholder = model.comments().objectId(4);
    std::vector<Threadwork::ThingId> wanted;
    std::vector<std::string> fetched;
    for (const auto& child : children) {
        // The replies are asked for as comment identifiers, matching the children served below.
        wanted.push_back({Threadwork::ThingType::Case::comment, child});
        fetched.push_back(json.comment(child, 1, "t1_c3"));
    }
    service.on("/api/morechildren", Reply::json(200, CommentJson::moreChildren(fetched)));
    // Reset so that only the questions asked during the expansion are counted.
    asked = 0;
    sync->loadMoreComments(p.objectID(), placeholder, wanted)
        .subscribe([](Basalt::Unit) {}, [](const Threadwork::RedditError&) {})
        .store(loads);
    // 10 rows, minus the placeholder, plus 3 replies, gives 12.
    ASSERT_TRUE(waitUntil([&] { return model.comments().rowCount() == 10 - 1 + 3; }, 10s));
    // Nine measured rows remain once the placeholder goes, and each of the three signals asks all
    // nine at least once: 3 × 9 = 27.
    EXPECT_GE(asked, 3 * 9) << "asked when the row was about to go, was gone, and the replies came";
    // A last check after every signal has been handled.
    askEveryMeasuredRow();
}

// Both orders run under readable names, ViewFirst and DelegateFirst.
INSTANTIATE_TEST_SUITE_P(PostView, DelegateRows,
                         ::testing::Values(HeardFirst::view, HeardFirst::delegate),
                         [](const ::testing::TestParamInfo<HeardFirst>& info) {
                             return std::string(info.param == HeardFirst::view ? "ViewFirst"
                                                                               : "DelegateFirst");
                         });

TEST_F(PostView, AFailedExpansionStopsTheSpinnerAndKeepsTheRow) {
    serveTenRowsWithPlaceholder(ids("k", 3));
    auto p = post();
    auto controller = postView(p);
    auto& model = controller->model();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(waitUntil([&] { return model.comments().rowCount() == 10; }, 10s));
    // The expansion fails with a server error.
    service.on("/api/morechildren", Reply::json(500, R"({"message": "Internal Server Error"})"));

    const int placeholder = model.commentRow(4);
    const QModelIndex row = model.index(placeholder);
    controller->expand(placeholder);
    EXPECT_TRUE(model.data(row, PostDetailListModel::expandingRole).toBool());
    // Pressing again while the first request is running sends nothing; the single request checked
    // below confirms it.
    controller->expand(placeholder);  // pressed again while loading: nothing more
    ASSERT_TRUE(waitUntil(
        [&] { return !model.data(row, PostDetailListModel::expandingRole).toBool(); }, 10s));
    EXPECT_EQ(service.requests("/api/morechildren").size(), 1u);
    EXPECT_FALSE(controller->listView()->spinnersTurning());
    EXPECT_EQ(model.comments().rowCount(), 10);
    EXPECT_EQ(model.kind(placeholder), Kind::more);
    // A failed request leaves the row in place as a placeholder, with this failure text.
    EXPECT_EQ(model.data(row, PostDetailListModel::expansionFailureRole).toString(),
              "Couldn't load more comments.");

    // An answer with nothing in it keeps the row too, and says so.
    service.on("/api/morechildren", Reply::json(200, CommentJson::moreChildren({})));
    controller->expand(placeholder);
    // Expanding again clears the earlier failure at once, before the new answer arrives.
    EXPECT_TRUE(model.data(row, PostDetailListModel::expansionFailureRole).toString().isEmpty());
    ASSERT_TRUE(waitUntil(
        [&] {
            return model.data(row, PostDetailListModel::expansionFailureRole).toString() ==
                   "Nothing more could be loaded.";
        },
        10s));
    EXPECT_EQ(model.comments().rowCount(), 10);
    EXPECT_EQ(model.kind(placeholder), Kind::more);
    // The row's display text ends with "Retry", so the row says that it can be pressed again.
    EXPECT_TRUE(model.data(row, Qt::DisplayRole).toString().endsWith("Retry"));

    // And it can be pressed again.
    service.on("/api/morechildren",
               Reply::json(200, CommentJson::moreChildren({json.comment("k0", 1, "t1_c3")})));
    controller->expand(placeholder);
    // A non-empty answer replaces the placeholder with the reply in that same row.
    EXPECT_TRUE(waitUntil([&] { return shown(model, placeholder) == "t1_k0"; }, 10s));
}

// Another load of the same thread changes the comment records, not the rows: the rows shown
// follow them.
TEST_F(PostView, ARowFollowsItsCommentsRecord) {
    serveTenRowsWithPlaceholder(ids("k", 3));
    auto p = post();
    auto controller = postView(p);
    auto& model = controller->model();
    ASSERT_TRUE(waitUntil([&] { return model.comments().rowCount() == 10; }, 10s));
    const CommentRowSnapshot before = *model.snapshot(model.commentRow(0));
    const auto element = before.objectId;
    // The edit is made in a separate background context, so the view learns of it only through the
    // saved store.
    auto writer = container->newBackgroundContext().value();
    writer->performAndWait([&] {
        RedditComment comment(writer, *RedditCommentElement(writer, element).comment());
        comment.setBody("Edited elsewhere");
        comment.setNumberOfUpvotes(4242);
        // ASSERT inside the block only leaves the block; the wait below then fails if the save did
        // not happen.
        ASSERT_TRUE(writer->save().ok());
    });
    ASSERT_TRUE(waitUntil(
        [&] { return model.snapshot(model.rowOf(element))->bodyMarkdown == "Edited elsewhere"; },
        10s));
    const CommentRowSnapshot* after = model.snapshot(model.rowOf(element));
    // Only the body and the upvote count changed, so a different subtitle comes from the new
    // count.
    EXPECT_NE(after->subtitle.plainText(), before.subtitle.plainText());
}

TEST_F(PostView, StoredCommentsShowAtOnceWithoutARequest) {
    serveTenRowsWithPlaceholder(ids("k", 3));
    auto p = post();
    {
        // The first view fetches and stores the comments. It is destroyed at the end of the block,
        // before the second view is made.
        auto first = postView(p);
        ASSERT_TRUE(waitUntil([&] { return first->model().comments().rowCount() == 10; }, 10s));
        ASSERT_TRUE(waitUntil([&] { return !first->isLoadingRowVisible(); }));
    }
    // Forgets the first view's requests, so that the check below counts only the second view's.
    service.clearRequests();
    auto again = postView(p);
    // The stored rows are present as soon as the view is built, without waiting.
    EXPECT_EQ(again->model().comments().rowCount(), 10);
    EXPECT_FALSE(again->isLoadingRowVisible());
    EXPECT_TRUE(again->listView()->isRowHidden(again->model().stateRow()));
    // Gives any late fetch time to appear before asserting that there was none.
    TestSupport::spin(100ms);
    EXPECT_TRUE(service.requests("/comments/45xjdr").empty());
}

TEST_F(PostView, AFailedCommentFetchHidesTheLoadingRowAndLogs) {
    service.on("/comments/45xjdr", Reply::json(500, R"({"message": "Internal Server Error"})"));
    auto p = post();
    auto controller = postView(p);
    ASSERT_TRUE(waitUntil([&] { return !controller->isLoadingRowVisible(); }, 10s));
    EXPECT_EQ(controller->model().comments().rowCount(), 0);
    bool logged = false;
    // The failure must be logged with a message that starts with this prefix; the fixture's
    // capture collects the logged lines.
    for (const auto& line : capture.lines())
        logged |= line.message.rfind("Failed to fetch comments for link t3_45xjdr: ", 0) == 0;
    EXPECT_TRUE(logged);
}

// The texts of the header and of a comment opened for selecting are drawn in the scheme of
// the window they are in, not in the other one.
TEST_F(PostView, TextsTakeTheColoursOfTheWindowsScheme) {
    service.on("/comments/45xjdr",
               Reply::json(200, json.comments({json.comment("a", 0, "t3_45xjdr")})));
    auto p = post("t3_45xjdr", "A title");
    QMainWindow window;
    auto* controller = postView(p).release();
    window.setCentralWidget(controller);
    window.resize(600, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto& model = controller->model();
    ASSERT_TRUE(waitUntil([&] { return model.comments().rowCount() == 1; }, 10s));
    const NamedColors colors = NamedColors::fromResources();
    // The expected colour is the control text colour for the scheme that the window's palette
    // gives.
    const ColorScheme scheme = colorSchemeOf(window.palette());
    auto firstColor = [](QTextDocument* document) {
        QTextCursor cursor(document);
        // Moves past the first character, so that charFormat reports that character's format and
        // not the format before it.
        cursor.movePosition(QTextCursor::NextCharacter);
        return cursor.charFormat().foreground().color();
    };
    auto* title = controller->header()->titleView();
    ASSERT_EQ(title->toPlainText(), "A title");
    EXPECT_EQ(firstColor(title->document()), colors.color(ColorRole::controlText, scheme));

    auto* list = controller->listView();
    const QModelIndex comment = model.index(model.commentRow(0));
    // A double click on the comment opens its text in an editor placed on the row.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(comment).center());
    auto* editor = qobject_cast<QTextBrowser*>(list->indexWidget(comment));
    ASSERT_TRUE(editor);
    EXPECT_EQ(firstColor(editor->document()), colors.color(ColorRole::controlText, scheme));
}

// Narrowing the window wraps the post's text onto more lines: its view takes the height they
// need, not the one it had at the former width.
TEST_F(PostView, ThePostsTextGrowsWhenTheWindowNarrows) {
    service.on("/comments/45xjdr", Reply::json(200, json.comments({})));
    auto p = post("t3_45xjdr", "A title");
    std::string text;
    for (int i = 0; i < 12; ++i) text += "A sentence long enough to wrap in a narrow window. ";
    p.setSelftext(text);
    store->save();
    QMainWindow window;
    auto* controller = postView(p).release();
    window.setCentralWidget(controller);
    window.resize(760, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    StyledTextView* body = controller->header()->bodyView();
    // Waits until the body is visible, has its text, meets the width condition, and is exactly as
    // high as heightForWidth says that width needs.
    auto laidOut = [&](auto&& atWidth) {
        return waitUntil(
            [&] {
                return body->isVisible() && body->toPlainText().contains("sentence") &&
                       atWidth(body->width()) &&
                       body->height() == body->heightForWidth(body->width());
            },
            5s);
    };
    // At the first size any width will do; it only has to be laid out.
    ASSERT_TRUE(laidOut([](int) { return true; }));
    const QSize wide = body->size();
    window.resize(430, 900);
    // The body must first narrow, and then reach the height its text needs at the new width.
    EXPECT_TRUE(laidOut([&](int width) { return width < wide.width(); }))
        << body->width() << " wide, " << body->height() << " high, its text needs "
        << body->heightForWidth(body->width());
    EXPECT_GT(body->height(), wide.height());
}

// The reader votes, then opens another post before the service answers: the service may have
// applied the vote already, so it is not taken back.
TEST_F(PostView, AVoteSurvivesOpeningAnotherPost) {
    serveTenRowsWithPlaceholder(ids("k", 3));
    service.on("/comments/other", Reply::json(200, json.comments({})));
    // The vote's answer is parked, so the reader can open another post while the vote is still in
    // flight.
    service.on("/api/vote", Reply::json(200, "{}").parked());
    auto voted = post();
    auto controller = postView(voted);
    controller->header()->upvoteButton()->click();
    // The vote request has reached the service and is being held.
    ASSERT_TRUE(waitUntil([&] { return service.parkedCount() == 1; }, 10s));
    controller->setPost(post("t3_other", "Another post"));
    TestSupport::spin(100ms);
    service.releaseParked();
    EXPECT_TRUE(waitUntil([&] { return voted.voteStatus() == RedditPost::VoteStatus::up; }, 10s));
    // Waits a little longer to show that the vote is not reverted after it succeeded.
    TestSupport::spin(100ms);
    EXPECT_EQ(voted.voteStatus(), RedditPost::VoteStatus::up);
}

TEST_F(PostView, TheHeadersVoteButtonVotes) {
    serveTenRowsWithPlaceholder(ids("k", 3));
    service.on("/api/vote", Reply::json(200, "{}"));
    auto controller = postView(post());
    auto* up = controller->header()->upvoteButton();
    ASSERT_TRUE(up);
    EXPECT_FALSE(up->isActive());
    up->click();
    ASSERT_TRUE(waitUntil([&] { return !service.requests("/api/vote").empty(); }, 10s));
    const auto vote = service.requests("/api/vote").front();
    // The direction may be sent in the body or in the query; either way, 1 means an upvote.
    EXPECT_TRUE(vote.body.contains("dir=1") || vote.query.queryItemValue("dir") == "1")
        << vote.body.toStdString();
    const auto shownPost = controller->post();
    EXPECT_TRUE(
        waitUntil([&] { return shownPost.voteStatus() == RedditPost::VoteStatus::up; }, 10s));
    // The header hears of the vote the background saved through the subscription it had.
    EXPECT_TRUE(waitUntil([&] { return up->isActive(); }, 10s));
    EXPECT_TRUE(up->showsHighlighted());
    EXPECT_FALSE(controller->header()->downvoteButton()->isActive());

    // A second click on an active upvote sends another request and sets the vote back to neutral.
    up->click();  // takes the vote back
    ASSERT_TRUE(waitUntil([&] { return service.requests("/api/vote").size() == 2; }, 10s));
    EXPECT_TRUE(waitUntil([&] { return !up->isActive(); }, 10s));
    EXPECT_EQ(shownPost.voteStatus(), RedditPost::VoteStatus::neutral);
}

// A: A1 (A1a), A2; B; C (C1).
class CommentKeys : public DetailTest {
protected:
    // Builds the thread in the tree comment above: seven rows in all. The window is made active
    // and the list focused, because key clicks only reach a focused widget in an active window.
    void SetUp() override {
        const std::string a1 = json.comment("a1", 1, "t1_a", {json.comment("a1a", 2, "t1_a1")});
        const std::string a =
            json.comment("a", 0, "t3_45xjdr", {a1, json.comment("a2", 1, "t1_a")});
        const std::string c = json.comment("c", 0, "t3_45xjdr", {json.comment("c1", 1, "t1_c")});
        service.on("/comments/45xjdr",
                   Reply::json(200, json.comments({a, json.comment("b", 0, "t3_45xjdr"), c})));
        controller = postView(post());
        window.setCentralWidget(controller.get());
        controller->setParent(&window);
        window.resize(600, 800);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(waitUntil([&] { return controller->model().comments().rowCount() == 7; }, 10s));
        list()->setFocus();
        ASSERT_TRUE(list()->hasFocus());
    }
    // After release, the window, as the controller's parent, deletes it when the fixture is
    // destroyed.
    void TearDown() override { controller.release(); }

    PostDetailListView* list() { return controller->listView(); }
    // The identifier of the comment in the list's current row, for example "t1_a1".
    std::string current() { return shown(controller->model(), list()->currentIndex().row()); }
    // The row of the tree's element `i`: a (0), a1 (1), a1a (2), a2 (3), b (4), c (5), c1 (6).
    int row(int i) const { return controller->model().commentRow(i); }
    void press(Qt::Key key) { QTest::keyClick(list(), key); }

    QMainWindow window;
    std::unique_ptr<PostDetailViewController> controller;
};

TEST_F(CommentKeys, UpAndDownMoveBetweenCommentsSkippingCollapsedReplies) {
    // From the start, Down goes to the first comment, a.
    press(Qt::Key_Down);
    EXPECT_EQ(current(), "t1_a");
    press(Qt::Key_Down);
    EXPECT_EQ(current(), "t1_a1");
    press(Qt::Key_Up);
    EXPECT_EQ(current(), "t1_a");

    // Left collapses a: its three replies a1, a1a and a2 are hidden, and the row reports 3 hidden
    // replies.
    press(Qt::Key_Left);
    auto& model = controller->model();
    EXPECT_TRUE(model.isCollapsed(row(0)));
    EXPECT_EQ(model.data(model.index(row(0)), PostDetailListModel::hiddenReplyCountRole).toInt(),
              3);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(list()->isRowHidden(row(i))) << i;
    EXPECT_FALSE(list()->isRowHidden(row(4)));
    press(Qt::Key_Down);
    // With a collapsed, the next comment down is b.
    EXPECT_EQ(current(), "t1_b") << "the hidden replies are skipped";
    press(Qt::Key_Up);
    EXPECT_EQ(current(), "t1_a");

    // Right expands a again, and Down goes back into its replies.
    press(Qt::Key_Right);
    EXPECT_FALSE(model.isCollapsed(row(0)));
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(list()->isRowHidden(row(i))) << i;
    press(Qt::Key_Down);
    EXPECT_EQ(current(), "t1_a1");
}

TEST_F(CommentKeys, NAndPJumpBetweenTopLevelComments) {
    // N goes from one top-level comment to the next: a, b, c.
    press(Qt::Key_N);
    EXPECT_EQ(current(), "t1_a");
    press(Qt::Key_N);
    EXPECT_EQ(current(), "t1_b");
    press(Qt::Key_N);
    EXPECT_EQ(current(), "t1_c");
    press(Qt::Key_N);
    EXPECT_EQ(current(), "t1_c") << "no top-level comment after the last";
    press(Qt::Key_P);
    EXPECT_EQ(current(), "t1_b");
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(current(), "t1_c1");
    // P from the reply c1 goes to c, its own top-level comment, not to b.
    press(Qt::Key_P);
    EXPECT_EQ(current(), "t1_c") << "from a reply, its own top-level comment is the previous one";
}

TEST_F(CommentKeys, CollapsingIsOnlyShownNeverStored) {
    press(Qt::Key_N);
    press(Qt::Key_Left);
    ASSERT_TRUE(controller->model().isCollapsed(row(0)));
    // Another view of the same post shows every row.
    auto other = postView(controller->post());
    ASSERT_EQ(other->model().comments().rowCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(other->listView()->isRowHidden(other->model().commentRow(i)));
    EXPECT_FALSE(other->model().hasCollapsedRows());
}

TEST_F(CommentKeys, LeftOnACommentWithoutRepliesChangesNothing) {
    press(Qt::Key_N);
    press(Qt::Key_N);
    ASSERT_EQ(current(), "t1_b");
    // b has no replies, so Left leaves it as it is.
    press(Qt::Key_Left);
    EXPECT_FALSE(controller->model().isCollapsed(row(4)));
}

TEST_F(CommentKeys, CopyTakesTheCurrentCommentsText) {
    press(Qt::Key_N);
    QApplication::clipboard()->clear();
    // Ctrl+C on the list copies the current comment's body as plain text.
    QTest::keyClick(list(), Qt::Key_C, Qt::ControlModifier);
    const auto* shown = controller->model().snapshot(row(0));
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->body.plainText().isEmpty());
    // The body is checked to be non-empty first, so that two empty strings can't match.
    EXPECT_EQ(QApplication::clipboard()->text(), shown->body.plainText());
}

TEST_F(CommentKeys, EveryCommandIsAnActionOfTheView) {
    const std::vector<std::pair<QAction*, QKeySequence>> expected{
        {list()->previousCommentAction(), QKeySequence(Qt::Key_Up)},
        {list()->nextCommentAction(), QKeySequence(Qt::Key_Down)},
        {list()->collapseAction(), QKeySequence(Qt::Key_Left)},
        {list()->expandAction(), QKeySequence(Qt::Key_Right)},
        {list()->nextTopLevelAction(), QKeySequence(Qt::Key_N)},
        {list()->previousTopLevelAction(), QKeySequence(Qt::Key_P)},
    };
    // Each command is an action on the list, with its key as the shortcut, working while the list
    // or a child of it has focus.
    for (const auto& [action, key] : expected) {
        EXPECT_TRUE(list()->actions().contains(action)) << action->text().toStdString();
        EXPECT_EQ(action->shortcut(), key);
        EXPECT_EQ(action->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    }
}

// Receives the addresses QDesktopServices would give the browser.
class OpenedLinks : public QObject {
    Q_OBJECT
public:
    // The addresses received, in the order they were opened.
    std::vector<QUrl> opened;
public slots:
    // setUrlHandler calls this by its slot name, so it must stay a slot of a class with Q_OBJECT.
    void open(const QUrl& url) { opened.push_back(url); }
};

TEST_F(PostView, AClickOnALinkInACommentOpensIt) {
    const std::string body = "Read [the guide](http://guide.example.test/start) first.";
    service.on("/comments/45xjdr",
               Reply::json(200, json.comments({json.comment("a", 0, "t3_45xjdr", {}, body)})));
    OpenedLinks links;
    // Sends http addresses to the object above instead of to the system browser.
    QDesktopServices::setUrlHandler("http", &links, "open");
    QMainWindow window;
    auto controller = postView(post()).release();
    window.setCentralWidget(controller);
    window.resize(600, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto& model = controller->model();
    ASSERT_TRUE(waitUntil([&] { return model.comments().rowCount() == 1; }, 10s));
    auto* list = controller->listView();
    const int comment = model.commentRow(0);
    // The body renders off the GUI thread once the row is painted.
    ASSERT_TRUE(waitUntil(
        [&] {
            // Update schedules a paint, and the body only renders once its row is painted.
            list->viewport()->update();
            return model.snapshot(comment)->bodyRendered;
        },
        10s));
    TestSupport::spin(50ms);

    const QRect row = list->visualRect(model.index(comment));
    QPoint onLink;
    // Scans the row on a 2-pixel grid for the first point with a link and stops there.
    for (int y = row.top(); y <= row.bottom() && onLink.isNull(); y += 2)
        for (int x = row.left(); x <= row.right() && onLink.isNull(); x += 2)
            if (!list->linkAt({x, y}).isEmpty()) onLink = {x, y};
    ASSERT_FALSE(onLink.isNull()) << "no link drawn in the row";
    QTest::mouseMove(list->viewport(), onLink);
    // Hovering over a link shows the pointing hand cursor.
    EXPECT_EQ(list->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onLink);
    // The handler is removed before the ASSERT below, because a failing ASSERT returns at once and
    // would leave the handler set.
    QDesktopServices::unsetUrlHandler("http");
    ASSERT_EQ(links.opened.size(), 1u);
    EXPECT_EQ(links.opened[0], QUrl("http://guide.example.test/start"));
}

TEST_F(PostView, ADoubleClickOpensTheCommentsTextForSelecting) {
    service.on("/comments/45xjdr",
               Reply::json(200, json.comments({json.comment("a", 0, "t3_45xjdr")})));
    QMainWindow window;
    auto controller = postView(post()).release();
    window.setCentralWidget(controller);
    window.resize(600, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto& model = controller->model();
    ASSERT_TRUE(waitUntil([&] { return model.comments().rowCount() == 1; }, 10s));
    auto* list = controller->listView();
    const QModelIndex comment = model.index(model.commentRow(0));
    const QPoint inRow = list->visualRect(comment).center();
    // The double click opens a read-only browser on the row showing the comment's plain text.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, inRow);
    auto* editor = qobject_cast<QTextBrowser*>(list->indexWidget(comment));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_EQ(editor->toPlainText(), model.snapshot(comment.row())->body.plainText());
    editor->selectAll();
    QApplication::clipboard()->clear();
    // With the editor open, the list's copy action copies the editor's selection.
    list->copyAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), editor->textCursor().selectedText());
    // Another row closes it.
    list->setCurrentIndex(model.index(model.headerRow()));
    EXPECT_EQ(list->indexWidget(comment), nullptr);
}

}  // namespace

#include "PostDetailViewTests.moc"
