#pragma once

#include <vector>

#include "Tavrin/store/graph/ObjectIDTable.h"

namespace Tavrin::Graph {

// Where each object of a result list stands, built in one pass with no allocation per entry,
// since a live query over a long thread builds one after every change. An object listed twice
// keeps its first position.
class ObjectPositions {
public:
    ObjectPositions() = default;
    explicit ObjectPositions(const std::vector<ObjectID>& objects);

    // -1 when the object is not listed.
    int find(ObjectID object) const;
    bool contains(ObjectID object) const { return find(object) >= 0; }

private:
    ObjectIDTable<int> positions_;
};

}  // namespace Tavrin::Graph
