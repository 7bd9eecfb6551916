/*
 * Saves screenshots of the post detail views in the light and the dark palette, for the states
 * worth looking at. These are a self post with a table, code and a thread twelve levels deep, wide
 * tables at two widths, the empty and loading pane, and the notices for a timed-out load, failed
 * comments and no comments. Each case serves a canned thread and shows the view in a window. It
 * waits until the visible rows have rendered their bodies, spins briefly so that the last paint
 * settles, and then saves the screenshot. Bodies render off the GUI thread only once painted, so
 * each wait repaints the viewport on every poll.
 */
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include "DetailTesting.h"
#include "Tavrin/presentation/PostDetailOrEmptyViewModel.h"
#include "Tavrin/ui/detail/PostDetailHeaderView.h"
#include "Tavrin/ui/detail/PostDetailListView.h"
#include "Tavrin/ui/detail/PostDetailOrEmptyViewController.h"
#include "Tavrin/ui/detail/PostDetailPlaceholderViews.h"
#include "Tavrin/ui/detail/StyledTextView.h"
#include "Tavrin/ui/support/FailureView.h"
#include "Tavrin/ui/support/ProgressIndicatorView.h"
#include "demo/DemoWorld.h"
#include "support/Screenshots.h"

using namespace Tavrin;
using namespace DetailTesting;
using TestSupport::Reply;
using TestSupport::waitUntil;

namespace {

// Markdown for the post's own text: a table with two right-aligned columns, a fenced code block, a
// quote and a bulleted list.
const char* const selfText =
    "Numbers from the last run, before and after the change:\n\n"
    "| Case | Before | After |\n|---|---:|---:|\n| cold start | 412 ms | 188 ms |\n"
    "| warm start | 96 ms | 41 ms |\n| scroll frame | 11.2 ms | 4.9 ms |\n\n"
    "The loop that mattered:\n\n```\nfor (auto& row : rows)\n    row.layout = "
    "cache.find(row.id);\n```\n\n"
    "> Measured on the same machine, *three* runs each.\n\n- fewer allocations\n- no relayout\n";

class PostDetailScreenshots : public DetailTest {
protected:
    // A self post with a table and code, and a thread nesting twelve levels deep.
    void serve() {
        // The chain is built from the deepest comment up. Each step wraps the previous string as
        // the only reply, so d1 ends up holding d2, which holds d3, and so on down to d12.
        std::string chain;
        for (int depth = 12; depth >= 1; --depth) {
            const std::string id = "d" + std::to_string(depth);
            // Depth 1 hangs off the top comment and every deeper one off the comment one level up.
            // For example, d5's parent is "t1_d4".
            const std::string parent = depth == 1 ? "t1_top" : "t1_d" + std::to_string(depth - 1);
            std::vector<std::string> replies;
            if (!chain.empty()) replies.push_back(chain);
            // At depth 3 a "more" placeholder joins the replies. Counting top, d1 to d12, this
            // placeholder and the second top-level comment gives the 15 rows waited for below.
            if (depth == 3) replies.push_back(CommentJson::more("m3", 4, 7, {"x1", "x2", "x3"}));
            // Every third level has a link and inline code, so that styled text shows at several
            // indents.
            chain = json.comment(id, depth, parent, replies,
                                 depth % 3 == 0 ? "A reply with a [link](https://example.com/a) "
                                                  "and `some code`, one level deeper."
                                                : "Agreed, and one level deeper still.");
        }
        const std::string top = json.comment(
            "top", 0, "t3_45xjdr", {chain},
            "This is the **top** comment.\n\n1. first point\n2. second point\n\n> a quote of the "
            "post");
        const std::string second =
            json.comment("second", 0, "t3_45xjdr", {}, "Another top-level comment.");
        service.on("/comments/45xjdr", Reply::json(200, json.comments({top, second})));
    }

