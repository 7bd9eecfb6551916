/*
 * Measures the Tavrin store engine against raw SQLite in several cases: bulk writes of comment
 * rows, a live query taking in rows saved elsewhere, merges of changed scores with and without
 * per-record observers, renumbering observed rows, subscribing observers, and the memory a browse
 * of many comments costs. Each benchmark opens its store in a temporary folder. Writes made by a
 * background context reach the view context only through the Qt event loop, so the benchmarks spin
 * QCoreApplication::processEvents until the expected change shows. For that reason main creates
 * the QCoreApplication before any benchmark runs.
 */
#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <fstream>

#include "SqliteRawInsert.h"
#include "Tavrin/store/RedditQueries.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/store/RedditSchema.h"
#include "Tavrin/store/graph/Container.h"
#include "Tavrin/store/graph/LiveQuery.h"

using namespace Tavrin;
using Bench::BM_SqliteRawInsert;

namespace {

// A new store in a folder of its own.
std::shared_ptr<Graph::Container> openStore(const QTemporaryDir& dir) {
    // Creates s.sqlite inside dir with the program's schema and takes the container out of the
    // open result with value(). The file lives in dir, so dir must outlive every use of the store.
    return Graph::Container::open(dir.filePath("s.sqlite").toStdString(), redditSchema()).value();
}

// The same rows through the engine: upsert each comment by its identifier (one query each),
// add its row, then save.
void BM_UpsertCommentTree(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        // The folder, store and context are made with the clock paused, so each iteration times
        // only the writes and the save into an empty store.
        state.PauseTiming();
        QTemporaryDir dir;
        auto container = openStore(dir);
        auto context = container->viewContext();
        state.ResumeTiming();
        for (int i = 1; i <= rows; ++i) {
            const std::string id = "t1_" + std::to_string(i);
            // The lookup by identifier sits inside the timed loop, since an upsert pays one fetch
            // per comment. Whether anything was found decides between the existing record and a
            // new one.
            auto found = context->fetch(Queries::commentById(id));
            RedditComment comment = found.empty() ? insertRecord<RedditComment>(context)
                                                  : RedditComment(context, found[0]);
            comment.setId(*Threadwork::ThingId::fromRawValue(id));
            comment.setParentId(*Threadwork::ThingId::fromRawValue("t3_post"));
            comment.setAuthorName("author");
            comment.setBody("A comment body of a usual length, a sentence or two.");
            comment.setTimestamp(1765400000.0);
            comment.setNumberOfUpvotes(i);
            // Every comment gets a new thread row, linked to it through the comment's object ID.
            auto element = insertRecord<RedditCommentElement>(context);
            element.setIndex(i);
            element.setDepth(i % 8);
            element.setMoreCount(0);
            element.setComment(comment.objectID());
        }
        // All 2 × rows records go out in this one save per iteration. A failed save marks the run
        // as skipped rather than stopping the loop.
        if (!context->save()) state.SkipWithError("save failed");
    }
    // A comment and its thread row count as two items, the same count BM_SqliteRawInsert reports,
    // so their items per second compare directly.
    state.SetItemsProcessed(state.iterations() * rows * 2);
}

