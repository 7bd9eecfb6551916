#pragma once

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Basalt/Result.h"
#include "Tavrin/store/graph/ChangeSet.h"
#include "Tavrin/store/graph/StoreError.h"
#include "Tavrin/store/graph/detail/ChangeReports.h"
#include "Tavrin/store/graph/detail/CommitOrder.h"
#include "Tavrin/store/graph/detail/RowCache.h"
#include "Tavrin/store/graph/detail/RowQueries.h"
#include "Tavrin/store/graph/detail/RowWriter.h"
#include "Tavrin/store/graph/detail/SchemaNames.h"
#include "Tavrin/store/graph/detail/StoreAccess.h"
#include "Tavrin/store/graph/detail/UnsavedChanges.h"

namespace Tavrin::Graph {
class Context;
class ContextStore;
}  // namespace Tavrin::Graph

namespace Tavrin::Graph::detail {

// Saves a context's unsaved changes in one transaction, then tells the store what it wrote so
// that the other contexts take it over.
class Saver {
public:
    Saver(const SchemaNames& names, StoreAccess& access, RowQueries& queries, RowCache& rows,
          UnsavedChanges& unsaved, ChangeReports& reports, CommitOrder& commits,
          std::weak_ptr<ContextStore> store)
        : names_(names),
          access_(access),
          rows_(rows),
          unsaved_(unsaved),
          reports_(reports),
          commits_(commits),
          store_(std::move(store)),
          writer_(names, access, queries) {}

    // saver: the context saving, which the store does not ask to merge its own save.
    Basalt::Result<Basalt::Unit, StoreError> save(const Context* saver);

private:
    // Writes every unsaved change; what the save changed goes into changes.
    bool write(ChangeSet& changes, std::vector<StoreWon>& storeWon, std::set<ObjectID>& detached);
    // After the transaction: the rows are the store's again.
    void settle(ChangeSet& changes, const std::vector<StoreWon>& storeWon,
                const std::set<ObjectID>& detached);
    void forgetDeleted(const std::set<ObjectID>& deleted);
    void takeStoreValues(const std::vector<StoreWon>& storeWon);
    void forgetReadOnDemandValues(ObjectID object, RegisteredRow& row);
    // The values the save wrote of each changed object, but those of detached ones.
    std::vector<std::pair<ObjectID, SavedValue>> savedValues(
        const ChangeSet& changes, const std::set<ObjectID>& detached) const;

    const SchemaNames& names_;
    StoreAccess& access_;
    RowCache& rows_;
    UnsavedChanges& unsaved_;
    ChangeReports& reports_;
    CommitOrder& commits_;
    std::weak_ptr<ContextStore> store_;
    RowWriter writer_;
};

}  // namespace Tavrin::Graph::detail
