/*
 * Caches rendered markdown keyed by the text and a numeric adjustment, within a budget counted in
 * characters. State sits behind a shared pointer and holds the configuration factory, a mutex and
 * a QCache. render and contains use it directly, while renderLater copies the pointer into its
 * tasks, so those tasks keep State alive after the cache object is gone.
 */
#include "Tavrin/presentation/MarkdownCache.h"

#include "Tavrin/presentation/MarkdownRenderer.h"

#include <QCache>
#include <QHash>

#include <mutex>
#include <optional>

namespace Tavrin {
namespace {

struct Key {
    QString markdown;
    // Compared exactly, so adjustments that differ in the last bit make separate entries.
    double adjustment;
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& key, size_t seed = 0) {
    return qHashMulti(seed, key.markdown, key.adjustment);
}

}  // namespace

struct MarkdownCache::State {
    Configurations configurationFor;
    std::mutex mutex;
    QCache<Key, StyledText> renderings;

    // Copies the rendering out under the lock, because QCache may delete the stored object on a
    // later insert, so the pointer is good only while the lock is held.
    std::optional<StyledText> find(const Key& key) {
        std::lock_guard lock(mutex);
        if (const StyledText* found = renderings.object(key)) return *found;
        return std::nullopt;
    }

    StyledText render(const QString& markdown, double adjustment) {
        Key key{markdown, adjustment};
        if (auto found = find(key)) return std::move(*found);
        // Rendered outside the lock: two threads may render one text, never wait on each other.
        StyledText rendered =
            MarkdownRenderer(configurationFor(adjustment)).renderOrPlainText(markdown);
        std::lock_guard lock(mutex);
        // Cost is the character count, at least 1 so an empty text still counts. QCache evicts
        // least recently used entries once the total passes the capacity, and keeps no text
        // costing more than the whole capacity. A rendering another thread stored meanwhile is
        // replaced.
        renderings.insert(key, new StyledText(rendered), std::max<qsizetype>(1, markdown.size()));
        return rendered;
    }
};

MarkdownCache::MarkdownCache(Configurations configurationFor, qsizetype capacityInCharacters)
    : state_(std::make_shared<State>()) {
    state_->configurationFor = std::move(configurationFor);
    state_->renderings.setMaxCost(capacityInCharacters);
}

StyledText MarkdownCache::render(const QString& markdown, double adjustment) const {
    return state_->render(markdown, adjustment);
}

bool MarkdownCache::contains(const QString& markdown, double adjustment) const {
    std::lock_guard lock(state_->mutex);
    return state_->renderings.contains(Key{markdown, adjustment});
}

Basalt::Single<StyledText, Basalt::Never> MarkdownCache::renderLater(const QString& markdown,
                                                                     double adjustment) const {
    using Rendering = Basalt::Single<StyledText, Basalt::Never>;
    auto state = state_;
    // A cached rendering succeeds at once on the subscribing thread. Otherwise it is rendered on
    // the global scheduler and delivered on the main one, and this code checks cancellation only
    // before rendering starts.
    return Rendering([state, markdown, adjustment](Rendering::Emitter out) {
        if (auto found = state->find(Key{markdown, adjustment})) {
            out.succeed(std::move(*found));
            return;
        }
        Basalt::Scheduler::global()->schedule([state, markdown, adjustment, out] {
            if (out.isCancelled()) return;
            StyledText rendered = state->render(markdown, adjustment);
            Basalt::Scheduler::main()->schedule([out, rendered = std::move(rendered)]() mutable {
                out.succeed(std::move(rendered));
            });
        });
    });
}

}  // namespace Tavrin
