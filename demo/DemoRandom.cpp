/*
 * Steps of the generator and its helpers. next advances the state and mixes it, and between, unit
 * and fork all build on next.
 */
#include "demo/DemoRandom.h"

namespace Tavrin::Demo {

std::uint64_t DemoRandom::next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::int64_t DemoRandom::between(std::int64_t low, std::int64_t high) {
    // An empty or reversed range gives low. between(2, 4) has span 3 and gives 2, 3 or 4.
    if (high <= low) return low;
    const auto span = std::uint64_t(high - low) + 1;
    return low + std::int64_t(next() % span);
}

double DemoRandom::unit() {
    // Keeps the top 53 bits of next and scales them so the result stays below 1.
    return double(next() >> 11) * (1.0 / 9007199254740992.0);
}

DemoRandom DemoRandom::fork(std::uint64_t salt) const {
    // Only the copy advances, so forking leaves this generator as it was.
    DemoRandom copy(state_ ^ (salt * 0xd1b54a32d192ed03ULL));
    copy.next();
    return DemoRandom(copy.next());
}

std::string base36(std::uint64_t value) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    // The do-while writes "0" for zero; 36 gives "10".
    do {
        out.insert(out.begin(), digits[value % 36]);
        value /= 36;
    } while (value);
    return out;
}

}  // namespace Tavrin::Demo
