/*
 * Drives the post list end to end: a real store, the sync service over HTTP to a fake Reddit, and
 * a shown window. The fake service is given a queue of replies for each path before the list
 * opens, and each request takes the next reply in turn. The tests then scroll, click, press keys
 * or feed inputs to the list model, and wait on the row model, the footer and the requests the
 * service recorded. Painted results are checked by grabbing pixels of row-local regions, using the
 * layout the delegate reports for each row. The screenshots are saved for people to look at, and
 * never compared against stored images.
 */
#include <QAbstractItemModelTester>
#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QUrlQuery>

#include "Basalt/json/JSONReader.h"
#include "Basalt/json/JSONWriter.h"
#include "PostListTesting.h"
#include "Tavrin/ui/postlist/PostListDelegate.h"
#include "Tavrin/ui/postlist/PostListFooterView.h"
#include "Tavrin/ui/postlist/PostListImageCache.h"
#include "Tavrin/ui/postlist/PostListToolbarView.h"
#include "Tavrin/ui/support/FailureView.h"
#include "Tavrin/ui/support/ProgressIndicatorView.h"
#include "support/Screenshots.h"

using namespace Tavrin;
using namespace PostListTesting;
using TestSupport::Reply;
using TestSupport::spin;
using TestSupport::waitUntil;

namespace {

Reply firstPage() {
    return Reply::fixture("listing-best-02.json");  // 25 posts, more to come
}
Reply secondPage() {
    return Reply::fixture("listing-best-01.json");  // 100 posts, more to come
}
// A listing with no after cursor, so the feed ends after it.
Reply lastPage() {
    const auto children = childrenOf("listing-subreddit-top-01.json");
    return Reply::json(200, listing(children, std::nullopt));
}
// A 403 with a JSON body, used as a failed next page.
Reply failure() {
    return Reply::json(403, R"({"message": "Forbidden", "error": 403})");
}

// The scroll position as a share of the range, set exactly: the view's height is nudged until
// the range divides evenly.
void resizeForExactTenths(PostListViewController& controller) {
    // An even range is needed because tests set the scroll value at exact tenths. If each pixel of
    // height moves the range by one, at most ten steps reach a multiple of ten; the assert catches
    // any other case.
    QScrollBar& bar = *controller.listView()->verticalScrollBar();
    for (int extra = 0; extra < 10 && (bar.maximum() - bar.minimum()) % 10 != 0; ++extra) {
        controller.resize(controller.width(), controller.height() + 1);
        // Processing events lets the resize reach the list, so the scroll bar's range is updated
        // before it is read again.
        QApplication::processEvents();
    }
    ASSERT_EQ((bar.maximum() - bar.minimum()) % 10, 0);
}

// Separators have empty text, which is why the expected menus below contain empty strings.
std::vector<QString> menuTexts(const QMenu& menu) {
    std::vector<QString> texts;
    for (const QAction* action : menu.actions()) texts.push_back(action->text());
    return texts;
}

// Returns null when no action has that text; callers call trigger on the result directly, so a
// missing entry stops the test.
QAction* menuAction(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) return action;
    return nullptr;
}

// Reads the data.name field of one listing child; the tests compare it with a post's idRawValue.
std::string nameOf(const std::string& child) {
    auto json = Basalt::readJSON(child);
    return *json->asObject()->find("data")->asObject()->find("name")->asString();
}

// The value a stream hands a new subscriber.
template <typename T>
T current(const Basalt::Stream<T>& stream) {
    // Keeps only the first value delivered during subscribe, which is the current value if the
    // stream replays it at once. The subscription ends when the function returns.
    std::optional<T> value;
    auto subscription = stream.subscribe([&](const T& v) {
        if (!value) value = v;
    });
    EXPECT_TRUE(value.has_value());
    return *value;
}

class PostList : public PostListTest {};

