#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Tavrin/store/graph/Value.h"
#include "Tavrin/store/graph/detail/ChangeReports.h"
#include "Tavrin/store/graph/detail/RowCache.h"
#include "Tavrin/store/graph/detail/RowLoader.h"
#include "Tavrin/store/graph/detail/RowQueries.h"
#include "Tavrin/store/graph/detail/SchemaNames.h"
#include "Tavrin/store/graph/detail/UnsavedChanges.h"

namespace Tavrin::Graph {
class ContextStore;
}

namespace Tavrin::Graph::detail {

// A context's local changes of objects: inserting, removing, setting attributes and to-one
// relationships, each noted as unsaved and reported.
class Editor {
public:
    Editor(const SchemaNames& names, RowLoader& loader, RowQueries& queries, RowCache& rows,
           UnsavedChanges& unsaved, ChangeReports& reports, std::weak_ptr<ContextStore> store)
        : names_(names),
          loader_(loader),
          queries_(queries),
          rows_(rows),
          unsaved_(unsaved),
          reports_(reports),
          store_(std::move(store)) {}

    ObjectID insert(const std::string& entity);
    void remove(ObjectID object);
    void setValue(ObjectID object, std::size_t attribute, Value&& value);
    void setToOne(ObjectID object, std::size_t relationship, std::optional<ObjectID> target);
    // Records a local change for the observers, the next objects-did-change and the save.
    void markChanged(ObjectID object, std::string_view property) {
        unsaved_.change(object, property);
        reports_.noteChanged(object, property);
    }

private:
    // Before a row's first unsaved change: keep what it started from, and keep the row.
    void willChange(RegisteredRow& row);

    const SchemaNames& names_;
    RowLoader& loader_;
    RowQueries& queries_;
    RowCache& rows_;
    UnsavedChanges& unsaved_;
    ChangeReports& reports_;
    std::weak_ptr<ContextStore> store_;
    // Keys of objects inserted once the store is gone: never handed out by a store.
    std::int64_t closedStoreKeys_ = std::numeric_limits<std::int64_t>::max();
};

}  // namespace Tavrin::Graph::detail
