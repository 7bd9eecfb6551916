/*
 * Measures the sync layer, RedditService, as the program drives it: loading a post's comments from
 * recorded and generated responses, expanding a "more" placeholder, and loading a feed page, all
 * served by a fake HTTP service. Each load sits beside an anchor, which either decodes the same
 * response alone or decodes it and stores as many rows with raw SQLite. TimeRatioReporter prints
 * each load as a multiple of its anchor. The service's results arrive through the Qt event loop,
 * so await spins that loop until they come.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <ctime>
#include <optional>

#include "Basalt/json/Coding.h"
#include "Basalt/json/JSONReader.h"
#include "Basalt/json/JSONWriter.h"
#include "Fixtures.h"
#include "GeneratedThread.h"
#include "SqliteRawInsert.h"
#include "Tavrin/store/RedditQueries.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/sync/FeedRecords.h"
#include "Tavrin/sync/RedditService.h"
#include "Threadwork/client/RedditApi.h"
#include "Threadwork/model/Comment.h"
#include "TimeRatioReporter.h"
#include "support/CommentJson.h"
#include "support/FakeService.h"

using namespace Tavrin;
using TestSupport::Reply;

namespace {

constexpr const char* subsystem = "app.tavrin.Bench";

// Runs the main loop until the single has delivered.
template <typename T>
bool await(const ApiSingle<T>& single) {
    std::optional<bool> ok;
    // The subscription handle lives until the result is in. ok stays empty until then, and
    // afterwards holds whether the result succeeded.
    auto handle = single.subscribeResult([&](auto result) { ok = result.ok(); });
    while (!ok) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return *ok;
}

// The client against the fake service, as in the program.
struct Service {
    TestSupport::FakeService fake;
    // Both base URLs given point at the fake service, and the keychain is held in memory.
    std::shared_ptr<Threadwork::RedditApi> api = Threadwork::RedditApi::create(
        "linux:app.tavrin.Bench:1.0 (build 1)", std::make_shared<Threadwork::InMemoryKeychain>(),
        {fake.baseUrl(), fake.baseUrl(), "benchclient", subsystem});
    Service() {
        // Before any request, a credential is set with its refresh token and scopes; it expires an
        // hour after the Service is made.
        api->setCredential({"access",
                            Threadwork::OAuthCredential::Clock::now() + std::chrono::hours(1),
                            "refresh", "identity read vote"});
    }
};

// A new store file, and the service over it.
struct Store {
    QTemporaryDir dir;
    // Members are built in declaration order: dir, then container inside it, then view from it.
    // Only then does the initializer list build sync, which reads view and container, so sync must
    // stay declared after them.
    std::shared_ptr<Graph::Container> container =
        Graph::Container::open(dir.filePath("RedditStore.sqlite").toStdString(), redditSchema())
            .value();
    std::shared_ptr<Graph::Context> view = container->viewContext();
    std::shared_ptr<RedditService> sync;

    explicit Store(const Service& service)
        : sync(std::make_shared<RedditService>(view, container->newBackgroundContext().value(),
                                               service.api, subsystem)) {}

    RedditPost post(const std::string& fullname) {
        auto p = insertRecord<RedditPost>(view);
        p.setId(*Threadwork::ThingId::fromRawValue(fullname));
        // The post gets its fullname as ID and a creation time of 0. It is saved before being
        // returned, so the store holds it when the service loads for it.
        p.setCreatedAt(0);
        (void)view->save();
        return p;
    }
};

std::string linkListingOf(const std::string& commentsResponse) {
    // A comments response is a JSON array whose first element is the link listing. value() takes
    // the parsed document, and that element is written back out as text.
    auto json = Basalt::readJSON(commentsResponse).value();
    return Basalt::writeJSON((*json.asArray())[0]);
}

// Response bytes served → rows saved and merged into the view context.
void loadComments(benchmark::State& state, const std::string& response, const std::string& link) {
    Service service;
    // The route drops the three-character kind prefix, so t3_n49rw is served at /comments/n49rw.
    service.fake.on(QString::fromStdString("/comments/" + link.substr(3)),
                    Reply::json(200, QByteArray::fromStdString(response)));
    std::size_t rows = 0;
    for (auto _ : state) {
        // Building the Store and inserting the post are untimed. The braces place the Store's
        // teardown inside the second pause, so only the load, its merge and the row count are
        // timed.
        state.PauseTiming();
        {
            Store store(service);
            auto post = store.post(link);
            state.ResumeTiming();
            if (!await(store.sync->loadComments(post.objectID()))) state.SkipWithError("failed");
            // rows keeps the last iteration's count of comment rows in the view context, reported
            // as a counter.
            rows = store.view->count(Queries::commentRowsOfPost(post.objectID()));
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    // Throughput is counted in response bytes per second.
    state.SetBytesProcessed(std::int64_t(state.iterations() * response.size()));
    state.counters["rows"] = double(rows);
}

void BM_LoadRecordedComments(benchmark::State& state) {
    const auto response = Bench::readFixture("comments-18.json");
    loadComments(state, response, "t3_n49rw");
}

void BM_DecodeComments(benchmark::State& state) {
    const auto response = Bench::readFixture("comments-18.json");
    for (auto _ : state) {
        auto comments = Basalt::decode<Threadwork::Comments>(response);
        if (!comments) state.SkipWithError("does not decode");
        // DoNotOptimize keeps the decoded result from being discarded as unused.
        benchmark::DoNotOptimize(comments);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * response.size()));
}

void BM_LoadGeneratedComments(benchmark::State& state) {
    // The generated thread reuses the link listing of comments-06 and holds state.range(0)
    // comments.
    const auto response = Bench::generatedThreadResponse(
        linkListingOf(Bench::readFixture("comments-06.json")), int(state.range(0)));
    loadComments(state, response, "t3_45xjdr");
}

// The anchor of a generated thread's load: its response decoded, then the same number of
// comments and thread rows stored by SQLite alone.
void BM_DecodeAndRawInsert(benchmark::State& state) {
    const int comments = int(state.range(0));
    const auto response = Bench::generatedThreadResponse(
        linkListingOf(Bench::readFixture("comments-06.json")), comments);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const std::string path = Bench::newStoreFile(dir);
        state.ResumeTiming();
        auto decoded = Basalt::decode<Threadwork::Comments>(response);
        if (!decoded) state.SkipWithError("does not decode");
        benchmark::DoNotOptimize(decoded);
        // A placeholder after every ten comments.
        Bench::insertRawRows(path, comments, comments + comments / 10);
    }
}

// Returns a clock's CPU time in milliseconds; for example, 2 s and 500,000,000 ns read as 2,500
// ms.
double cpuMilliseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// CPU time of every thread but this one (the GUI thread's): the client's, the decoding pool's
// and the background store context's.
double backgroundCpuMilliseconds() {
    // The process clock sums every thread's time and the thread clock counts only the caller's, so
    // the difference is the other threads' share.
    return cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
}

// Twenty replies in place of the first placeholder of a 10,000-comment thread, every later row
// moving down: the background CPU time from the request to the rows saved.
void BM_ExpandMoreComments(benchmark::State& state) {
    Service service;
    service.fake.on(
        "/comments/45xjdr",
        Reply::json(200, QByteArray::fromStdString(Bench::generatedThreadResponse(
                             linkListingOf(Bench::readFixture("comments-06.json")), 10000))));
    const TestSupport::CommentJson json;
    std::vector<std::string> replies;
    for (int i = 0; i < 20; ++i)
        replies.push_back(json.comment("r" + std::to_string(i), 1, "t1_g0"));
    service.fake.on("/api/morechildren",
                    Reply::json(200, TestSupport::CommentJson::moreChildren(replies)));
    std::size_t rows = 0;
    // Each iteration loads the full 10,000-comment thread into a new Store. Under manual time,
    // only the interval set below counts toward the figure.
    for (auto _ : state) {
        Store store(service);
        auto post = store.post("t3_45xjdr");
        if (!await(store.sync->loadComments(post.objectID()))) state.SkipWithError("failed");
        std::optional<RedditCommentElement> placeholder;
        // The first placeholder in the order the comment-rows query returns is the one expanded.
        for (const auto& id : store.view->fetch(Queries::commentRowsOfPost(post.objectID()))) {
            RedditCommentElement row(store.view, id);
            if (row.isMorePlaceholder()) {
                placeholder = row;
                break;
            }
        }
        std::vector<Threadwork::ThingId> children;
        for (const auto& child : placeholder->moreChildren().value_or(std::vector<std::string>{}))
            children.push_back(*Threadwork::ThingId::fromRawValue("t1_" + child));
        const double start = backgroundCpuMilliseconds();
        if (!await(
                store.sync->loadMoreComments(post.objectID(), placeholder->objectID(), children)))
            state.SkipWithError("expansion failed");
        // SetIterationTime takes seconds, hence the division of milliseconds by 1e3. Because the
        // value sums several threads, it can exceed the wall time.
        state.SetIterationTime((backgroundCpuMilliseconds() - start) / 1e3);
        rows = store.view->count(Queries::commentRowsOfPost(post.objectID()));
    }
    state.counters["rows"] = double(rows);
}

void BM_LoadNextPage(benchmark::State& state) {
    Service service;
    // The best-listing fixture answers /best. The argument, 100, is the number of feed items one
    // page must leave in the view context.
    service.fake.on("/best", Reply::fixture("listing-best-01.json"));
    for (auto _ : state) {
        state.PauseTiming();
        {
            Store store(service);
            auto feed =
                makeFrontpageFeed(FrontpageCategory::home, FrontpageSortOrder::best, store.view);
            (void)store.view->save();
            state.ResumeTiming();
            if (!await(store.sync->loadNextPage(feed.objectID(), std::nullopt)))
                state.SkipWithError("failed");
            // A page that stores a number of items other than state.range(0) marks the run as
            // skipped.
            if (store.view->count(Queries::itemsOfFeed(feed.id())) != std::size_t(state.range(0)))
                state.SkipWithError("posts missing");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The client's request lines would drown the table.
    QLoggingCategory::setFilterRules("*.debug=false");
    // The reporter's pairs match the names given here. An argument appends /arg to the name, as in
    // BM_LoadComments/1000.
    benchmark::RegisterBenchmark("BM_DecodeComments/comments-18", BM_DecodeComments)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LoadComments/comments-18", BM_LoadRecordedComments)
        ->Unit(benchmark::kMillisecond);
    // 1,387: the rows of comments-18, as plain rows without their raw data: what SQLite alone
    // takes to store that response.
    benchmark::RegisterBenchmark("BM_SqliteRawInsert", Bench::BM_SqliteRawInsert)
        ->Arg(1387)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond);
    // Each size registers its anchor and its load, named BM_DecodeAndRawInsert/n and
    // BM_LoadComments/n.
    for (const int comments : {1000, 10000, 50000}) {
        benchmark::RegisterBenchmark("BM_DecodeAndRawInsert", BM_DecodeAndRawInsert)
            ->Arg(comments)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_LoadComments", BM_LoadGeneratedComments)
            ->Arg(comments)
            ->Unit(benchmark::kMillisecond);
    }
    // Manual time makes the background CPU interval the figure, over a fixed ten iterations.
    benchmark::RegisterBenchmark("BM_ExpandMoreComments/20", BM_ExpandMoreComments)
        ->UseManualTime()
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LoadNextPage", BM_LoadNextPage)
        ->Arg(100)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    // Each pair names a measured benchmark and then its anchor.
    Bench::TimeRatioReporter reporter({
        {"BM_LoadComments/comments-18", "BM_DecodeComments/comments-18"},
        {"BM_SqliteRawInsert/1387", "BM_DecodeComments/comments-18"},
        {"BM_LoadComments/1000", "BM_DecodeAndRawInsert/1000"},
        {"BM_LoadComments/10000", "BM_DecodeAndRawInsert/10000"},
        {"BM_LoadComments/50000", "BM_DecodeAndRawInsert/50000"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
