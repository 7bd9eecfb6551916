#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Tavrin/store/graph/ChangeSet.h"
#include "Tavrin/store/graph/Schema.h"
#include "Tavrin/store/graph/Value.h"
#include "Tavrin/store/graph/detail/ChangeReports.h"
#include "Tavrin/store/graph/detail/CommitOrder.h"
#include "Tavrin/store/graph/detail/RowCache.h"
#include "Tavrin/store/graph/detail/RowQueries.h"
#include "Tavrin/store/graph/detail/SchemaNames.h"
#include "Tavrin/store/graph/detail/StoreAccess.h"
#include "Tavrin/store/graph/detail/UnsavedChanges.h"

namespace Tavrin::Graph::detail {

// Takes another context's save over into this one's rows: the store wins, property by property;
// this context's other unsaved changes stay.
class Merger {
public:
    Merger(const SchemaNames& names, StoreAccess& access, RowQueries& queries, RowCache& rows,
           UnsavedChanges& unsaved, ChangeReports& reports, CommitOrder& commits)
        : names_(names),
          access_(access),
          queries_(queries),
          rows_(rows),
          unsaved_(unsaved),
          reports_(reports),
          commits_(commits) {}

    void merge(const ChangeSet& changes);

private:
    // The saved values of one object, within a change set's.
    struct SavedRange {
        std::vector<std::pair<ObjectID, SavedValue>>::const_iterator first{}, last{};
    };
    void forgetDeleted(const std::set<ObjectID>& deleted);
    void mergeUpdated(ObjectID object, const ChangeSet& changes, SavedRange saved);
    // The properties the save changed, as it wrote them.
    void takeSaved(RegisteredRow& row, const Entity& entity, SavedRange saved,
                   std::set<std::string>* local);
    // The same, read from the store; false when the row could not be read.
    bool takeFromStore(ObjectID object, RegisteredRow& row, const Entity& entity,
                       const std::set<std::string>& properties, std::set<std::string>* local);
    // Takes another context's change of a property over, instead of an unsaved change of ours.
    void takeOverAttribute(RegisteredRow& row, const Entity& entity, std::size_t attribute,
                           const Value& value, bool read, std::set<std::string>* local);
    void takeOverToOne(RegisteredRow& row, const Entity& entity, std::size_t relationship,
                       std::optional<ObjectID> target, std::set<std::string>* local);

    const SchemaNames& names_;
    StoreAccess& access_;
    RowQueries& queries_;
    RowCache& rows_;
    UnsavedChanges& unsaved_;
    ChangeReports& reports_;
    CommitOrder& commits_;
};

}  // namespace Tavrin::Graph::detail
