#pragma once

#include <concepts>
#include <memory>
#include <tuple>

namespace Tavrin {

// A controller's copy of the dependency container, seen only through the accessor interfaces
// it needs (HasRedditApiService, HasRedditStore...): any container that implements them all
// will do, so tests hand in a small one of their own.
template <typename... Accessors>
class Dependencies {
public:
    template <typename Container>
    requires(std::derived_from<Container, Accessors>&&...)
        Dependencies(const Container& container)  // NOLINT: a container converts implicitly
        : copy_(std::make_shared<const Container>(container)),
          accessors_(static_cast<const Accessors*>(static_cast<const Container*>(copy_.get()))...) {
    }

    template <typename Accessor>
    const Accessor& get() const {
        return *std::get<const Accessor*>(accessors_);
    }

    // A narrower view of the same copy, for a child controller.
    template <typename... Fewer>
    Dependencies<Fewer...> narrowed() const {
        return Dependencies<Fewer...>(copy_, get<Fewer>()...);
    }

private:
    template <typename...>
    friend class Dependencies;
    explicit Dependencies(std::shared_ptr<const void> copy, const Accessors&... accessors)
        : copy_(std::move(copy)), accessors_(&accessors...) {}

    std::shared_ptr<const void> copy_;
    std::tuple<const Accessors*...> accessors_;
};

}  // namespace Tavrin