// The model tester, set to Fatal, checks every signal the row model sends while pages merge and
// the vote updates a row.
TEST_F(PostList, TheModelStaysConsistentWhilePagesMergeAndAVoteChangesARow) {
    // Each request to /best takes the next reply in turn: 25 posts, then 100, then the last page.
    service.on("/best", {firstPage(), secondPage(), lastPage()});
    service.on("/api/vote", Reply::json(200, "{}"));
    open();
    QAbstractItemModelTester tester(&rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(waitForRows(25));
    EXPECT_FALSE(controller->loadingIndicator()->isVisible());
    EXPECT_EQ(current(listModel->outputs().numberOfPosts()), 25);

    // Scrolled to the end once the first page is in and laid out.
    ASSERT_TRUE(
        waitUntil([&] { return !controller->isFetchingNextPage() && scrollBar().maximum() > 0; }));
    // Scrolling to the bottom must start the second page request.
    scrollBar().setValue(scrollBar().maximum());
    ASSERT_TRUE(waitForRequests("/best", 2));
    ASSERT_TRUE(
        waitUntil([&] { return rows().rowCount() > 25 && !controller->isFetchingNextPage(); }));
    const int afterTwoPages = rows().rowCount();
    EXPECT_EQ(current(listModel->outputs().numberOfPosts()), afterTwoPages);
    // The pages keep their order: the first page's rows did not move.
    EXPECT_EQ(rows().post(0).idRawValue(), nameOf(childrenOf("listing-best-02.json")[0]));

    scrollBar().setValue(0);
    QApplication::processEvents();
    const QString scoreBefore = rows().row(0).upvotes.plainText();
    // The grab covers only row 0's rectangle, so its pixels line up with the layout's row-local
    // rects used below.
    const QImage before = list().viewport()->grab(rowRect(0)).toImage();
    click(upvoteButton(0));
    ASSERT_TRUE(waitUntil([&] { return rows().row(0).voteButtons.upvoteActive; }, 20s));
    EXPECT_NE(rows().row(0).upvotes.plainText(), scoreBefore);
    QApplication::processEvents();
    const QImage after = list().viewport()->grab(rowRect(0)).toImage();
    // The painted row follows its new snapshot: score text and the highlighted arrow.
    const PostListRowLayout& layout = controller->delegate().layout(0);
    const QRect score = layout.subtitleRect(PostListRowLayout::upvotes).toAlignedRect();
    const QRect arrow = layout.upvoteRect().toAlignedRect();
    // Only the score text and the arrow regions are compared, because those are what the vote
    // changes.
    EXPECT_NE(before.copy(score), after.copy(score));
    EXPECT_NE(before.copy(arrow), after.copy(arrow));
}

TEST_F(PostList, PagingStartsPastNinetyPercentOnceAtATimeAndRetriesAfterAFailure) {
    // parked() makes the fake service hold the 403 back until releaseParked is called, so the
    // second request stays in flight while the test scrolls.
    service.on("/best", {firstPage(), failure().parked(), secondPage()});
    open();
    ASSERT_TRUE(waitForRows(25));
    ASSERT_TRUE(waitUntil([&] { return !controller->isFetchingNextPage(); }));
    // With an even range, nine tenths is exact: a range of 1000 puts the value at 900 exactly.
    resizeForExactTenths(*controller);
    QScrollBar& bar = scrollBar();
    const int range = bar.maximum() - bar.minimum();

    bar.setValue(bar.minimum() + range * 9 / 10);
    spin(100ms);
    EXPECT_EQ(service.requests("/best").size(), 1u) << "exactly 90 % asks for nothing";
    EXPECT_FALSE(controller->isFetchingNextPage());

    // One step past nine tenths must start the fetch at once, before any event runs.
    bar.setValue(bar.value() + 1);
    EXPECT_TRUE(controller->isFetchingNextPage());
    ASSERT_TRUE(waitUntil([&] { return service.parkedCount() == 1; }, 20s));
    // Scrolling back and forth while the parked request runs must not start another one.
    bar.setValue(bar.maximum());
    bar.setValue(bar.maximum() - 1);
    spin(200ms);
    EXPECT_EQ(service.requests("/best").size(), 2u) << "no second request while one runs";

    // The released 403 fails the page: the footer shows Retry and the 25 rows are kept.
    service.releaseParked();
    ASSERT_TRUE(waitUntil([&] { return !controller->isFetchingNextPage(); }, 20s));
    EXPECT_EQ(controller->footerView()->state(), PostListFooterView::State::failed);
    EXPECT_TRUE(controller->footerView()->retryButton()->isVisible());
    EXPECT_EQ(rows().rowCount(), 25);
    shoot("post-list-failed-page");

    controller->footerView()->retryButton()->click();
    ASSERT_TRUE(waitForRows(26));
    const auto requests = service.requests("/best");
    ASSERT_EQ(requests.size(), 3u);
    // The retried request carries an after cursor, so it asks for the next page rather than the
    // first.
    EXPECT_EQ(requests[2].query.queryItemValue("after"), "t3_ikmxz9");
    EXPECT_EQ(controller->footerView()->state(), PostListFooterView::State::hidden);
}

// A reload during an outage keeps the posts shown; it says it could not refresh, and Retry
// brings the new first page, which then replaces them at once.
TEST_F(PostList, AReloadKeepsThePostsShownUntilItsFirstPageArrives) {
    // The reload gets a 503 and the retry after it gets the 100-post page.
    service.on("/best", {firstPage(), Reply::json(503, "{}"), secondPage()});
    open();
    ASSERT_TRUE(waitForRows(25));
    ASSERT_TRUE(waitUntil([&] { return !controller->isFetchingNextPage(); }));
    const std::string firstShown = rows().post(0).idRawValue();

    // The reload must keep the 25 rows and their order while it runs and after it fails.
    listModel->inputs().reload();
    EXPECT_EQ(rows().rowCount(), 25) << "nothing blanks while the reload runs";
    EXPECT_EQ(controller->footerView()->state(), PostListFooterView::State::refreshing);
    ASSERT_TRUE(waitUntil([&] {
        return controller->footerView()->state() == PostListFooterView::State::refreshFailed;
    }));
    EXPECT_EQ(rows().rowCount(), 25);
    EXPECT_EQ(rows().post(0).idRawValue(), firstShown);
    // The 503 is reported in the footer message, not in the failure view that replaces the list.
    EXPECT_EQ(controller->footerView()->messageLabel()->text(),
              "Couldn't refresh this feed: Reddit is having trouble.");
    EXPECT_TRUE(controller->footerView()->retryButton()->isVisible());
    EXPECT_FALSE(controller->failureView()->isVisible());
    TestSupport::inLightAndDark([&](const QString& scheme, const QPalette&) {
        QApplication::processEvents();
        shoot("post-list-refresh-failed-" + scheme);
    });

    controller->footerView()->retryButton()->click();
    // The new first page of 100 replaces the 25 rows, rather than being added after them.
    ASSERT_TRUE(waitUntil([&] { return rows().rowCount() == 100; }));
    EXPECT_EQ(rows().post(0).idRawValue(), nameOf(childrenOf("listing-best-01.json")[0]));
    const auto requests = service.requests("/best");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[2].query.hasQueryItem("after")) << "the reload's first page";
    EXPECT_NE(controller->footerView()->state(), PostListFooterView::State::refreshFailed);
}

