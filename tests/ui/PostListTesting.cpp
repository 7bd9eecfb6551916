/*
 * Builds the post list fixture. The constructor puts a store file in a temporary directory and
 * points the API client at the fake HTTP service with a credential that is still valid. It then
 * connects the sync service to the store's view and background contexts. open builds the view
 * models and the controller on top of these, and shows the window. The helpers turn row-local
 * button positions into viewport points for simulated clicks. The destructor waits out in-flight
 * page fetches before it tears things down.
 */
#include "PostListTesting.h"

#include "Tavrin/ui/postlist/PostListDelegate.h"
#include "support/Screenshots.h"

using namespace Tavrin;

namespace PostListTesting {

PostListTest::PostListTest() {
    // The store reports its stop messages through this callback, and the fixture keeps them in
    // stops.
    store = std::make_shared<RedditStore>(
        dir.filePath("RedditStore.sqlite").toStdString(),
        [this](const std::string& message) { stops.push_back(message); });
    container = store->persistentContainer();
    const std::string subsystem = "app.tavrin.Test";
    // Both base addresses point at the fake service, so every API call goes to it over real HTTP;
    // the in-memory keychain keeps the credential out of any system keychain.
    api = Threadwork::RedditApi::create(
        "linux:app.tavrin.Test:1.0 (build 1)", std::make_shared<Threadwork::InMemoryKeychain>(),
        {service.baseUrl(), service.baseUrl(), "testclientid00", subsystem});
    // The access token is valid for an hour and carries the identity, read and vote scopes, so
    // votes and listings go out without a token refresh.
    api->setCredential({"access", Threadwork::OAuthCredential::Clock::now() + 1h, "refresh",
                        "identity read vote"});
    background = container->newBackgroundContext().value();
    sync = std::make_shared<RedditService>(container->viewContext(), background, api, subsystem);
    appearance = std::make_shared<AppearanceService>(SystemFonts{13, {}});
}

PostListTest::~PostListTest() {
    // Waits up to 20 seconds for any page fetch to finish. The controller is dropped before the
    // list model because it was built on a reference to *listModel.
    if (controller) TestSupport::waitUntil([&] { return !controller->isFetchingNextPage(); }, 20s);
    controller.reset();
    listModel.reset();
    // A page the list stopped waiting for may still be on its way into the background context,
    // which must not outlive the store it writes to: let it arrive, then let the context finish.
    TestSupport::spin(50ms);
    // Draining the background context twice, with short spins in between, covers a page that only
    // arrives during the first drain.
    background->performAndWait([] {});
    TestSupport::spin(10ms);
    background->performAndWait([] {});
}

void PostListTest::open(QSize size) {
    // Every test opens the home feed sorted by best, so the fake service must have replies queued
    // for the /best path.
    auto feed = makeFrontpageFeed(FrontpageCategory::home, FrontpageSortOrder::best, view());
    store->save();
    listModel = std::make_unique<PostListViewModel>(feed, store);
    detailModel = std::make_unique<PostDetailOrEmptyViewModel>();
    Dependencies dependencies;
    dependencies.appearance = appearance;
    // The recording image service is the one handed to the controller, so a test can hold or fail
    // picture loads and count them.
    dependencies.images = images;
    dependencies.reddit = sync;
    dependencies.store = store;
    controller = std::make_unique<PostListViewController>(*listModel, *detailModel, dependencies);
    controller->resize(size);
    controller->show();
    controller->activateWindow();
    // ASSERT_TRUE in a void helper only returns from open; the calling test then carries on with a
    // window that may be inactive.
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.get()));
    // Focus goes to the list, so that key() events reach its handlers.
    list().setFocus();
}

QPoint PostListTest::upvoteButton(int row) {
    // The layout's rects are relative to the row, so the row's top-left in the viewport is added
    // to get a point that click() can use.
    return controller->delegate().layout(row).upvoteRect().center().toPoint() +
           rowRect(row).topLeft();
}

QPoint PostListTest::downvoteButton(int row) {
    return controller->delegate().layout(row).downvoteRect().center().toPoint() +
           rowRect(row).topLeft();
}

void PostListTest::click(QPoint inViewport, Qt::MouseButton button) {
    // Clicks are sent to the viewport, whose coordinates match rowRect and the button helpers.
    QTest::mouseClick(list().viewport(), button, {}, inViewport);
}

void PostListTest::key(int key) {
    // Keys go to the list widget itself, not to its viewport.
    QTest::keyClick(&list(), Qt::Key(key));
}

QImage PostListTest::shoot(const QString& name) {
    return TestSupport::saveScreenshot(*controller, name);
}

}  // namespace PostListTesting
