// The post view over the demo world's 10,000-comment thread, offscreen: the first painted frame
// after the rows are saved, the paint time of each scrolled frame, the GUI thread's time for one
// 20-comment expansion, and the resident set beside a 10-comment post. Each beside a plain
// QListView of the same texts, measured in the same run. Figures are printed, never checked.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QScrollBar>

#include <malloc.h>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <optional>

#include "PeakMemory.h"
#include "Tavrin/presentation/AppearanceService.h"
#include "Tavrin/presentation/MarkdownRenderer.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/store/RedditStore.h"
#include "Tavrin/sync/ImageService.h"
#include "Tavrin/sync/RedditService.h"
#include "Tavrin/ui/detail/PostDetailListModel.h"
#include "Tavrin/ui/detail/PostDetailListView.h"
#include "Tavrin/ui/detail/PostDetailRowDelegate.h"
#include "Tavrin/ui/detail/PostDetailViewController.h"
#include "Tavrin/ui/detail/StyledTextDocument.h"
#include "Threadwork/client/RedditApi.h"
#include "TimeRatioReporter.h"
#include "demo/DemoCommentTree.h"
#include "support/FakeService.h"

using namespace Tavrin;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* subsystem = "app.tavrin.Bench";
constexpr int hugeThread = 10'000;

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of the calling thread: what the GUI thread spends, not the time it waits.
double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs the event loop (sleeping while idle) until `done` holds.
template <typename Done>
void runUntil(Done done) {
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    check.start();
    if (!done()) loop.exec();
}

// Runs the event loop for a while.
void runFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

// Notes each paint of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    std::function<void()> onPaint;  // before the paint is done

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (onPaint) onPaint();
        }
        return false;
    }
};

// Runs the event loop until a paint finds `done` holding, and that paint is over. No polling:
// a timer's wake-ups would count as GUI time.
template <typename Done>
void runUntilPainted(PaintCounter& painted, Done done) {
    QEventLoop loop;
    painted.onPaint = [&] {
        if (done()) loop.quit();
    };
    loop.exec();
    painted.onPaint = nullptr;
}

struct Services : HasAppearanceService, HasImageService, HasRedditService, HasRedditStore {
    std::shared_ptr<AppearanceServiceType> appearance;
    std::shared_ptr<ImageServiceType> images;
    std::shared_ptr<RedditServiceType> sync;
    std::shared_ptr<RedditStoreType> store;
    std::shared_ptr<AppearanceServiceType> appearanceService() const override { return appearance; }
    std::shared_ptr<ImageServiceType> imageService() const override { return images; }
    std::shared_ptr<RedditServiceType> redditService() const override { return sync; }
    std::shared_ptr<RedditStoreType> redditStore() const override { return store; }
};

// A comment of the expansion's answer, as the service sends it.
std::string moreChildJson(const std::string& id) {
    return R"({"kind": "t1", "data": {"author": "someone", "author_fullname": "t2_someone", )"
           R"("body": "An answer that was behind the placeholder, with a [link](https://example.com) )"
           R"(and *some* markup.", "created_utc": 1700000000.0, "depth": 1, "downs": 0, "id": ")" +
           id +
           R"(", "is_submitter": false, "link_id": "t3_bench", "locked": false, "name": "t1_)" +
           id + R"(", "parent_id": "t3_bench", "permalink": "/r/x/)" + id +
           R"(", "score": 3, "subreddit": "x", "subreddit_id": "t5_x", )"
           R"("subreddit_name_prefixed": "r/x", "ups": 3, "replies": ""}})";
}

