#pragma once

#include "Basalt/containers/OpenTable.h"
#include "Tavrin/store/graph/Value.h"

namespace Tavrin::Graph {

// Object identifiers in an open-addressing table: no entity is negative, so that marks a free
// slot; the high bits of the multiplicative mix spread consecutive keys.
struct ObjectIDSlots {
    static ObjectID empty() { return {}; }
    static bool isEmpty(const ObjectID& id) { return id.entity < 0; }
    static std::size_t hash(const ObjectID& id) { return std::size_t(spreadHash(id) >> 32); }
};

template <typename Value>
using ObjectIDTable = Basalt::OpenTable<ObjectID, Value, ObjectIDSlots>;

}  // namespace Tavrin::Graph
