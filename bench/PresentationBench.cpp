// Markdown rendering of a recorded thread's comments, against cmark-gfm's own HTML rendering
// of the same texts in the same run; post list row snapshots from a store file, against reading
// the same rows' columns straight from SQLite.
#include <benchmark/benchmark.h>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <vector>

#include "Basalt/json/Coding.h"
#include "Basalt/json/JSONReader.h"
#include "Basalt/json/JSONWriter.h"
#include "Fixtures.h"
#include "RecordedLinks.h"
#include "Tavrin/presentation/AppearanceService.h"
#include "Tavrin/presentation/MarkdownCache.h"
#include "Tavrin/presentation/MarkdownRenderer.h"
#include "Tavrin/presentation/PostListRowSnapshot.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/store/RedditSchema.h"
#include "Tavrin/store/graph/Container.h"
#include "Tavrin/sync/PostRecords.h"
#include "TimeRatioReporter.h"

namespace {

// Depth-first over the whole tree: an object whose kind is the string "t1" and whose data is an
// object with a string body adds that body, in document order. The walk still descends into every
// member of a matched object, which is how nested replies are reached.
void collectCommentBodies(const Basalt::JSON& value, std::vector<std::string>& bodies) {
    if (const auto* array = value.asArray()) {
        for (const auto& element : *array) collectCommentBodies(element, bodies);
        return;
    }
    const auto* object = value.asObject();
    // Strings, numbers and other scalars end the walk.
    if (!object) return;
    const Basalt::JSON* kind = object->find("kind");
    const Basalt::JSON* data = object->find("data");
    if (kind && kind->asString() && *kind->asString() == "t1" && data && data->asObject()) {
        const Basalt::JSON* body = data->asObject()->find("body");
        if (body && body->asString()) bodies.push_back(*body->asString());
    }
    for (const auto& [key, member] : *object) collectCommentBodies(member, bodies);
}

const std::vector<std::string>& commentBodies() {
    // Read and walked once, on first use; a fixture that fails to read or parse leaves the list
    // empty, and the benchmarks then loop over nothing.
    static const std::vector<std::string> bodies = [] {
        std::vector<std::string> found;
        auto json = Basalt::readJSON(Bench::readFixture("comments-18.json"));
        if (json) collectCommentBodies(*json, found);
        return found;
    }();
    return bodies;
}

const std::vector<QString>& commentTexts() {
    // Converted once, so the UTF-8 to QString conversion stays outside the renderer benchmarks'
    // timed loops.
    static const std::vector<QString> texts = [] {
        std::vector<QString> converted;
        for (const auto& body : commentBodies()) converted.push_back(QString::fromStdString(body));
        return converted;
    }();
    return texts;
}

// Styling for 13-point system fonts at the given adjustment; also passed by name to MarkdownCache
// below.
Tavrin::MarkdownStylingConfiguration configuration(double adjustment) {
    return Tavrin::markdownStylingConfiguration(Tavrin::SystemFonts{13, {}}, adjustment);
}

void BM_CmarkToHtml(benchmark::State& state) {
    // Registers the core extensions so that the lookups of "table" and "strikethrough" by name
    // find them.
    cmark_gfm_core_extensions_ensure_registered();
    cmark_syntax_extension* table = cmark_find_syntax_extension("table");
    cmark_syntax_extension* strikethrough = cmark_find_syntax_extension("strikethrough");
    const auto& bodies = commentBodies();
    for (auto _ : state) {
        for (const auto& body : bodies) {
            // Each body gets a new parser with both extensions attached, and the HTML, tree and
            // parser are freed within the same step, so setup and teardown count per comment.
            cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
            cmark_parser_attach_syntax_extension(parser, table);
            cmark_parser_attach_syntax_extension(parser, strikethrough);
            cmark_parser_feed(parser, body.data(), body.size());
            cmark_node* root = cmark_parser_finish(parser);
            // Rendering with the parser's extension list lets table and strikethrough nodes be
            // written as HTML.
            char* html = cmark_render_html(root, CMARK_OPT_DEFAULT,
                                           cmark_parser_get_syntax_extensions(parser));
            benchmark::DoNotOptimize(html);
            std::free(html);
            cmark_node_free(root);
            cmark_parser_free(parser);
        }
    }
    // Items are comment bodies: iterations times the body count.
    state.SetItemsProcessed(state.iterations() * int64_t(bodies.size()));
}

void BM_RenderMarkdown(benchmark::State& state) {
    const auto& texts = commentTexts();
    // Built outside the loop at adjustment 0, so only the render calls are timed.
    Tavrin::MarkdownRenderer renderer(configuration(0));
    for (auto _ : state) {
        for (const auto& text : texts) {
            auto rendered = renderer.render(text);
            benchmark::DoNotOptimize(rendered);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}

// A thread shown again (scrolling back, the same adjustment): every body is a cache hit.
void BM_RenderMarkdownCached(benchmark::State& state) {
    const auto& texts = commentTexts();
    Tavrin::MarkdownCache cache(configuration);
    // A warm-up pass renders every body at adjustment 0, so the timed loop meets only entries
    // already made.
    for (const auto& text : texts) cache.render(text, 0);
    for (auto _ : state) {
        for (const auto& text : texts) {
            auto rendered = cache.render(text, 0);
            benchmark::DoNotOptimize(rendered);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}

// A store file holding posts filled from the recorded links the way the sync service fills
// them, saved; and the posts' identities.
struct StoredPosts {
    QTemporaryDir dir;
    std::shared_ptr<Tavrin::Graph::Container> container;
    std::vector<Tavrin::Graph::ObjectID> posts;

    // Posts take recorded links in turn, wrapping by index, store their position as index, and
    // keep their identities in order; an empty recording yields no posts.
    explicit StoredPosts(int count) {
        container = Tavrin::Graph::Container::open(dir.filePath("s.sqlite").toStdString(),
                                                   Tavrin::redditSchema())
                        .value();
        auto context = container->viewContext();
        const auto links = Bench::recordedLinks();
        for (int i = 0; i < count && !links.empty(); ++i) {
            auto post = Tavrin::insertRecord<Tavrin::RedditPost>(context);
            Tavrin::updatePost(post, links[std::size_t(i) % links.size()]);
            post.setIndex(i);
            posts.push_back(post.objectID());
        }
        // A failed save is only reported; BM_SqliteReadPostRows then finds fewer rows and skips
        // with an error.
        if (!context->save()) std::fprintf(stderr, "saving the posts failed\n");
    }
};

// What a list model does as the live query hands it rows: a snapshot of each, read from the
// view context (which the query has just filled) with the current settings.
void BM_PostListRowSnapshot(benchmark::State& state) {
    // The registered argument, 1,000, is the number of posts stored.
    StoredPosts stored(int(state.range(0)));
    auto context = stored.container->viewContext();
    Tavrin::AppearanceService appearance(Tavrin::SystemFonts{13, {}});
    const Tavrin::PostTexts texts(Tavrin::PostTexts::systemTime,
                                  QLocale(QLocale::English, QLocale::UnitedStates));
    // Every title is read once before timing, so the timed snapshots find the posts already loaded
    // in the view context.
    for (const auto& id : stored.posts)
        benchmark::DoNotOptimize(Tavrin::RedditPost(context, id).title());
    for (auto _ : state) {
        for (const auto& id : stored.posts) {
            auto row =
                Tavrin::PostListRowSnapshot::of(Tavrin::RedditPost(context, id), appearance, texts);
            benchmark::DoNotOptimize(row);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(stored.posts.size()));
}

// The anchor: the same rows' shown columns read with one prepared statement into QStrings.
void BM_SqliteReadPostRows(benchmark::State& state) {
    StoredPosts stored(int(state.range(0)));
    // A separate read-only connection to the file StoredPosts saved, bypassing the store's own
    // context.
    SQLite::Database db(stored.dir.filePath("s.sqlite").toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db,
                            "SELECT Z_title, Z_subredditName, Z_authorName, Z_numberOfUpvotes, "
                            "Z_numberOfComments, Z_timestamp, Z_previewImageUrl, "
                            "Z_voteStatusRawValue, Z_selftext, Z_url, Z_permalink FROM ZPost");
    for (auto _ : state) {
        // Rewinds the prepared statement so each iteration reads all rows again without preparing
        // it anew.
        query.reset();
        int64_t rows = 0;
        while (query.executeStep()) {
            QString title = QString::fromUtf8(query.getColumn(0).getText());
            QString subreddit = QString::fromUtf8(query.getColumn(1).getText());
            QString author = QString::fromUtf8(query.getColumn(2).getText());
            QString score = QString::number(query.getColumn(3).getInt64());
            QString comments = QString::number(query.getColumn(4).getInt64());
            double timestamp = query.getColumn(5).getDouble();
            QString preview = QString::fromUtf8(query.getColumn(6).getText());
            int vote = query.getColumn(7).getInt();
            QString selftext = QString::fromUtf8(query.getColumn(8).getText());
            QString url = QString::fromUtf8(query.getColumn(9).getText());
            QString permalink = QString::fromUtf8(query.getColumn(10).getText());
            benchmark::DoNotOptimize(title);
            benchmark::DoNotOptimize(subreddit);
            benchmark::DoNotOptimize(author);
            benchmark::DoNotOptimize(score);
            benchmark::DoNotOptimize(comments);
            benchmark::DoNotOptimize(timestamp);
            benchmark::DoNotOptimize(preview);
            benchmark::DoNotOptimize(vote);
            benchmark::DoNotOptimize(selftext);
            benchmark::DoNotOptimize(url);
            benchmark::DoNotOptimize(permalink);
            ++rows;
        }
        // A count short of the stored posts marks the run as an error instead of reporting a
        // cheaper read.
        if (rows != int64_t(stored.posts.size())) state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(stored.posts.size()));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Printed before any run so the item counts can be read as comment bodies.
    std::printf("comments-18: %zu comment bodies\n", commentBodies().size());
    benchmark::RegisterBenchmark("BM_CmarkToHtml/comments-18", BM_CmarkToHtml)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RenderMarkdown/comments-18", BM_RenderMarkdown)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RenderMarkdownCached/comments-18", BM_RenderMarkdownCached)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SqliteReadPostRows", BM_SqliteReadPostRows)
        ->Arg(1000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PostListRowSnapshot", BM_PostListRowSnapshot)
        ->Arg(1000)
        ->Unit(benchmark::kMillisecond);
    // Parses the benchmark flags after every benchmark has been registered and before the reporter
    // runs them.
    benchmark::Initialize(&argc, argv);
    // Each pair names a benchmark and the run its time is set against; both renderer runs share
    // the cmark one.
    Bench::TimeRatioReporter reporter({
        {"BM_PostListRowSnapshot/1000", "BM_SqliteReadPostRows/1000"},
        {"BM_RenderMarkdown/comments-18", "BM_CmarkToHtml/comments-18"},
        {"BM_RenderMarkdownCached/comments-18", "BM_CmarkToHtml/comments-18"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
