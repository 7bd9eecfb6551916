#pragma once

#include "Basalt/stream/Single.h"
#include "Tavrin/presentation/MarkdownStylingConfiguration.h"
#include "Tavrin/presentation/StyledText.h"

#include <QString>

#include <functional>
#include <memory>

namespace Tavrin {

// Rendered Markdown kept by (text, text size adjustment), so that scrolling a long thread or
// showing a body again does not parse it again. The least recently used renderings go first
// once the texts held pass the capacity (counted in characters of source). Safe from any
// thread; copies share one cache.
class MarkdownCache {
public:
    // configurationFor must be safe to call from any thread (AppearanceServiceType's is).
    using Configurations = std::function<MarkdownStylingConfiguration(double adjustment)>;
    static constexpr qsizetype defaultCapacity = 8'000'000;

    explicit MarkdownCache(Configurations configurationFor,
                           qsizetype capacityInCharacters = defaultCapacity);

    // The rendering, or the plain text in the body style when the Markdown does not render.
    StyledText render(const QString& markdown, double adjustment) const;
    // A cached rendering at once, on the subscribing thread; otherwise rendered on the thread
    // pool and delivered on the GUI thread.
    Basalt::Single<StyledText, Basalt::Never> renderLater(const QString& markdown,
                                                          double adjustment) const;
    bool contains(const QString& markdown, double adjustment) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace Tavrin