// A post saved by the background context, merged into the view context's post list over many
// rows (the feed's live query, sorted by page and position), as a page arriving would.
void BM_LiveQueryRefresh(benchmark::State& state) {
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    auto container = openStore(dir);
    auto background = container->newBackgroundContext().value();
    Graph::ObjectID lastPage;
    // Untimed set-up: one feed, "home", with pages of 25 posts each. For rows = 5000 that is 200
    // pages, p from 0 to 199. The inner guard cuts the last page short when rows is not a multiple
    // of 25. lastPage keeps the final page, which later additions join.
    background->performAndWait([&] {
        auto feed = insertRecord<RedditFeed>(background);
        feed.setId("home");
        for (int p = 0; p * 25 < rows; ++p) {
            auto page = insertRecord<RedditPage>(background);
            page.setIndex(p);
            page.setFeed(feed.objectID());
            lastPage = page.objectID();
            for (int i = 0; i < 25 && p * 25 + i < rows; ++i) {
                auto post = insertRecord<RedditPost>(background);
                post.setTitle("post " + std::to_string(p * 25 + i));
                auto item = insertRecord<RedditFeedItem>(background);
                item.setIndex(i);
                item.setPage(page.objectID());
                item.setPost(post.objectID());
            }
        }
        (void)background->save();
    });
    // The live query lives on the view context and takes its first fetch here, before timing, so
    // each iteration measures only one merged save reaching it.
    Graph::LiveQuery query(container->viewContext(), Queries::itemsOfFeed("home"));
    query.performFetch();
    int n = 0;
    for (auto _ : state) {
        // The size before the save is what the wait below compares against. Here the query only
        // grows, by one item per iteration.
        const std::size_t before = query.objects().size();
        background->performAndWait([&] {
            auto post = insertRecord<RedditPost>(background);
            post.setTitle("added " + std::to_string(n));
            auto item = insertRecord<RedditFeedItem>(background);
            // Indices from 25 upward stay after the page's own items 0 to 24, so each new item
            // sorts to the end. n counts across iterations, so no two added items share an index.
            item.setIndex(25 + n++);
            item.setPage(lastPage);
            item.setPost(post.objectID());
            (void)background->save();
        });
        // The merge arrives on the main thread, as in the application.
        while (query.objects().size() == before) QCoreApplication::processEvents();
    }
    // The final row count is rows plus one item for each iteration that ran.
    state.counters["rows"] = double(query.objects().size());
}

// Posts saved by a background context; the view context merges that save first.
std::vector<Graph::ObjectID> savePosts(const std::shared_ptr<Graph::Container>& container,
                                       const std::shared_ptr<Graph::Context>& background,
                                       int count) {
    std::vector<Graph::ObjectID> posts;
    bool merged = false;
    // The subscription is made before the save starts, so the change set the view context merges
    // afterwards is caught. handle holds the subscription through the wait below.
    auto handle = container->viewContext()->objectsDidChange().subscribe(
        [&](const Graph::ChangeSet&) { merged = true; });
    background->performAndWait([&] {
        for (int i = 0; i < count; ++i) {
            auto post = insertRecord<RedditPost>(background);
            post.setTitle("post " + std::to_string(i));
            post.setNumberOfUpvotes(0);
            posts.push_back(post.objectID());
        }
        (void)background->save();
    });
    while (!merged) QCoreApplication::processEvents();
    // The IDs come back in insertion order, the order mergeChangedScores spreads its changes over.
    return posts;
}

// 2,000 posts' scores changed and saved by the background context, merged into the view
// context where every post is read as a list row would read it; with observed set, each row also
// observes its post's score, and the merge is over when every observer has the new value.
void mergeChangedScores(benchmark::State& state, bool observed) {
    const int records = int(state.range(0));
    // The changed posts are spread evenly: post i * records / changed for i from 0 to 1999. With
    // records = 5000 they are posts 0, 2, 5, 7, 10 and so on up to 4997, each distinct because the
    // step of 2.5 is above one.
    const int changed = 2000;
    QTemporaryDir dir;
    auto container = openStore(dir);
    auto background = container->newBackgroundContext().value();
    auto view = container->viewContext();
    const auto posts = savePosts(container, background, records);
    // score and current are shared by reference with every observer's callback. score is the value
    // the current iteration writes.
    std::int64_t score = 0;
    int current = 0;
    std::vector<Basalt::Cancellable> observers;
    for (const auto& post : posts) {
        if (observed) {
            observers.push_back(
                view->observe(post, "numberOfUpvotes").subscribe([&](const Graph::Value& v) {
                    // Only a notification carrying this iteration's score counts, so a late one
                    // for an earlier value does not end the wait early.
                    if (v == Graph::Value(score)) ++current;
                }));
        } else {
            (void)view->value(post, "numberOfUpvotes");
        }
    }
    bool merged = false;
    // Any change set merged into the view context sets merged. This flag ends the wait when no
    // observers are counted.
    auto didChange =
        view->objectsDidChange().subscribe([&](const Graph::ChangeSet&) { merged = true; });
    for (auto _ : state) {
        // Writing and saving the 2,000 scores in the background context happen with the clock
        // paused. The merge reaches the view context only when the loop below runs events, and
        // that part is timed.
        state.PauseTiming();
        // Each iteration writes a score one above the last, so every write is a real change and
        // observers can tell this round's value apart.
        ++score;
        current = 0;
        merged = false;
        background->performAndWait([&] {
            for (int i = 0; i < changed; ++i)
                background->setValue(posts[std::size_t(i * records / changed)], "numberOfUpvotes",
                                     score);
            (void)background->save();
        });
        state.ResumeTiming();
        while (observed ? current < changed : !merged) QCoreApplication::processEvents();
    }
    // The changes counter reports the fixed 2,000 posts changed per iteration.
    state.counters["changes"] = changed;
}