// A feed whose first page fails has nothing to keep: the failure takes the list's place.
TEST_F(PostList, AFailedFirstPageSaysWhyInPlaceOfTheList) {
    // The 404 carries a banned reason, and the explanation text comes from it.
    service.on("/best",
               {Reply::json(404, R"({"reason": "banned", "message": "Not Found"})"), firstPage()});
    open();
    ASSERT_TRUE(waitUntil([&] { return controller->failureView()->isVisible(); }));
    EXPECT_EQ(controller->failureView()->titleLabel()->text(), "Couldn't load this feed");
    EXPECT_TRUE(controller->failureView()->explanationLabel()->text().startsWith(
        "This community was banned"));
    // Because of that reason, the failure view offers no retry.
    EXPECT_FALSE(controller->failureView()->retryButton()->isVisible())
        << "a banned community does not come back by trying again";
    EXPECT_FALSE(controller->loadingIndicator()->isVisible());
    EXPECT_EQ(controller->footerView()->state(), PostListFooterView::State::hidden);
    TestSupport::inLightAndDark([&](const QString& scheme, const QPalette&) {
        QApplication::processEvents();
        shoot("post-list-first-page-failed-" + scheme);
    });
}

TEST_F(PostList, AFirstPageTooShortToScrollIsFollowedByTheNext) {
    const auto children = childrenOf("listing-best-02.json");
    // Two posts and an after cursor in a window 900 tall leave nothing to scroll, so the list must
    // ask for the next page by itself.
    service.on("/best",
               {Reply::json(200, listing({children[0], children[1]}, "t3_short")), lastPage()});
    open(QSize(460, 900));
    ASSERT_TRUE(waitForRequests("/best", 2));
    EXPECT_EQ(service.requests("/best")[1].query.queryItemValue("after"), "t3_short");
    ASSERT_TRUE(waitUntil(
        [&] { return controller->footerView()->state() == PostListFooterView::State::endOfFeed; }));
    // The last page ends the feed, so no third request follows.
    EXPECT_EQ(service.requests("/best").size(), 2u);
}

