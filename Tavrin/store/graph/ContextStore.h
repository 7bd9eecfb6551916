#pragma once

#include <cstdint>

#include "Tavrin/store/graph/ChangeSet.h"
#include "Tavrin/store/graph/StoreError.h"

namespace Tavrin::Graph {

class Context;

// What a context needs of the store it works on, which keeps its contexts (the container).
class ContextStore {
public:
    virtual ~ContextStore() = default;

    // Keys are handed out at insertion and never reused.
    virtual std::int64_t nextKey(int entity) = 0;
    // Numbers the commits in the order the store makes them: taken inside the writing
    // transaction, which no other connection can write beside.
    virtual std::uint64_t nextCommit() = 0;
    virtual std::uint64_t commits() const = 0;
    // After a context saved: the others that merge take the changes over.
    virtual void didSave(const Context* saver, ChangeSet changes) = 0;
    // A read of the store failed (a file damaged under the program, an I/O error).
    virtual void readFailed(const StoreError& error) = 0;
};

}  // namespace Tavrin::Graph
