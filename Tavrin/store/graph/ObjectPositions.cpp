/*
 * Maps each object of a result list to its index in one pass, with the table reserved up front,
 * and returns -1 for objects not listed.
 */
#include "Tavrin/store/graph/ObjectPositions.h"

namespace Tavrin::Graph {

ObjectPositions::ObjectPositions(const std::vector<ObjectID>& objects) {
    positions_.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) positions_.insert(objects[i], int(i));
}

int ObjectPositions::find(ObjectID object) const {
    const int* position = positions_.find(object);
    return position ? *position : -1;
}

}  // namespace Tavrin::Graph