TEST_F(PostList, TheLastPageEndsTheFeedQuietlyAndAnEmptyFeedSaysSo) {
    // A single page with a null after cursor is the whole feed.
    service.on("/best",
               {Reply::json(200, listing(childrenOf("listing-best-02.json"), std::nullopt))});
    open();
    ASSERT_TRUE(waitForRows(25));
    ASSERT_TRUE(waitUntil(
        [&] { return controller->footerView()->state() == PostListFooterView::State::endOfFeed; }));
    EXPECT_EQ(controller->footerView()->messageLabel()->text(), "No more posts");
    scrollBar().setValue(scrollBar().maximum());
    shoot("post-list-end-of-feed");
    EXPECT_FALSE(controller->emptyFeedLabel()->isVisible());
    // Scrolling to the bottom again after the end of the feed must not request anything.
    scrollBar().setValue(scrollBar().maximum());
    spin(100ms);
    EXPECT_EQ(service.requests("/best").size(), 1u);

    // Switching to hot with an empty listing must show the empty-feed label, with no rows and no
    // footer.
    service.on("/hot", Reply::json(200, listing({}, std::nullopt)));
    listModel->inputs().changeSortOrder(SortOrder::frontpage(FrontpageSortOrder::hot));
    ASSERT_TRUE(waitForRequests("/hot", 1));
    ASSERT_TRUE(waitUntil([&] { return controller->emptyFeedLabel()->isVisible(); }));
    EXPECT_EQ(rows().rowCount(), 0);
    EXPECT_EQ(controller->emptyFeedLabel()->text(), "No posts in this feed");
    shoot("post-list-empty-feed");
    EXPECT_FALSE(controller->loadingIndicator()->isVisible());
    EXPECT_EQ(controller->footerView()->state(), PostListFooterView::State::hidden);
}

TEST_F(PostList, SelectionReachesTheListModelAndTheDetailPane) {
    service.on("/best", {firstPage()});
    open();
    ASSERT_TRUE(waitForRows(25));
    // A point a quarter of the row's width in from the left: at width 460 that is x 115, past the
    // preview (which ends at 82) and far from the vote buttons at the right edge.
    click(rowRect(2).center() - QPoint(rowRect(2).width() / 4, 0));
    EXPECT_EQ(current(listModel->outputs().selectedPostIndex()), std::optional<int>(2));
    const auto shown = current(detailModel->outputs().currentPost());
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->objectID(), rows().postId(2));

    // Clearing the view's selection must reach both models as no selection.
    list().selectionModel()->clear();
    EXPECT_EQ(current(listModel->outputs().selectedPostIndex()), std::nullopt);
    EXPECT_FALSE(current(detailModel->outputs().currentPost()).has_value());
}

