#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Tavrin/store/graph/ObjectPositions.h"
#include "Tavrin/store/graph/Value.h"
#include "Tavrin/store/graph/detail/RegisteredRow.h"
#include "Tavrin/store/graph/detail/RowCache.h"
#include "Tavrin/store/graph/detail/RowQueries.h"
#include "Tavrin/store/graph/detail/SchemaNames.h"
#include "Tavrin/store/graph/detail/StoreAccess.h"

namespace Tavrin::Graph::detail {

// Brings a context's rows into memory: a touched row with the rest of its batch of a recent
// fetch, else alone; lists of rows a query at a time, with the rows their to-one relationships
// point at. What it reads is offered to the cache.
class RowLoader {
public:
    RowLoader(const SchemaNames& names, StoreAccess& access, RowQueries& queries, RowCache& rows)
        : names_(names), access_(access), queries_(queries), rows_(rows) {}

    // The row, read when not in memory; null when the store does not have it.
    RegisteredRow* registered(ObjectID object);
    // An attribute's value, reading one the row left in the store.
    Value attribute(ObjectID object, RegisteredRow& row, std::size_t index);
    Value valueAt(ObjectID object, std::size_t index);
    std::optional<ObjectID> toOneAt(ObjectID object, std::size_t relationship);

    // Loads the rows not in memory, a query per batch.
    void load(const std::vector<ObjectID>& objects, std::size_t batchSize);
    // Loads the rows the objects' to-one relationships of those names point at.
    void prefetch(const std::vector<ObjectID>& objects,
                  const std::vector<std::string>& relationships, std::size_t batchSize);
    // Results fetched with a batch size: their rows load a batch at a time, when one of the batch
    // is touched.
    void loadInBatches(std::vector<ObjectID> objects, std::size_t batchSize,
                       std::vector<std::string> prefetch);

private:
    // A few lists are kept, the latest first (a row of an older one loads alone); nothing is
    // noted per row, since a long thread is fetched again after each change.
    struct Fetched {
        std::vector<ObjectID> objects;
        ObjectPositions positions;
        std::size_t batchSize = 1;
        std::vector<std::string> prefetch;
    };
    static constexpr std::size_t fetchedKept = 4;

    // Whether the object was in a batch (now loaded, unless the store lost it).
    bool loadBatch(ObjectID touched);
    RegisteredRow& addStoreRow(ObjectID object, RowValues&& values);

    const SchemaNames& names_;
    StoreAccess& access_;
    RowQueries& queries_;
    RowCache& rows_;
    std::deque<std::shared_ptr<const Fetched>> fetched_;
};

}  // namespace Tavrin::Graph::detail