// The demo world's huge thread and the program's parts around it: a store file, the client
// against a fake service on a thread of its own (so that serving does not count as GUI time),
// and the synchronisation service.
class World {
public:
    World() {
        serverThread_.start();
        anchor_.moveToThread(&serverThread_);
        QMetaObject::invokeMethod(
            &anchor_, [this] { service_ = std::make_unique<TestSupport::FakeService>(); },
            Qt::BlockingQueuedConnection);
        api_ = Threadwork::RedditApi::create(
            "linux:app.tavrin.Bench:1.0 (build 1)",
            std::make_shared<Threadwork::InMemoryKeychain>(),
            {service_->baseUrl(), service_->baseUrl(), "benchclient000", subsystem});
        api_->setCredential({"access",
                             Threadwork::OAuthCredential::Clock::now() + std::chrono::hours(1),
                             "refresh", "identity read vote"});
        store_ = std::make_shared<RedditStore>(dir_.filePath("RedditStore.sqlite").toStdString());
        container_ = store_->persistentContainer();
        background_ = container_->newBackgroundContext().value();
        sync_ = std::make_shared<RedditService>(
            container_->viewContext(), container_->newBackgroundContext().value(), api_, subsystem);
        services.appearance = std::make_shared<AppearanceService>();
        services.images = std::make_shared<ImageService>();
        services.sync = sync_;
        services.store = store_;

        Demo::DemoCommentTree::Plan plan{
            Demo::CommentShape::huge, hugeThread, 1'000'000, 1.7e9, 1.7e9 + 86400, "poster"};
        tree_ = Demo::DemoCommentTree::generate(
            Demo::DemoRandom(7), plan,
            {"rivers", "bridges", "maps", "trains", "weather", "gardens", "harbours", "lamps"});
    }
    ~World() {
        QMetaObject::invokeMethod(
            &anchor_, [this] { service_.reset(); }, Qt::BlockingQueuedConnection);
        serverThread_.quit();
        serverThread_.wait();
    }

    void script(const QString& path, TestSupport::Reply reply) {
        QMetaObject::invokeMethod(
            &anchor_, [&] { service_->on(path, std::move(reply)); }, Qt::BlockingQueuedConnection);
    }

    // An empty post of the view context, of a link of its own (renumbering after an expansion
    // reaches every record of a link); the service has no comments for it.
    RedditPost newPost() {
        const std::string id = "bench" + std::to_string(++posts_);
        script(QString::fromStdString("/comments/" + id),
               TestSupport::Reply::json(404, R"({"message": "Not Found"})"));
        auto post = insertRecord<RedditPost>(container_->viewContext());
        post.setId({Threadwork::ThingType::Case::link, id});
        post.setTitle("The huge thread");
        post.setSubredditName("bench");
        post.setPermalink("/r/bench/comments/bench/the_huge_thread/");
        post.setAuthorId(Threadwork::ThingId{Threadwork::ThingType::Case::account, "poster"});
        post.setAuthorName("poster");
        post.setCreatedAt(0);
        store_->save();
        return post;
    }

    // Writes the first `count` comments of the thread, depth first, as rows of the post, and
    // saves: the way a fetched tree reaches the store.
    void saveThread(Graph::ObjectID post, int count) {
        const std::string prefix = "r" + std::to_string(++round_) + "_";
        background_->performAndWait([&] {
            std::int64_t index = 0;
            std::function<void(int)> walk = [&](int at) {
                if (index >= count) return;
                const auto& c = tree_.comments()[std::size_t(at)];
                auto comment = insertRecord<RedditComment>(background_);
                comment.setId({Threadwork::ThingType::Case::comment, prefix + c.id});
                comment.setParentId({Threadwork::ThingType::Case::link, "bench"});
                comment.setAuthorName(c.author);
                if (!c.authorId.empty())
                    comment.setAuthorId(
                        Threadwork::ThingId{Threadwork::ThingType::Case::account, c.authorId});
                comment.setBody(c.body);
                comment.setTimestamp(c.createdUtc);
                comment.setNumberOfUpvotes(c.score);
                comment.setPost(post);
                auto element = insertRecord<RedditCommentElement>(background_);
                element.setIndex(index++);
                element.setDepth(c.depth);
                element.setPost(post);
                element.setComment(comment.objectID());
                for (int reply : c.replies) walk(reply);
            };
            for (int top : tree_.topLevel()) walk(top);
            (void)background_->save();
        });
    }

    // A placeholder for 20 comments after the row at `index`, the rows below moved down.
    Graph::ObjectID savePlaceholder(Graph::ObjectID post, std::int64_t index) {
        std::vector<std::string> children;
        std::vector<std::string> answer;
        for (int i = 0; i < 20; ++i) {
            children.push_back("x" + std::to_string(round_) + "_" + std::to_string(i));
            answer.push_back(moreChildJson(children.back()));
        }
        ++round_;
        std::string things;
        for (const auto& a : answer) things += (things.empty() ? "" : ",") + a;
        script("/api/morechildren",
               TestSupport::Reply::json(
                   200, QByteArray::fromStdString(
                            R"({"json": {"errors": [], "data": {"things": [)" + things + "]}}}")));
        Graph::ObjectID placeholder;
        background_->performAndWait([&] {
            for (const auto& id :
                 background_->fetch(Graph::FetchRequest{"CommentElement",
                                                        Graph::equalsObject("post", post),
                                                        {},
                                                        std::nullopt,
                                                        0,
                                                        {}})) {
                RedditCommentElement row(background_, id);
                if (row.index() > index) row.setIndex(row.index() + 1);
            }
            auto row = insertRecord<RedditCommentElement>(background_);
            row.setIndex(index + 1);
            row.setDepth(1);
            row.setPost(post);
            row.setMoreCount(20);
            row.setMoreChildren(children);
            placeholder = row.objectID();
            (void)background_->save();
        });
        return placeholder;
    }