TEST_F(PostList, KeyboardMovesOpensPreviewsAndVotes) {
    service.on("/best", {firstPage()});
    service.on("/api/vote", Reply::json(200, "{}"));
    open();
    ASSERT_TRUE(waitForRows(25));
    std::vector<Graph::ObjectID> opened;
    std::vector<std::pair<Graph::ObjectID, std::optional<QRect>>> previewed;
    controller->setOpenPostInNewWindow(
        [&](const RedditPost& post) { opened.push_back(post.objectID()); });
    controller->setShowMediaPreview([&](const RedditPost& post, std::optional<QRect> from) {
        previewed.emplace_back(post.objectID(), from);
    });

    // Without a selection these do nothing, and the space is not the list's.
    for (int k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_K, Qt::Key_A}) key(k);
    spin(100ms);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(previewed.empty());
    EXPECT_FALSE(controller->selectedPost().has_value());
    EXPECT_TRUE(service.requests("/api/vote").empty());

    // J selects row 0, and K at row 0 stays there instead of wrapping.
    key(Qt::Key_J);
    EXPECT_EQ(controller->selectedPost()->first, 0);
    key(Qt::Key_K);
    EXPECT_EQ(controller->selectedPost()->first, 0);
    key(Qt::Key_J);
    key(Qt::Key_J);
    EXPECT_EQ(controller->selectedPost()->first, 2);
    key(Qt::Key_Up);
    EXPECT_EQ(controller->selectedPost()->first, 1);
    key(Qt::Key_Down);
    EXPECT_EQ(controller->selectedPost()->first, 2);

    // Return opens the selected post through the new-window callback.
    key(Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], rows().postId(2));
    key(Qt::Key_Space);
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_EQ(previewed[0].first, rows().postId(2));
    ASSERT_TRUE(previewed[0].second.has_value());
    // The preview starts from the row's 70 by 70 preview rectangle.
    EXPECT_EQ(previewed[0].second->size(), QSize(70, 70));
    // The selection stays on row 2, so the space did not move it.
    EXPECT_EQ(controller->selectedPost()->first, 2) << "the space did not reach the list";

    const std::string id = rows().post(2).idRawValue();
    // A upvotes and Z then downvotes the same post, so two vote requests go out in that order.
    key(Qt::Key_A);
    ASSERT_TRUE(waitUntil([&] { return rows().row(2).voteButtons.upvoteActive; }, 20s));
    key(Qt::Key_Z);
    ASSERT_TRUE(waitUntil([&] { return rows().row(2).voteButtons.downvoteActive; }, 20s));
    const auto votes = service.requests("/api/vote");
    ASSERT_EQ(votes.size(), 2u);
    // The first vote sends dir 1 and the second dir -1, both with the post's raw id as id.
    for (const auto& [vote, dir] : {std::pair{0, "1"}, std::pair{1, "-1"}}) {
        const QUrlQuery form(QString::fromUtf8(votes[std::size_t(vote)].body));
        EXPECT_EQ(form.queryItemValue("id").toStdString(), id);
        EXPECT_EQ(form.queryItemValue("dir"), dir);
    }
    EXPECT_EQ(controller->actions().upvote->shortcut(), QKeySequence(Qt::Key_A));
}

