#pragma once

#include <SQLiteCpp/Statement.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Tavrin/store/graph/ChangeSet.h"
#include "Tavrin/store/graph/Value.h"
#include "Tavrin/store/graph/detail/RegisteredRow.h"
#include "Tavrin/store/graph/detail/RowQueries.h"
#include "Tavrin/store/graph/detail/SchemaNames.h"
#include "Tavrin/store/graph/detail/StoreAccess.h"
#include "Tavrin/store/graph/detail/UnsavedChanges.h"

namespace Tavrin::Graph::detail {

// A changed property another context saved since this one read it: the store's value wins.
struct StoreWon {
    ObjectID object;
    std::string property;
    Value value;                     // an attribute's
    std::optional<ObjectID> target;  // a to-one relationship's
};

// Writes a context's unsaved changes into the store, within the save's transaction: inserted
// rows, changed columns, membership rows and deletions.
class RowWriter {
public:
    RowWriter(const SchemaNames& names, StoreAccess& access, RowQueries& queries)
        : names_(names), access_(access), queries_(queries) {}

    void insertRow(ObjectID object, const RegisteredRow& row);
    // Writes the changed columns that no other context changed since this one read them; the
    // others are taken off properties and their store values added to storeWon (the store
    // wins, property by property).
    void updateRow(ObjectID object, const RegisteredRow& row, std::set<std::string>& properties,
                   std::vector<StoreWon>& storeWon);
    void writeJoinChanges(const std::map<JoinRow, bool>& joinChanges);
    // Empties what pointed at a deleted record; the objects whose relationships changed so are
    // noted in changes and in detached.
    void detachDeleted(ObjectID object, ChangeSet& changes, std::set<ObjectID>& detached);
    void deleteRow(ObjectID object);

private:
    struct InsertPlan {
        std::string sql;
        std::vector<std::size_t> keyRelationships;  // to-ones whose key this entity's row holds
        // Prepared once: a long thread inserts thousands of rows in one save.
        SQLite::Statement* prepared = nullptr;
    };
    InsertPlan& insertPlan(int entity);
    // Writes the row in one statement if each changed column still holds what this context
    // read; false when it does not (or the row is gone), having written nothing.
    bool updateUntouchedRow(ObjectID object, const RegisteredRow& row,
                            const std::set<std::string>& properties);

    const SchemaNames& names_;
    StoreAccess& access_;
    RowQueries& queries_;
    std::vector<InsertPlan> insertPlans_;
};

}  // namespace Tavrin::Graph::detail
