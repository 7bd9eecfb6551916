// Figures of the post list, offscreen: the paint time of each frame while a list of 5,000 stored
// posts scrolls page by page, the GUI thread's time to merge a page of 100 posts saved in the
// background into an open list, and the resident memory with 1,000 posts listed and their
// previews loaded beside an empty window. Prints the figures with their targets; asserts none.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Basalt/json/Coding.h"
#include "Basalt/json/JSONReader.h"
#include "Basalt/json/JSONWriter.h"
#include "Fixtures.h"
#include "PeakMemory.h"
#include "RecordedLinks.h"
#include "Tavrin/presentation/AppearanceService.h"
#include "Tavrin/presentation/PostDetailOrEmptyViewModel.h"
#include "Tavrin/presentation/PostListViewModel.h"
#include "Tavrin/store/RedditStore.h"
#include "Tavrin/sync/FeedRecords.h"
#include "Tavrin/ui/postlist/PostListImageCache.h"
#include "Tavrin/ui/postlist/PostListModel.h"
#include "Tavrin/ui/postlist/PostListViewController.h"

using namespace Tavrin;

namespace {

// Pictures answered at once, as a cache hit would be, at a typical preview's size.
class InstantImages final : public ImageServiceType {
public:
    // Each call yields a new 320×240 picture whose hue is the URL string's hash modulo 360, so
    // previews differ in colour while none waits on I/O.
    ImageSingle loadImage(const QUrl& url) override {
        return ImageSingle([url](ImageSingle::Emitter out) {
            QImage picture(320, 240, QImage::Format_ARGB32_Premultiplied);
            picture.fill(QColor::fromHsv(int(qHash(url.toString()) % 360), 110, 210));
            out.succeed(picture);
        });
    }
};

// Pages never arrive from the network here: the store is filled by the program itself.
class QuietService final : public RedditServiceType {
public:
    // Every request returns a single whose body never emits, so nothing the list asks for
    // completes or changes the store.
    ApiSingle<Threadwork::LinkPage> loadNextPage(Graph::ObjectID,
                                                 std::optional<Threadwork::ThingId>) override {
        return ApiSingle<Threadwork::LinkPage>([](auto) {});
    }
    ApiSingle<Basalt::Unit> loadComments(Graph::ObjectID) override {
        return ApiSingle<Basalt::Unit>([](auto) {});
    }
    ApiSingle<Basalt::Unit> loadMoreComments(Graph::ObjectID, Graph::ObjectID,
                                             std::vector<Threadwork::ThingId>) override {
        return ApiSingle<Basalt::Unit>([](auto) {});
    }
    ApiSingle<RedditPost> loadPost(const std::string&) override {
        return ApiSingle<RedditPost>([](auto) {});
    }
    ApiSingle<bool> vote(Graph::ObjectID, Threadwork::VoteAction) override {
        return ApiSingle<bool>([](auto) {});
    }
};

// Hands the same shared services to each caller; store stays null until OpenList assigns it while
// constructing.
struct Dependencies : HasAppearanceService, HasImageService, HasRedditService, HasRedditStore {
    std::shared_ptr<AppearanceServiceType> appearance =
        std::make_shared<AppearanceService>(SystemFonts{13, {}});
    std::shared_ptr<ImageServiceType> images = std::make_shared<InstantImages>();
    std::shared_ptr<RedditServiceType> reddit = std::make_shared<QuietService>();
    std::shared_ptr<RedditStoreType> store;