TEST_F(PostList, VoteButtonsShowTheSavedOutcomeAndTheRollbackOfARefusedVote) {
    service.on("/best", {firstPage()});
    // The first vote request succeeds and the second is refused with a 400.
    service.on("/api/vote", {Reply::json(200, "{}"), Reply::json(400, "{}")});
    open();
    ASSERT_TRUE(waitForRows(25));
    const QString score = rows().row(1).upvotes.plainText();
    // Grabs row 1 and crops its two arrow regions, so the arrows' pixels can be compared.
    auto arrows = [&] {
        const PostListRowLayout& layout = controller->delegate().layout(1);
        const QImage shot = list().viewport()->grab(rowRect(1)).toImage();
        return std::pair{shot.copy(layout.upvoteRect().toAlignedRect()),
                         shot.copy(layout.downvoteRect().toAlignedRect())};
    };
    const auto plain = arrows();

    click(upvoteButton(1));
    ASSERT_TRUE(waitUntil([&] { return rows().row(1).voteButtons.upvoteActive; }, 20s));
    QApplication::processEvents();
    const auto upvoted = arrows();
    EXPECT_NE(upvoted.first, plain.first);
    // An upvote must change only the up arrow's pixels.
    EXPECT_EQ(upvoted.second, plain.second);
    const QString upvotedScore = rows().row(1).upvotes.plainText();

    // The service refuses the down vote: the row goes back to the saved up vote.
    click(downvoteButton(1));
    ASSERT_TRUE(waitUntil([&] { return service.requests("/api/vote").size() == 2; }, 20s));
    // waitUntil only waits for the refused request to be recorded, so the spin gives the rollback
    // time to reach the row.
    spin(300ms);
    EXPECT_TRUE(rows().row(1).voteButtons.upvoteActive);
    EXPECT_FALSE(rows().row(1).voteButtons.downvoteActive);
    EXPECT_EQ(rows().row(1).upvotes.plainText(), upvotedScore);
    // After the rollback the row's score and both arrows match the saved upvote, pixel for pixel.
    EXPECT_EQ(arrows(), upvoted);
    EXPECT_NE(upvotedScore, score);
}

TEST_F(PostList, RightClickSelectsTheRowAndItsMenuActsOnIt) {
    service.on("/best", {firstPage()});
    open();
    ASSERT_TRUE(waitForRows(25));
    std::vector<Graph::ObjectID> opened;
    controller->setOpenPostInNewWindow(
        [&](const RedditPost& post) { opened.push_back(post.objectID()); });
    // Row 0 is selected first, so that the right-click's move to row 3 can be seen.
    list().selectionModel()->select(rows().index(0), QItemSelectionModel::ClearAndSelect);

    const QPoint at = rowRect(3).center();
    // The context menu event goes straight to the viewport, with the local position and its global
    // counterpart.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list().viewport()->mapToGlobal(at));
    QApplication::sendEvent(list().viewport(), &event);
    ASSERT_TRUE(controller->selectedPost().has_value());
    EXPECT_EQ(controller->selectedPost()->first, 3);
    QMenu* menu = controller->contextMenu();
    ASSERT_NE(menu, nullptr);
    const RedditPost post = rows().post(3);
    // The menu holds two vote actions, a separator, two links named from the row 3 post, another
    // separator and the new-window entry.
    EXPECT_EQ(
        menuTexts(*menu),
        (std::vector<QString>{
            "Upvote", "Downvote", "", "Go to r/" + QString::fromStdString(post.subredditName()),
            "Go to u/" + QString::fromStdString(post.authorName()), "", "Display in new window"}));

    menuAction(*menu, "Display in new window")->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], post.objectID());

    menuAction(*menu, "Go to r/" + QString::fromStdString(post.subredditName()))->trigger();
    // Going to the subreddit switches the feed to that subreddit, sorted hot.
    const auto feed = current(listModel->outputs().feed());
    EXPECT_EQ(source(feed),
              FeedSource(SubredditSource{post.subredditName(), SubredditSortOrder::hot}));
}

