#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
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
#include "support/FakeService.h"

using namespace Tavrin;
using TestSupport::Reply;

namespace {

constexpr const char* subsystem = "app.tavrin.Bench";

// Runs the main loop until the single has delivered.
template <typename T>
bool await(const ApiSingle<T>& single) {
    std::optional<bool> ok;
    auto handle = single.subscribeResult([&](auto result) { ok = result.ok(); });
    while (!ok) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return *ok;
}

// The client against the fake service, as in the program.
struct Service {
    TestSupport::FakeService fake;
    std::shared_ptr<Threadwork::RedditApi> api = Threadwork::RedditApi::create(
        "linux:app.tavrin.Bench:1.0 (build 1)", std::make_shared<Threadwork::InMemoryKeychain>(),
        {fake.baseUrl(), fake.baseUrl(), "benchclient", subsystem});
    Service() {
        api->setCredential({"access",
                            Threadwork::OAuthCredential::Clock::now() + std::chrono::hours(1),
                            "refresh", "identity read vote"});
    }
};

// A new store file, and the service over it.
struct Store {
    QTemporaryDir dir;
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
        p.setCreatedAt(0);
        (void)view->save();
        return p;
    }
};

std::string linkListingOf(const std::string& commentsResponse) {
    auto json = Basalt::readJSON(commentsResponse).value();
    return Basalt::writeJSON((*json.asArray())[0]);
}

// Response bytes served → rows saved and merged into the view context.
void loadComments(benchmark::State& state, const std::string& response, const std::string& link) {
    Service service;
    service.fake.on(QString::fromStdString("/comments/" + link.substr(3)),
                    Reply::json(200, QByteArray::fromStdString(response)));
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Store store(service);
            auto post = store.post(link);
            state.ResumeTiming();
            if (!await(store.sync->loadComments(post.objectID()))) state.SkipWithError("failed");
            rows = store.view->count(Queries::commentRowsOfPost(post.objectID()));
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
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
        benchmark::DoNotOptimize(comments);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * response.size()));
}

void BM_LoadGeneratedComments(benchmark::State& state) {
    const auto response = Bench::generatedThreadResponse(
        linkListingOf(Bench::readFixture("comments-06.json")), int(state.range(0)));
    loadComments(state, response, "t3_45xjdr");
}

void BM_LoadNextPage(benchmark::State& state) {
    Service service;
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
    benchmark::RegisterBenchmark("BM_LoadComments", BM_LoadGeneratedComments)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LoadNextPage", BM_LoadNextPage)
        ->Arg(100)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    Bench::TimeRatioReporter reporter({
        {"BM_LoadComments/comments-18", "BM_DecodeComments/comments-18"},
        {"BM_SqliteRawInsert/1387", "BM_DecodeComments/comments-18"},
        {"BM_LoadComments/10000", "BM_SqliteRawInsert/10000"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