    Services services;

private:
    QTemporaryDir dir_;
    QThread serverThread_;
    QObject anchor_;
    std::unique_ptr<TestSupport::FakeService> service_;
    std::shared_ptr<Threadwork::RedditApi> api_;
    std::shared_ptr<RedditStore> store_;
    std::shared_ptr<Graph::Container> container_;
    std::shared_ptr<Graph::Context> background_;
    std::shared_ptr<RedditService> sync_;
    Demo::DemoCommentTree tree_;
    int round_ = 0;
    int posts_ = 0;
};

World* world = nullptr;

// A window showing a post view, painted and settled.
struct Shown {
    QMainWindow window;
    PostDetailViewController* controller;
    explicit Shown(const RedditPost& post)
        : controller(new PostDetailViewController(post, world->services)) {
        window.setCentralWidget(controller);
        window.resize(800, 600);
        window.show();
        runUntil([&] { return !controller->isLoadingRowVisible(); });
        QApplication::processEvents();
    }
};

std::map<std::string, std::pair<double, double>> figures;  // name -> (median, worst) ms

void BM_DetailFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Shown shown(world->newPost());
        PaintCounter painted(shown.controller->listView()->viewport());
        auto& model = shown.controller->model();
        const auto saving = Clock::now();
        world->saveThread(shown.controller->post().objectID(), hugeThread);
        // The save is over and its merge into the view context waits on this thread's queue:
        // from here on it is the view's work.
        const auto start = Clock::now();
        runUntilPainted(painted, [&] { return model.comments().rowCount() > 0; });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.counters["rows"] = model.comments().rowCount();
        state.counters["save_ms"] = milliseconds(start - saving);
    }
}

