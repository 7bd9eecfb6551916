#include "Tavrin/presentation/AppearanceService.h"
#include "Tavrin/presentation/MarkdownCache.h"
#include "Tavrin/presentation/MarkdownRenderer.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

using namespace Tavrin;
using TestSupport::waitUntil;

namespace {

struct CountingConfigurations {
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    MarkdownCache::Configurations function() const {
        return [calls = calls](double adjustment) {
            ++*calls;
            return markdownStylingConfiguration(SystemFonts{13, {}}, adjustment);
        };
    }
};

TEST(MarkdownCache, RendersEachTextOncePerAdjustment) {
    CountingConfigurations configurations;
    MarkdownCache cache(configurations.function());
    StyledText first = cache.render("**hi**", 0);
    StyledText again = cache.render("**hi**", 0);
    EXPECT_EQ(first, again);
    EXPECT_EQ(*configurations.calls, 1);
    EXPECT_EQ(first, MarkdownRenderer(markdownStylingConfiguration(SystemFonts{13, {}}, 0))
                         .render("**hi**")
                         .value());

    StyledText larger = cache.render("**hi**", 2);
    EXPECT_EQ(*configurations.calls, 2);
    EXPECT_EQ(larger.paragraphs()[0].runs[0].style.pointSize, 15);
    // An edited text is a new text.
    EXPECT_EQ(cache.render("**ho**", 0).plainText(), "ho");
}

TEST(MarkdownCache, AFailedRenderingIsThePlainText) {
    MarkdownCache cache(CountingConfigurations().function());
    QString tooDeep = QString(MarkdownRenderer::maximumNesting + 1, QLatin1Char('>')) + "x";
    EXPECT_EQ(cache.render(tooDeep, 0).plainText(), tooDeep);
}

TEST(MarkdownCache, KeepsToItsCapacity) {
    MarkdownCache cache(CountingConfigurations().function(), 10);
    cache.render("abcdef", 0);
    cache.render("ghijkl", 0);
    EXPECT_FALSE(cache.contains("abcdef", 0));
    EXPECT_TRUE(cache.contains("ghijkl", 0));
}

TEST(MarkdownCache, RendersLaterOffTheGuiThreadAndDeliversOnIt) {
    std::atomic<bool> renderedOnGuiThread{false};
    auto guiThread = QThread::currentThread();
    MarkdownCache cache([&](double adjustment) {
        if (QThread::currentThread() == guiThread) renderedOnGuiThread = true;
        return markdownStylingConfiguration(SystemFonts{13, {}}, adjustment);
    });
    std::optional<StyledText> delivered;
    QThread* deliveredOn = nullptr;
    auto handle = cache.renderLater("*later*", 1)
                      .subscribe(
                          [&](StyledText text) {
                              delivered = std::move(text);
                              deliveredOn = QThread::currentThread();
                          },
                          nullptr);
    ASSERT_TRUE(waitUntil([&] { return delivered.has_value(); }));
    EXPECT_EQ(deliveredOn, guiThread);
    EXPECT_FALSE(renderedOnGuiThread);
    EXPECT_TRUE(delivered->paragraphs()[0].runs[0].style.italic);

    // Cached now: at once, on the subscribing thread.
    bool atOnce = false;
    auto again =
        cache.renderLater("*later*", 1).subscribe([&](StyledText) { atOnce = true; }, nullptr);
    EXPECT_TRUE(atOnce);
}

TEST(MarkdownCache, ManyThreadsShareOneCache) {
    MarkdownCache cache(CountingConfigurations().function(), 1000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&cache, t] {
            for (int i = 0; i < 500; ++i)
                cache.render(QStringLiteral("item *%1*").arg((i * (t + 1)) % 97), i % 3);
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(cache.render("item *5*", 0).plainText(), "item 5");
}

}  // namespace