    std::shared_ptr<AppearanceServiceType> appearanceService() const override { return appearance; }
    std::shared_ptr<ImageServiceType> imageService() const override { return images; }
    std::shared_ptr<RedditServiceType> redditService() const override { return reddit; }
    std::shared_ptr<RedditStoreType> redditStore() const override { return store; }
};

// `count` recorded links, each under an identity of its own so that a feed shows them all.
std::vector<Threadwork::Link> distinctLinks(int first, int count) {
    // Built once per process; the index wraps over the recording, so with 25 recorded links i = 30
    // copies link 5 under id m30.
    static const std::vector<Threadwork::Link> recorded = Bench::recordedLinks();
    std::vector<Threadwork::Link> links;
    for (int i = first; i < first + count; ++i) {
        Threadwork::Link link = recorded[std::size_t(i) % recorded.size()];
        // Ids run from first upward, so calls over disjoint ranges, as the merge rounds make,
        // never repeat an id.
        link.id = "m" + std::to_string(i);
        link.name = *Threadwork::ThingId::fromRawValue("t3_" + link.id);
        links.push_back(std::move(link));
    }
    return links;
}

Threadwork::Pagination more() {
    return {Threadwork::ThingId::fromRawValue("t3_more"), std::nullopt};
}

// A feed of `posts` stored posts in pages of 100, saved.
RedditFeed storedFeed(RedditStore& store, int posts) {
    auto view = store.persistentContainer()->viewContext();
    RedditFeed feed = makeFrontpageFeed(FrontpageCategory::home, FrontpageSortOrder::best, view);
    // posts = 250 gives pages of 100, 100 and 50, the last being min(100, 250 − 200).
    for (int first = 0; first < posts; first += 100)
        (void)addPage(feed, distinctLinks(first, std::min(100, posts - first)), more());
    store.save();
    return feed;
}

// Members are declared in the order they are built, since each initializer uses those above it:
// the store its directory, the feed the store, the controller both view models and the
// dependencies.
struct OpenList {
    QTemporaryDir dir;
    std::shared_ptr<RedditStore> store;
    Dependencies dependencies;
    RedditFeed feed;
    std::unique_ptr<PostListViewModel> listModel;
    PostDetailOrEmptyViewModel detailModel;
    std::unique_ptr<PostListViewController> controller;

    // The comma expression in feed's initializer sets dependencies.store before storedFeed runs,
    // so the controller, built last, is handed a store; dependencies is declared before feed and
    // already constructed by then.
    explicit OpenList(int posts, QSize size = QSize(480, 800))
        : store(std::make_shared<RedditStore>(dir.filePath("RedditStore.sqlite").toStdString())),
          feed((dependencies.store = store, storedFeed(*store, posts))),
          listModel(std::make_unique<PostListViewModel>(feed, store)),
          controller(
              std::make_unique<PostListViewController>(*listModel, detailModel, dependencies)) {
        controller->resize(size);
        controller->show();
        settle();
    }
    // The controller goes first, before the view models and store it was built on.
    ~OpenList() { controller.reset(); }