TEST_F(PostList, TheSortPullDownOffersTheOrdersOfTheFeedsKind) {
    service.on("/best", {firstPage()});
    open();
    SortOrderPopupButton& popUp = *controller->toolbarView()->sortOrderPopUp();
    EXPECT_EQ(popUp.text(), "Sort by Best");
    // The frontpage offers six orders, Best among them.
    EXPECT_EQ(menuTexts(*popUp.sortMenu()),
              (std::vector<QString>{"Best", "Hot", "New", "Top", "Rising", "Controversial"}));

    menuAction(*popUp.sortMenu(), "Top")->trigger();
    EXPECT_EQ(current(listModel->outputs().sortOrder()),
              SortOrder::frontpage(FrontpageSortOrder::top));
    EXPECT_EQ(popUp.text(), "Sort by Top");
    ASSERT_TRUE(waitForRequests("/top", 1));

    listModel->inputs().showSubreddit("pics");
    // A subreddit has no Best order, so the pull-down falls back to Hot and lists five orders.
    EXPECT_EQ(popUp.text(), "Sort by Hot");
    EXPECT_EQ(menuTexts(*popUp.sortMenu()),
              (std::vector<QString>{"Hot", "New", "Top", "Rising", "Controversial"}));
    menuAction(*popUp.sortMenu(), "New")->trigger();
    EXPECT_EQ(current(listModel->outputs().sortOrder()),
              SortOrder::subreddit(SubredditSortOrder::new_));

    // Going back to a frontpage category brings Best and the six orders back.
    listModel->inputs().showFrontpage(FrontpageCategory::popularPosts);
    EXPECT_EQ(menuTexts(*popUp.sortMenu()).size(), 6u);
    EXPECT_EQ(popUp.text(), "Sort by Best");
}

TEST_F(PostList, PicturesLoadNearTheViewportAndAreDroppedFarFromIt) {
    service.on("/best", {secondPage(), lastPage()});
    // In a window 400 tall only the first few of the 100 rows are near the viewport.
    open(QSize(460, 400));
    ASSERT_TRUE(waitForRows(100));
    ASSERT_TRUE(waitUntil([&] { return !controller->isFetchingNextPage(); }));
    spin(50ms);
    const int total = rows().rowCount();
    auto urlOf = [&](int row) { return rows().row(row).previewImageUrl; };
    // Rows far below were never asked for.
    int lastWithPicture = total - 1;
    while (lastWithPicture > 0 && !urlOf(lastWithPicture)) --lastWithPicture;
    // The last row with a picture must lie well below the viewport, so that it counts as far away.
    ASSERT_GT(lastWithPicture, 40);
    EXPECT_EQ(images->loadsOf(*urlOf(lastWithPicture)), 0u);
    int firstWithPicture = 0;
    while (!urlOf(firstWithPicture)) ++firstWithPicture;
    // The first row with a picture is near the top, so its picture must have been loaded exactly
    // once and kept.
    ASSERT_LT(firstWithPicture, 5);
    EXPECT_EQ(images->loadsOf(*urlOf(firstWithPicture)), 1u);
    EXPECT_NE(controller->imageCache().image(rows().postId(firstWithPicture)), nullptr);

    // Held loads of rows that scroll away are cancelled; pictures far behind are dropped.
    images->hold = true;
    scrollBar().setValue(scrollBar().maximum() / 3);
    spin(50ms);
    const std::size_t heldFrom = images->loads.size();
    scrollBar().setValue(scrollBar().maximum() * 2 / 3);
    spin(50ms);
    // Two thirds of the way down, the first row's picture is far behind and must be gone.
    EXPECT_EQ(controller->imageCache().image(rows().postId(firstWithPicture)), nullptr);
    bool anyCancelled = false;
    for (const auto& load : images->loads) anyCancelled = anyCancelled || load.cancelled;
    EXPECT_TRUE(anyCancelled) << heldFrom << " loads";
    // Pictures and pending loads together stay at or under half the rows.
    EXPECT_LE(controller->imageCache().loadingCount() + controller->imageCache().pictureCount(),
              std::size_t(total / 2));
}

