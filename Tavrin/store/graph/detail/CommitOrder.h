#pragma once

#include <cstdint>

namespace Tavrin::Graph::detail {

// This context's last commit and the last one it merged: a merge older than either must read
// the store rather than take the saved values over.
struct CommitOrder {
    std::uint64_t lastOwn = 0;
    std::uint64_t lastMerged = 0;
};

}  // namespace Tavrin::Graph::detail
