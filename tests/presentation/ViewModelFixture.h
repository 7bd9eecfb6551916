/*
 * Shared helpers for presentation tests. Recorder collects what a Basalt stream delivers into a
 * vector that outlives moves, and filledImage gives a tiny solid picture. ViewModelTest extends
 * SyncTesting::SyncTest with ready-made collaborators for view models: an appearance service with
 * a fixed base point size, a markdown cache styled by that service, post texts with a frozen clock
 * and US English locale, and an image service the test controls. Fields initialise in declaration
 * order, so the markdown cache's lambda copies an appearance pointer that already exists. Tests
 * build a model from these members and read its outputs through record().
 */
#pragma once

#include <QLocale>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "Tavrin/presentation/AppearanceService.h"
#include "Tavrin/presentation/MarkdownCache.h"
#include "Tavrin/presentation/PostTexts.h"
#include "Tavrin/sync/ImageService.h"
#include "support/ControlledImageService.h"
#include "sync/SyncFixture.h"

// Failure messages name texts as they are.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace ViewModelTesting {

using namespace std::chrono_literals;

// Every value a stream delivered, while the recorder lives.
template <typename T>
class Recorder {
public:
    // The callback captures a copy of the shared vector pointer rather than this, so values keep
    // landing in the same vector even if the recorder is moved. values_ is declared before
    // subscription_, so it already exists when subscribe runs.
    explicit Recorder(const Basalt::Stream<T>& stream)
        : subscription_(
              stream.subscribe([values = values_](const T& v) { values->push_back(v); })) {}

    const std::vector<T>& values() const { return *values_; }
    std::size_t count() const { return values_->size(); }
    // Requires at least one recorded value, since back() on an empty vector is undefined.
    T last() const { return values_->back(); }
    // Runs the event loop until the stream has delivered that many values in all.
    bool waitForCount(std::size_t count) const {
        // Compares the total recorded so far, not new arrivals: with three values already
        // recorded, waitForCount(3) succeeds at once. It returns waitUntil's result with a
        // ten-second limit.
        return TestSupport::waitUntil([&] { return values_->size() >= count; }, 10s);
    }

private:
    // Shared ownership lets the subscription callback hold its own reference to the vector.
    std::shared_ptr<std::vector<T>> values_ = std::make_shared<std::vector<T>>();
    Basalt::Cancellable subscription_;
};

// Deduces T from the stream, so a test can write auto r = record(stream).
template <typename T>
Recorder<T> record(const Basalt::Stream<T>& stream) {
    return Recorder<T>(stream);
}

using TestSupport::ControlledImageService;

// A 4 by 3 ARGB32 picture in one colour, small enough to compare pixel by pixel.
inline QImage filledImage(QColor color) {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Posts, comments and settings over a real store file; the clock stands still and numbers are
// written the American way.
class ViewModelTest : public SyncTesting::SyncTest {
protected:
    // The only time the texts clock ever reports; post timestamps are set relative to it, so
    // relative texts come out the same on every run.
    static constexpr double now = 1'700'000'000;
    // Base size handed to SystemFonts; appearance-derived font sizes scale from it.
    static constexpr double basePointSize = 13;

    // Inserts one post into the view context with the fields a post view reads, then saves the
    // store. Required ids are dereferenced from fromRawValue, while the author id is passed as the
    // optional itself. The timestamp is 90 seconds before now, and the counts are large enough to
    // need digit grouping.
    Tavrin::RedditPost insertPost() {
        auto post = Tavrin::insertRecord<Tavrin::RedditPost>(view());
        post.setId(*Threadwork::ThingId::fromRawValue("t3_abc123"));
        post.setTitle("A title");
        post.setAuthorName("someone");
        post.setAuthorId(Threadwork::ThingId::fromRawValue("t2_author"));
        post.setSubredditName("pics");
        post.setSubredditId(*Threadwork::ThingId::fromRawValue("t5_2qh0u"));
        post.setPermalink("/r/pics/comments/abc123/a_title/");
        post.setUrl("https://example.com/article");
        post.setNumberOfUpvotes(12345);
        post.setNumberOfComments(1234);
        post.setTimestamp(now - 90);
        post.setCreatedAt(now);
        store.save();
        return post;
    }

    // Held by shared_ptr so the markdown cache's lambda can keep its own reference.
    std::shared_ptr<Tavrin::AppearanceService> appearance =
        std::make_shared<Tavrin::AppearanceService>(Tavrin::SystemFonts{basePointSize, {}});
    // Each styling request goes to the appearance service with the adjustment the cache passes in.
    Tavrin::MarkdownCache markdown{[appearance = appearance](double adjustment) {
        return appearance->markdownStylingConfiguration(adjustment);
    }};
    // The clock lambda always returns now, so time texts never drift during a test.
    Tavrin::PostTexts texts{[] { return now; }, QLocale(QLocale::English, QLocale::UnitedStates)};
    std::shared_ptr<ControlledImageService> images = std::make_shared<ControlledImageService>();
};

}  // namespace ViewModelTesting