void BM_MergeObservedChanges(benchmark::State& state) {
    mergeChangedScores(state, true);
}

void BM_MergeUnobservedChanges(benchmark::State& state) {
    mergeChangedScores(state, false);
}

// A "more" placeholder near the top of a post's comments expands: every later row's index moves
// on, in the view context, while each row's presentation observes it.
void BM_RenumberCommentRows(benchmark::State& state) {
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    auto container = openStore(dir);
    auto view = container->viewContext();
    // The rows are made and saved directly in the view context, so the shifts below need no merge
    // from another context.
    auto post = insertRecord<RedditPost>(view);
    post.setId(*Threadwork::ThingId::fromRawValue("t3_post"));
    std::vector<Graph::ObjectID> elements;
    for (int i = 0; i < rows; ++i) {
        auto element = insertRecord<RedditCommentElement>(view);
        element.setIndex(i);
        element.setPost(post.objectID());
        elements.push_back(element.objectID());
    }
    if (!view->save()) state.SkipWithError("save failed");
    std::size_t updates = 0;
    std::vector<Basalt::Cancellable> observers;
    for (const auto& element : elements) {
        // Each row's observer counts every index notification it receives, whatever the value.
        observers.push_back(
            view->observe(element, "index").subscribe([&](const Graph::Value&) { ++updates; }));
    }
    std::size_t shifted = 0;
    for (auto _ : state) {
        updates = 0;
        // later holds the rows Queries::rowsAfterPlaceholder gives for t3_post and 5. The indices
        // are never set back, so they grow by 20 in every iteration.
        const auto later = view->fetch(Queries::rowsAfterPlaceholder("t3_post", 5));
        for (const auto& id : later) {
            RedditCommentElement element(view, id);
            element.setIndex(element.index() + 20);
        }
        // The observers are expected to have been called by the time processPendingChanges
        // returns. The check after it compares their count with the rows shifted, one notification
        // per row, and skips the run when the two differ.
        view->processPendingChanges();
        if (updates != later.size()) state.SkipWithError("an observer missed its row's change");
        shifted = later.size();
    }
    state.counters["shifted"] = double(shifted);
}

// Subscribing an observer to each of many records, then dropping them all.
void BM_ObserveRecords(benchmark::State& state) {
    const int records = int(state.range(0));
    QTemporaryDir dir;
    auto container = openStore(dir);
    auto background = container->newBackgroundContext().value();
    auto view = container->viewContext();
    const auto posts = savePosts(container, background, records);
    for (auto _ : state) {
        std::vector<Basalt::Cancellable> observers;
        // Reserving first keeps vector growth out of the timed subscribe loop.
        observers.reserve(posts.size());
        for (const auto& post : posts)
            observers.push_back(view->observe(post, "title").subscribe([](const Graph::Value&) {}));
        // The handles are destroyed inside the timed loop, so dropping the subscriptions is part
        // of the figure.
        observers.clear();
    }
}

