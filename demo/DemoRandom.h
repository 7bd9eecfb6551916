#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tavrin::Demo {

// A small generator of our own (splitmix64): the same seed gives the same world on every
// machine and with every standard library, which std's distributions do not promise.
class DemoRandom {
public:
    explicit DemoRandom(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next();
    // Uniform in [low, high].
    std::int64_t between(std::int64_t low, std::int64_t high);
    // Uniform in [0, 1).
    double unit();
    bool chance(double probability) { return unit() < probability; }
    template <typename T>
    const T& pick(const std::vector<T>& values) {
        return values[std::size_t(between(0, std::int64_t(values.size()) - 1))];
    }
    // An independent generator for one part of the world, so that adding to one part leaves
    // the others as they were.
    DemoRandom fork(std::uint64_t salt) const;

private:
    std::uint64_t state_;
};

// Lower-case base 36, as the service writes identifiers.
std::string base36(std::uint64_t value);

}  // namespace Tavrin::Demo