    // Five passes let posted events, and the events those post in turn, run before a measurement;
    // a single pass could leave follow-up work queued.
    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
};

// Upper median: sorted values 1, 2, 3, 9 give values[2] = 3; an empty vector gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

long long residentBytes();

void scrollingFrames() {
    OpenList list(5000);
    const long long opened = residentBytes();
    QListView& view = *list.controller->listView();
    QScrollBar& bar = *view.verticalScrollBar();
    // Sized in device pixels: a 480×800 viewport at ratio 2 gives a 960×1600 image.
    QImage frame(view.viewport()->size() * view.devicePixelRatio(),
                 QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(view.devicePixelRatio());
    std::vector<double> milliseconds;
    QElapsedTimer timer;
    // One frame per scroll position; the loop stops at the scroll bar's maximum or after 2,001
    // frames, whichever comes first.
    while (true) {
        OpenList::settle();
        // Only the render is timed; the events the scroll step raised are settled before the timer
        // starts.
        timer.start();
        view.viewport()->render(&frame);
        milliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (bar.value() >= bar.maximum() || milliseconds.size() > 2000) break;
        bar.setValue(bar.value() + bar.pageStep());
    }
    // The first frame is reported alone and kept out of the median and the worst.
    const double first = milliseconds.front();
    milliseconds.erase(milliseconds.begin());
    std::printf("Scrolling 5,000 stored posts page by page (%zu frames of %dx%d):\n",
                milliseconds.size() + 1, view.viewport()->width(), view.viewport()->height());
    std::printf(
        "  paint per frame: median %.2f ms (target <= 8 ms), worst %.2f ms (target <= 16 "
        "ms)\n",
        median(milliseconds), *std::max_element(milliseconds.begin(), milliseconds.end()));
    std::printf("  the first frame, with the fonts' first use: %.2f ms\n", first);
    std::printf("  resident memory grew by %.1f MiB from the top of the list to its end\n",
                double(residentBytes() - opened) / 1048576.0);
}

void mergingAPage() {
    OpenList list(100);
    auto background = list.store->persistentContainer()->newBackgroundContext().value();
    const Graph::ObjectID feedId = list.feed.objectID();
    std::vector<double> milliseconds;
    for (int round = 0; round < 10; ++round) {
        // The row count before the page lets the pass loop tell when the merge has reached the
        // model.
        const int before = list.controller->model().rowCount();
        // The page is added and saved on the background context, blocking until done, so the GUI
        // thread's part of the merge all happens in the passes below.
        background->performAndWait([&] {
            (void)addPage(RedditFeed(background, feedId), distinctLinks(100 * (round + 1), 100),
                          more());
            (void)background->save();
        });
        // Only the time the GUI thread spends busy counts: each pass returns at once when idle.
        double busy = 0;
        QElapsedTimer timer;
        // Passes continue until 20 of them have run after the new rows appear; passes before that
        // add to busy time but not to the 20.
        for (int idlePasses = 0; idlePasses < 20;) {
            timer.start();
            QApplication::processEvents();
            busy += double(timer.nsecsElapsed()) / 1e6;
            if (list.controller->model().rowCount() > before) ++idlePasses;
        }
        // A page that did not add exactly 100 rows is reported, and its time is still recorded.
        if (list.controller->model().rowCount() != before + 100)
            std::printf("  (the page merged %d rows)\n",
                        list.controller->model().rowCount() - before);
        milliseconds.push_back(busy);
    }
    std::printf("A page of 100 posts merged into an open list (10 pages):\n");
    std::printf("  GUI thread: median %.2f ms, worst %.2f ms (target <= 16 ms)\n",
                median(milliseconds), *std::max_element(milliseconds.begin(), milliseconds.end()));
}

// Current resident set in bytes, or -1 when /proc/self/status has no VmRSS line.
long long residentBytes() {
    return Bench::detail::statusBytes("VmRSS");
}

void memory() {
    // The baseline window has the list's default size, 480×800, so both differences leave out the
    // cost of a window itself.
    QWidget empty;
    empty.resize(480, 800);
    empty.show();
    OpenList::settle();
    const long long baseline = residentBytes();
    {
        OpenList list(1000);
        const long long listed = residentBytes();
        QScrollBar& bar = *list.controller->listView()->verticalScrollBar();
        // Steps one page at a time and settles after each, so every row is shown once and its
        // preview requested.
        while (bar.value() < bar.maximum()) {
            bar.setValue(bar.value() + bar.pageStep());
            OpenList::settle();
        }
        const long long scrolled = residentBytes();
        std::printf("Resident memory (an empty 480x800 window: %.1f MiB):\n", baseline / 1048576.0);
        std::printf("  1,000 posts listed, previews of the first screens loaded: +%.1f MiB\n",
                    (listed - baseline) / 1048576.0);
        // pictureCount is what the image cache still holds after the scroll, which can be fewer
        // than the previews loaded.
        std::printf(
            "  after scrolling through all of them (every preview loaded once, %zu kept): "
            "+%.1f MiB\n",
            list.controller->imageCache().pictureCount(), (scrolled - baseline) / 1048576.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen is set only when QT_QPA_PLATFORM is empty, so a platform given in the environment
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    memory();
    scrollingFrames();
    mergingAPage();
    return 0;
}
