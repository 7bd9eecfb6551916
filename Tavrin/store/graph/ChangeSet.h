#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Tavrin/store/graph/Value.h"

namespace Tavrin::Graph {

// A property's value as a save wrote it: an attribute's (by its index in the entity) or a to-one
// relationship's target.
struct SavedValue {
    bool toOne = false;
    std::size_t index = 0;
    Value value;
    // False for an attribute left in the store (raw data): read when asked for.
    bool read = true;
    std::optional<ObjectID> target;
};

// What a save or a merge changed, as object identifiers.
struct ChangeSet {
    std::set<ObjectID> inserted;
    std::set<ObjectID> updated;
    std::set<ObjectID> deleted;
    // Per updated object, the properties (attributes and to-one relationships) that changed.
    std::map<ObjectID, std::set<std::string>> changedProperties;
    // From a save: the values it wrote, by object in order, so that a merging context takes
    // them over without reading the rows again. Objects missing here are read from the store.
    std::vector<std::pair<ObjectID, SavedValue>> savedValues;
    // From a save: its place in the order of the store's commits (0: not a save).
    std::uint64_t commit = 0;

    bool empty() const { return inserted.empty() && updated.empty() && deleted.empty(); }
};

}  // namespace Tavrin::Graph