// The same texts in a plain list: from setting them to the first painted frame.
void BM_PlainListFirstFrame(benchmark::State& state) {
    QStringList texts;
    for (int i = 0; i < hugeThread; ++i)
        texts << QStringLiteral(
                     "someone  3  2h\nA comment body of a usual length, a sentence or "
                     "two, with some markup. %1")
                     .arg(i);
    for (auto _ : state) {
        QStringListModel model;
        QListView list;
        list.setModel(&model);
        list.setWordWrap(true);
        list.resize(800, 600);
        list.show();
        QApplication::processEvents();
        PaintCounter painted(list.viewport());
        const auto start = Clock::now();
        model.setStringList(texts);
        runUntilPainted(painted, [] { return true; });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

template <typename View>
void scrollFrames(benchmark::State& state, View& view, const std::string& name) {
    std::vector<double> frames;
    std::vector<double> settles;
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : state) {
        if (bar->value() >= bar->maximum()) bar->setValue(0);
        bar->setValue(bar->value() + 240);
        const auto start = Clock::now();
        view.viewport()->repaint();
        const auto took = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        frames.push_back(milliseconds(took));
        // Bodies rendered meanwhile arrive between frames, as they would: their rows are
        // measured again then, which is GUI work of its own.
        const auto settleStart = Clock::now();
        QApplication::processEvents();
        settles.push_back(milliseconds(Clock::now() - settleStart));
    }
    std::sort(frames.begin(), frames.end());
    std::sort(settles.begin(), settles.end());
    figures[name] = {frames[frames.size() / 2], frames.back()};
    figures[name + " between frames"] = {settles[settles.size() / 2], settles.back()};
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["worst_ms"] = frames.back();
    state.counters["between_median_ms"] = settles[settles.size() / 2];
    state.counters["between_worst_ms"] = settles.back();
}

void BM_DetailScrollFrame(benchmark::State& state) {
    Shown shown(world->newPost());
    world->saveThread(shown.controller->post().objectID(), hugeThread);
    runUntil([&] { return shown.controller->model().comments().rowCount() == hugeThread; });
    QApplication::processEvents();
    scrollFrames(state, *shown.controller->listView(), "BM_DetailScrollFrame");
}

void BM_PlainListScrollFrame(benchmark::State& state) {
    QStringList texts;
    for (int i = 0; i < hugeThread; ++i)
        texts << QStringLiteral("someone  3  2h\nA comment body of a usual length. %1").arg(i);
    QStringListModel model(texts);
    QListView list;
    list.setModel(&model);
    list.setWordWrap(true);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list.resize(800, 600);
    list.show();
    runUntil([&] { return list.verticalScrollBar()->maximum() > 0; });
    scrollFrames(state, list, "BM_PlainListScrollFrame");
}

// Once the list has measured every row: the first layout of a long thread goes on in batches
// after the first frame, and is not the expansion's.
void BM_DetailExpansion(benchmark::State& state) {
    Shown shown(world->newPost());
    const auto post = shown.controller->post().objectID();
    world->saveThread(post, hugeThread);
    auto& model = shown.controller->model();
    runUntil([&] { return model.comments().rowCount() == hugeThread; });
    auto settled = [&] {
        const auto& heights = shown.controller->delegate().layouts();
        runUntil([&] { return int(heights.measuredCount()) >= model.comments().rowCount(); });
        // The list lays the whole thread out again after a row arrives, a hundred rows a
        // turn of the event loop: that belongs to the placeholder's arrival.
        runFor(std::chrono::milliseconds(300));
    };
    PaintCounter painted(shown.controller->listView()->viewport());
    std::vector<double> took;
    for (auto _ : state) {
        const auto placeholder = world->savePlaceholder(post, 5);
        runUntil([&] { return model.rowOf(placeholder) >= 0; });
        settled();
        const int rows = model.rowCount();
        const double start = threadMilliseconds();
        shown.controller->expand(model.rowOf(placeholder));
        runUntilPainted(painted, [&] { return model.rowCount() == rows + 19; });
        took.push_back(threadMilliseconds() - start);
        state.SetIterationTime(took.back() / 1e3);
    }
    std::sort(took.begin(), took.end());
    figures["BM_DetailExpansion"] = {took[took.size() / 2], took.back()};
    state.counters["median_ms"] = took[took.size() / 2];
    state.counters["worst_ms"] = took.back();
}

// Twenty rows into the plain list, on the GUI thread, until painted.
void BM_PlainListInsertion(benchmark::State& state) {
    QStringList texts;
    for (int i = 0; i < hugeThread; ++i) texts << QStringLiteral("A comment %1").arg(i);
    QStringListModel model(texts);
    QListView list;
    list.setModel(&model);
    list.setWordWrap(true);
    list.resize(800, 600);
    list.show();
    runUntil([&] { return list.verticalScrollBar()->maximum() > 0; });
    PaintCounter painted(&*list.viewport());
    for (auto _ : state) {
        const double start = threadMilliseconds();
        model.insertRows(7, 20);
        for (int i = 7; i < 27; ++i) model.setData(model.index(i), QStringLiteral("A new reply"));
        runUntilPainted(painted, [] { return true; });
        state.SetIterationTime((threadMilliseconds() - start) / 1e3);
    }
}

long long residentBytes() {
    return Bench::detail::statusBytes("VmRSS");
}

// Resident set after a 10-comment post is shown, then after the huge thread is shown and
// scrolled from top to bottom in another window beside it, then once that window is closed.
void BM_DetailResidentSet(benchmark::State& state) {
    for (auto _ : state) {
        Shown small(world->newPost());
        world->saveThread(small.controller->post().objectID(), 10);
        runUntil([&] { return small.controller->model().comments().rowCount() == 10; });
        QApplication::processEvents();
        const long long smallThread = residentBytes();
        long long hugeThreadBytes = 0;
        {
            Shown large(world->newPost());
            world->saveThread(large.controller->post().objectID(), hugeThread);
            runUntil([&] { return large.controller->model().comments().rowCount() == hugeThread; });
            QScrollBar* bar = large.controller->listView()->verticalScrollBar();
            runUntil([&] { return bar->maximum() > 0; });
            for (int value = 0; value < bar->maximum(); value += 600) {
                bar->setValue(value);
                large.controller->listView()->viewport()->repaint();
                QApplication::processEvents();
            }
            hugeThreadBytes = residentBytes();
        }
        runFor(std::chrono::milliseconds(500));
        const long long closedBytes = residentBytes();

        state.counters["rss_10_comments_MB"] = double(smallThread) / 1e6;
        state.counters["rss_10000_comments_MB"] = double(hugeThreadBytes) / 1e6;
        state.counters["rss_closed_MB"] = double(closedBytes) / 1e6;
        std::printf(
            "Resident set: %.1f MB with the 10-comment post, %.1f MB with the "
            "10,000-comment thread opened and scrolled beside it, %.1f MB once it is closed "
            "(%+.1f MB held; target <= 20 MB)\n",
            double(smallThread) / 1e6, double(hugeThreadBytes) / 1e6, double(closedBytes) / 1e6,
            double(closedBytes - smallThread) / 1e6);
    }
}

// The widest table a body may hold, as the thread lays it out on the GUI thread: the cells the
// renderer accepts at most, 20 columns of them, at a window's width.
QString widestTable() {
    const int columns = 20;
    const QString line = QStringLiteral("|") + QStringLiteral("cell|").repeated(columns) + '\n';
    return line + QStringLiteral("|") + QStringLiteral("-|").repeated(columns) + '\n' +
           line.repeated(MarkdownRenderer::maximumTableCells / columns - 1);
}

void layOut(benchmark::State& state, const StyledText& text) {
    const StyledTextDocument documents(NamedColors::fromResources(), NamedImages::fromResources());
    const QPalette palette = QApplication::palette();
    for (auto _ : state) {
        const auto start = Clock::now();
        auto document = documents.make(text, palette, 700);
        benchmark::DoNotOptimize(document->size());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

void BM_WidestTableLayout(benchmark::State& state) {
    const AppearanceService appearance;
    const MarkdownRenderer renderer(appearance.markdownStylingConfiguration(0));
    auto rendered = renderer.render(widestTable());
    if (!rendered) {
        state.SkipWithError("the widest table was refused");
        return;
    }
    layOut(state, *rendered);
}

// The same source as one plain paragraph per line: what a refused table is shown as.
void BM_PlainTextLayout(benchmark::State& state) {
    const AppearanceService appearance;
    layOut(state, StyledText(widestTable(), appearance.markdownStylingConfiguration(0).body));
}

}  // namespace

int main(int argc, char** argv) {
    // As the program's main does.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_ARENA_MAX, 2);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    QApplication app(argc, argv);
    World theWorld;
    world = &theWorld;
    benchmark::RegisterBenchmark("BM_DetailResidentSet", BM_DetailResidentSet)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DetailFirstFrame/10000", BM_DetailFirstFrame)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlainListFirstFrame/10000", BM_PlainListFirstFrame)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DetailScrollFrame/10000", BM_DetailScrollFrame)
        ->Iterations(300)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlainListScrollFrame/10000", BM_PlainListScrollFrame)
        ->Iterations(300)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DetailExpansion/20", BM_DetailExpansion)
        ->Iterations(10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlainListInsertion/20", BM_PlainListInsertion)
        ->Iterations(10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_WidestTableLayout", BM_WidestTableLayout)
        ->Iterations(10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlainTextLayout", BM_PlainTextLayout)
        ->Iterations(10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    Bench::TimeRatioReporter reporter({
        {"BM_DetailFirstFrame/10000/iterations:3/manual_time",
         "BM_PlainListFirstFrame/10000/iterations:3/manual_time"},
        {"BM_DetailScrollFrame/10000/iterations:300/manual_time",
         "BM_PlainListScrollFrame/10000/iterations:300/manual_time"},
        {"BM_DetailExpansion/20/iterations:10/manual_time",
         "BM_PlainListInsertion/20/iterations:10/manual_time"},
        {"BM_WidestTableLayout/iterations:10/manual_time",
         "BM_PlainTextLayout/iterations:10/manual_time"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf(
        "\nTargets: first frame <= 100 ms; scrolling frame median <= 8 ms, worst <= 16 ms; "
        "expansion <= 16 ms of GUI thread.\n");
    for (const auto& [name, frame] : figures)
        std::printf("  %-28s median %6.2f ms, worst %6.2f ms\n", name.c_str(), frame.first,
                    frame.second);
    benchmark::Shutdown();
    world = nullptr;
    return 0;
}