TEST_F(PostList, AppearanceChangesRebuildEveryRowLive) {
    service.on("/best", {firstPage()});
    open();
    ASSERT_TRUE(waitForRows(25));
    const int height = list().visualRect(rows().index(0)).height();
    ASSERT_TRUE(controller->delegate().layout(0).showsVoteButtons());

    // Hiding the vote buttons reaches the snapshot and the layout without the event loop running.
    appearance->postList().displayVotingButtons.set(false);
    EXPECT_FALSE(rows().row(0).votingButtonsVisible);
    EXPECT_FALSE(controller->delegate().layout(0).showsVoteButtons());

    appearance->postList().previewImageSize.set(PostListAppearance::ImageSize::large);
    QApplication::processEvents();
    // The large preview is 140 high, so the row is at least 156, with an 8 margin above and below.
    EXPECT_EQ(controller->delegate().layout(0).previewRect().height(), 140);
    EXPECT_GE(list().visualRect(rows().index(0)).height(), 140 + 16);
    EXPECT_GT(list().visualRect(rows().index(0)).height(), height);

    appearance->postList().previewImageSize.set(PostListAppearance::ImageSize::small);
    // Six points more text size makes the title taller than one line of the default font.
    appearance->postList().textSizeAdjustment.set(6);
    QApplication::processEvents();
    EXPECT_GT(controller->delegate().layout(0).titleRect().height(),
              QFontMetricsF(QApplication::font()).height());
}

// Titles wrap at the list's width: a narrower list lays every row out again, taller.
TEST_F(PostList, ANewWidthLaysTheRowsOutAgain) {
    service.on("/best", {firstPage()});
    open(QSize(700, 640));
    ASSERT_TRUE(waitForRows(25));
    QApplication::processEvents();
    auto rowHeights = [&] {
        int total = 0;
        for (int row = 0; row < 25; ++row) total += rowRect(row).height();
        return total;
    };
    const int wide = rowHeights();

    controller->resize(QSize(300, 640));
    // The relayout after the resize is waited for, for up to five seconds.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return rowHeights() > wide; }, 5s));
    for (int row = 0; row < 25; ++row) {
        SCOPED_TRACE(row);
        // Each row's rect must come from the delegate's new layout and fit within the viewport's
        // width.
        EXPECT_EQ(rowRect(row).height(), controller->delegate().layout(row).height());
        EXPECT_LE(rowRect(row).width(), list().viewport()->width());
    }
}

}  // namespace

namespace {

// A populated list in the light and the dark palette, saved where TAVRIN_SHOTS_DIR says (for a
// person to look at) when set: the toolbar and the selected row take their named colours.
class PostListScreenshots : public PostListTest {};

TEST_F(PostListScreenshots, APopulatedListInLightAndDark) {
    service.on("/best", {secondPage()});
    const NamedColors colors = NamedColors::fromResources();
    TestSupport::inLightAndDark([&](const QString& scheme, const QPalette& palette) {
        // The controller is rebuilt for each scheme, so the list opens fresh under that palette.
        controller.reset();
        open(QSize(480, 720));
        ASSERT_TRUE(waitForRows(100));
        // Two steps select row 1, as in the keyboard test.
        controller->selectNextPost();
        controller->selectNextPost();
        spin(100ms);
        const QImage shot = shoot("post-list-" + scheme);
        const ColorScheme expected = scheme == "dark" ? ColorScheme::dark : ColorScheme::light;
        // The point at (200, 3) lies in the toolbar, which must be painted in its named colour.
        EXPECT_EQ(shot.pixelColor(200, 3), colors.color("toolbar-background-color", expected));
        const QRect selected =
            rowRect(1).translated(list().viewport()->mapTo(controller.get(), QPoint()));
        const QColor base = palette.color(QPalette::Base);
        const QColor tint = colors.color("post-list-selection-color", expected);
        // Painting the tint over the base colour in a 1 by 1 image gives the colour expected where
        // the row is selected; red and blue must be within 2 of it.
        QImage blended(1, 1, QImage::Format_ARGB32_Premultiplied);
        blended.fill(base);
        QPainter(&blended).fillRect(0, 0, 1, 1, tint);
        const QColor drawn = shot.pixelColor(selected.left() + 4, selected.top() + 4);
        EXPECT_NEAR(drawn.red(), blended.pixelColor(0, 0).red(), 2) << scheme.toStdString();
        EXPECT_NEAR(drawn.blue(), blended.pixelColor(0, 0).blue(), 2) << scheme.toStdString();
    });
}

}  // namespace
