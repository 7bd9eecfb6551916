// Markdown rendering of a recorded thread's comments, against cmark-gfm's own HTML rendering
// of the same texts in the same run.
#include <benchmark/benchmark.h>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <QCoreApplication>
#include <QString>

#include <cstdlib>
#include <string>
#include <vector>

#include "Basalt/json/JSONReader.h"
#include "Fixtures.h"
#include "Tavrin/presentation/MarkdownCache.h"
#include "Tavrin/presentation/MarkdownRenderer.h"
#include "TimeRatioReporter.h"

namespace {

void collectCommentBodies(const Basalt::JSON& value, std::vector<std::string>& bodies) {
    if (const auto* array = value.asArray()) {
        for (const auto& element : *array) collectCommentBodies(element, bodies);
        return;
    }
    const auto* object = value.asObject();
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
    static const std::vector<std::string> bodies = [] {
        std::vector<std::string> found;
        auto json = Basalt::readJSON(Bench::readFixture("comments-18.json"));
        if (json) collectCommentBodies(*json, found);
        return found;
    }();
    return bodies;
}

const std::vector<QString>& commentTexts() {
    static const std::vector<QString> texts = [] {
        std::vector<QString> converted;
        for (const auto& body : commentBodies()) converted.push_back(QString::fromStdString(body));
        return converted;
    }();
    return texts;
}

Tavrin::MarkdownStylingConfiguration configuration(double adjustment) {
    return Tavrin::markdownStylingConfiguration(Tavrin::SystemFonts{13, {}}, adjustment);
}

void BM_CmarkToHtml(benchmark::State& state) {
    cmark_gfm_core_extensions_ensure_registered();
    cmark_syntax_extension* table = cmark_find_syntax_extension("table");
    cmark_syntax_extension* strikethrough = cmark_find_syntax_extension("strikethrough");
    const auto& bodies = commentBodies();
    for (auto _ : state) {
        for (const auto& body : bodies) {
            cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
            cmark_parser_attach_syntax_extension(parser, table);
            cmark_parser_attach_syntax_extension(parser, strikethrough);
            cmark_parser_feed(parser, body.data(), body.size());
            cmark_node* root = cmark_parser_finish(parser);
            char* html = cmark_render_html(root, CMARK_OPT_DEFAULT,
                                           cmark_parser_get_syntax_extensions(parser));
            benchmark::DoNotOptimize(html);
            std::free(html);
            cmark_node_free(root);
            cmark_parser_free(parser);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(bodies.size()));
}

void BM_RenderMarkdown(benchmark::State& state) {
    const auto& texts = commentTexts();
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
    for (const auto& text : texts) cache.render(text, 0);
    for (auto _ : state) {
        for (const auto& text : texts) {
            auto rendered = cache.render(text, 0);
            benchmark::DoNotOptimize(rendered);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("comments-18: %zu comment bodies\n", commentBodies().size());
    benchmark::RegisterBenchmark("BM_CmarkToHtml/comments-18", BM_CmarkToHtml)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RenderMarkdown/comments-18", BM_RenderMarkdown)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RenderMarkdownCached/comments-18", BM_RenderMarkdownCached)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    Bench::TimeRatioReporter reporter({
        {"BM_RenderMarkdown/comments-18", "BM_CmarkToHtml/comments-18"},
        {"BM_RenderMarkdownCached/comments-18", "BM_CmarkToHtml/comments-18"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
