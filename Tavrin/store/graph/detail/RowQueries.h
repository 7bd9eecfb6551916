#pragma once

#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Tavrin/store/graph/Value.h"
#include "Tavrin/store/graph/detail/RegisteredRow.h"
#include "Tavrin/store/graph/detail/SchemaNames.h"
#include "Tavrin/store/graph/detail/StoreAccess.h"

namespace Tavrin::Graph::detail {

// Reads rows of the store into values: whole rows (the attributes read on demand left out), and
// single attributes.
class RowQueries {
public:
    RowQueries(const SchemaNames& names, StoreAccess& access) : names_(names), access_(access) {}

    // The columns of an entity's row in the order readRow reads them.
    std::string rowColumns(int entity, const std::string& alias) const;
    RowValues readRow(SQLite::Statement& query, int firstColumn, int entity) const;

    // Nothing when the store does not have the row. Throws when the read fails.
    std::optional<RowValues> selectRow(ObjectID object);
    // The same, with a failed read reported and answered as nothing.
    std::optional<RowValues> loadRow(ObjectID object);
    Value loadAttribute(ObjectID object, std::size_t attribute);
    // The rows of those keys, a query per batch, each handed to found; false when a read failed.
    bool loadRows(int entity, const std::vector<std::int64_t>& keys, std::size_t batchSize,
                  const std::function<void(ObjectID, RowValues&&)>& found);

private:
    const SchemaNames& names_;
    StoreAccess& access_;
};

}  // namespace Tavrin::Graph::detail