// Returns the resident set size in bytes on Linux. The second field of /proc/self/statm counts
// resident pages, which are multiplied here by the page size. If the file cannot be read, both
// fields stay zero and the result is 0.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * std::size_t(sysconf(_SC_PAGESIZE));
}

// The view context browses a post's many comments (a live query's batches, every attribute of
// each comment read, raw data included) in one turn; the figure is how much the process grew.
void BM_BrowseComments(benchmark::State& state) {
    const int comments = int(state.range(0));
    // Each comment carries 4,096 bytes of raw data, so 100,000 comments store about 410 MB of it.
    const std::string rawData(4096, 'r');
    QTemporaryDir dir;
    // Written by a child process, so that none of the writing's memory counts here.
    const pid_t writer = fork();
    // The child creates the schema through openStore, then fills ZComment with raw SQLite in one
    // transaction.
    if (writer == 0) {
        openStore(dir);
        SQLite::Database db(dir.filePath("s.sqlite").toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db,
                                 "INSERT INTO ZComment (Z_PK, Z_idRawValue, Z_parentIdRawValue, "
                                 "Z_authorName, Z_body, Z_timestamp, Z_numberOfUpvotes, Z_rawData) "
                                 "VALUES (?, ?, 't3_post', 'author', ?, 1765400000.0, ?, ?)");
        for (int i = 1; i <= comments; ++i) {
            insert.bind(1, i);
            insert.bind(2, "t1_" + std::to_string(i));
            insert.bind(
                3, "A comment body of a usual length, a sentence or two. " + std::to_string(i));
            insert.bind(4, i);
            // The raw data is bound as a blob of its full length.
            insert.bind(5, rawData.data(), int(rawData.size()));
            insert.exec();
            insert.reset();
        }
        transaction.commit();
        // _exit ends the child without running atexit handlers or static destructors of the state
        // it inherited from the parent.
        _exit(0);
    }
    int status = 0;
    // The parent waits for the child, so all the rows are committed before the first iteration
    // opens the store.
    waitpid(writer, &status, 0);
    for (auto _ : state) {
        // The store is opened inside the iteration, after the writing is done. before is sampled
        // only after opening, so the growth counts the browse alone.
        auto container = openStore(dir);
        auto view = container->viewContext();
        const std::size_t before = residentBytes();
        std::size_t bytesRead = 0;
        const auto ids = view->fetch({"Comment", {}, {{"idRawValue"}}, std::nullopt, 100, {}});
        for (const auto& id : ids) {
            RedditComment comment(view, id);
            // The sizes are summed so that every attribute, raw data included, is really read.
            // read_MB then shows how much data the browse touched, next to how much memory it
            // kept.
            bytesRead += comment.body().size() + comment.authorName().size() +
                         comment.idRawValue().size() + std::size_t(comment.numberOfUpvotes() > 0) +
                         std::size_t(comment.rawData().value_or(QByteArray()).size());
        }
        state.counters["rss_growth_MB"] = (double(residentBytes()) - double(before)) / 1e6;
        // registeredCount reports how many records the view context still holds after the browse.
        state.counters["rows_held"] = double(view->registeredCount());
        state.counters["read_MB"] = double(bytesRead) / 1e6;
    }
}

}  // namespace

BENCHMARK(BM_SqliteRawInsert)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpsertCommentTree)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveQueryRefresh)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeUnobservedChanges)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeObservedChanges)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenumberCommentRows)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObserveRecords)->Arg(20000)->Unit(benchmark::kMillisecond);
// Runs once, since its figures compare resident size before and after a single browse.
BENCHMARK(BM_BrowseComments)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The QCoreApplication must exist before any benchmark runs, because merges between contexts
    // are delivered through its event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
