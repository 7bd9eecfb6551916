#pragma once

#include <string>

namespace Tavrin::Graph {

// Why the store could not be opened, read or written.
struct StoreError {
    std::string description;
};

}  // namespace Tavrin::Graph