    // Fails the test if saving gives back a null result, but carries on with the remaining shots.
    static void shoot(QWidget& widget, const QString& name) {
        EXPECT_FALSE(TestSupport::saveScreenshot(widget, name).isNull());
    }
};

TEST_F(PostDetailScreenshots, ASelfPostWithATableAndCodeAndADeepThread) {
    serve();
    auto p = post("t3_45xjdr", "Startup got twice as fast: what changed");
    p.setSelftext(selfText);
    p.setAuthorName("measurer");
    // The upvote and comment counts show in the header of the screenshot.
    p.setNumberOfUpvotes(1234);
    p.setNumberOfComments(15);
    store->save();
    TestSupport::inLightAndDark([&](const QString& scheme, const QPalette&) {
        QMainWindow window;
        // Released because setCentralWidget gives ownership of the widget to the window, which
        // deletes it.
        auto* controller = postView(p).release();
        window.setCentralWidget(controller);
        window.resize(760, 1000);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto& model = controller->model();
        ASSERT_TRUE(waitUntil([&] { return model.comments().rowCount() == 15; }, 10s))
            << model.rowCount();
        // Bodies render off the GUI thread once painted.
        auto* list = controller->listView();
        // Repaints first, because bodies only start rendering once their rows are painted. Any
        // visible comment row that isn't a placeholder and has no rendered body means the frame
        // isn't ready.
        auto visibleRendered = [&] {
            list->viewport()->repaint();
            for (int i = 0; i < model.comments().rowCount(); ++i) {
                const int row = model.commentRow(i);
                const auto* shown = model.snapshot(row);
                const bool visible =
                    list->visualRect(model.index(row)).intersects(list->viewport()->rect());
                if (visible && !shown->isMore && !shown->bodyRendered) return false;
            }
            return true;
        };
        ASSERT_TRUE(waitUntil(visibleRendered, 10s));
        // A short spin lets the paint that follows the last render reach the window before the
        // shot.
        TestSupport::spin(100ms);
        shoot(window, "detail-self-post-" + scheme);
        // Scrolls the tree's ninth element to the top so that the deeply nested part of the thread
        // fills the second shot.
        controller->listView()->scrollTo(model.index(model.commentRow(8)),
                                         QAbstractItemView::PositionAtTop);
        ASSERT_TRUE(waitUntil(visibleRendered, 10s));
        TestSupport::spin(100ms);
        shoot(window, "detail-deep-thread-" + scheme);

        // The placeholder's answer holds nothing: the row stays and says so, with Retry.
        service.on("/api/morechildren", Reply::json(200, CommentJson::moreChildren({})));
        int more = -1;
        // Finds the first placeholder row; the loop stops as soon as `more` is set.
        for (int i = 0; i < model.comments().rowCount() && more < 0; ++i)
            if (model.comments().row(i).isMore) more = model.commentRow(i);
        ASSERT_GE(more, 0);
        controller->expand(more);
        ASSERT_TRUE(waitUntil(
            [&] {
                // The failure text appears in the row's expansionFailureRole once the empty answer
                // has been handled.
                return !model.data(model.index(more), PostDetailListModel::expansionFailureRole)
                            .toString()
                            .isEmpty();
            },
            10s));
        TestSupport::spin(100ms);
        shoot(window, "detail-more-failed-" + scheme);
    });
}

// The demo world's welcome post, whose table ran a cell into the next column, and a comment
// with a table wider than the window, at two widths.
TEST_F(PostDetailScreenshots, TheWelcomePostsTableAndAWideTable) {
    // A demo world with one post per subreddit is enough for its welcome showcase, whose text
    // becomes the post's own text.
    const Demo::DemoWorld world({.postsPerSubreddit = 1});
    const std::string welcome = world.showcase(Demo::DemoWorld::Showcase::welcome).selftext;
    // The wide table mixes left, centre and right alignment, and has a long address with no spaces
    // that cannot wrap at spaces.
    const std::string wide =
        "Settings compared:\n\n"
        "| Setting | Default | What it changes |\n|:--|:-:|--:|\n"
        "| text size adjustment | 0 | every body and title of the post window grows or shrinks "
        "by this many points, while list prefixes keep their size |\n"
        "| link handling | **browser** | "
        "https://example.com/a/really/long/address/without/any/spaces/that/has/to/break |\n"
        "| `compact` | off | [rows](https://example.com/rows) take less room |\n";
    service.on("/comments/45xjdr",
               Reply::json(200, json.comments({json.comment("wide", 0, "t3_45xjdr", {}, wide),
                                               json.comment("after", 0, "t3_45xjdr", {},
                                                            "The row below the table.")})));
    auto p = post("t3_45xjdr", "Welcome to the demo world: every kind of post, in one place");
    p.setSelftext(welcome);
    store->save();
    TestSupport::inLightAndDark([&](const QString& scheme, const QPalette&) {
        QMainWindow window;
        auto* controller = postView(p).release();
        window.setCentralWidget(controller);
        window.resize(760, 1100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto& model = controller->model();
        // Two rows: the comment with the wide table and the one after it.
        ASSERT_TRUE(waitUntil([&] { return model.comments().rowCount() == 2; }, 10s));
        auto* list = controller->listView();
        const StyledTextView* body = controller->header()->bodyView();
        // Needs every comment to be rendered, not just the visible ones; there are only two.
        auto commentsRendered = [&] {
            list->viewport()->repaint();
            for (int i = 0; i < model.comments().rowCount(); ++i)
                if (!model.snapshot(model.commentRow(i))->bodyRendered) return false;
            return true;
        };
        // And the post's text, when in view, laid out at the window's width.
        auto rendered = [&] {
            // When the header is scrolled out of view, only the comments count. Otherwise the body
            // must be visible and as high as heightForWidth gives at its width, and the header row
            // must be exactly the header's height.
            if (!commentsRendered()) return false;
            const QRect header = list->visualRect(model.index(model.headerRow()));
            if (!header.intersects(list->viewport()->rect())) return true;
            return body->isVisible() && body->height() == body->heightForWidth(body->width()) &&
                   header.height() == controller->header()->height();
        };
        // The first shot is at the starting size, with the post's own table at the top.
        ASSERT_TRUE(waitUntil(commentsRendered, 10s));
        TestSupport::spin(100ms);
        shoot(window, "detail-table-welcome-" + scheme);
        // Each width is shot at a height of 700, scrolled so that the wide table starts at the
        // top. At 430 the table has to lay out well within the narrower width.
        for (const int width : {760, 430}) {
            window.resize(width, 700);
            list->scrollTo(model.index(model.commentRow(0)), QAbstractItemView::PositionAtTop);
            ASSERT_TRUE(waitUntil(rendered, 10s));
            TestSupport::spin(100ms);
            shoot(window, QStringLiteral("detail-table-wide-%1-%2").arg(width).arg(scheme));
        }
    });
}

// The pane with nothing selected, and loading a pasted post (its answer held back).
TEST_F(PostDetailScreenshots, ThePaneLoadingAPostAndEmpty) {
    TestSupport::inLightAndDark([&](const QString& scheme, const QPalette&) {
        PostDetailOrEmptyViewModel model;
        PostDetailOrEmptyViewController pane{model, services};
        pane.resize(600, 400);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        shoot(pane, "detail-pane-empty-" + scheme);
        // A parked reply is held back, so the load stays in progress while the shot is taken.
        service.on("/comments/45xjdr", Reply::json(200, "{}").parked());
        model.inputs().startLoadingPost("45xjdr");
        ASSERT_TRUE(pane.loadingView());
        EXPECT_TRUE(pane.loadingView()->loadingIndicator()->isAnimating());
        TestSupport::spin(100ms);
        shoot(pane, "detail-pane-loading-" + scheme);
        // Confirms that the shot shows the loading state and not a finished load.
        EXPECT_TRUE(pane.loadingView()) << "still loading when shot";
    });
}

TEST_F(PostDetailScreenshots, TheStatesThatSayWhyNothingShows) {
    // A short deadline makes the dripped reply below time out quickly.
    api->setRequestDeadline(300ms);
    TestSupport::inLightAndDark([&](const QString& scheme, const QPalette&) {
        PostDetailOrEmptyViewModel model;
        PostDetailOrEmptyViewController pane{model, services};
        pane.resize(600, 400);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        // The scheme name is appended, so each pass has its own address and post and the second
        // pass doesn't reuse the first's result.
        const std::string gone = "gone" + scheme.toStdString();
        service.on(QString::fromStdString("/comments/" + gone),
                   Reply::json(200, QByteArray(4000, ' ')).dripping(50ms));
        model.inputs().startLoadingPost(gone);
        // The failure view becomes visible once the deadline passes.
        ASSERT_TRUE(waitUntil([&] { return pane.loadingView()->failureView()->isVisible(); }));
        shoot(pane, "detail-pane-timed-out-" + scheme);

        // substr(3) strips the "t3_" prefix to form the comments path.
        const std::string thread = "t3_" + scheme.toStdString();
        // The first request fails and the second is answered with an empty thread, which gives the
        // failure notice and then the no-comments label.
        service.on(QString::fromStdString("/comments/" + thread.substr(3)),
                   std::vector<Reply>{Reply::json(503, "{}"), Reply::json(200, json.comments({}))});
        model.inputs().displayPost(post(thread, "A post whose comments could not be had"));
        auto* view = pane.postView();
        ASSERT_TRUE(view);
        ASSERT_TRUE(waitUntil([&] { return view->listView()->notice() != nullptr; }));
        TestSupport::spin(50ms);
        shoot(pane, "thread-comments-failed-" + scheme);
        // The notice is a FailureView at this point, so the cast is expected to succeed.
        qobject_cast<FailureView*>(view->listView()->notice())->retryButton()->click();
        // After the retry, the notice becomes a QLabel, which is what the wait checks for.
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<QLabel*>(view->listView()->notice()); }));
        TestSupport::spin(50ms);
        shoot(pane, "thread-no-comments-" + scheme);
    });
}

}  // namespace
