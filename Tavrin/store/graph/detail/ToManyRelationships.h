#pragma once

#include <string>
#include <vector>

#include "Tavrin/store/graph/Value.h"
#include "Tavrin/store/graph/detail/Editor.h"
#include "Tavrin/store/graph/detail/Fetcher.h"
#include "Tavrin/store/graph/detail/RowLoader.h"
#include "Tavrin/store/graph/detail/SchemaNames.h"
#include "Tavrin/store/graph/detail/StoreAccess.h"
#include "Tavrin/store/graph/detail/UnsavedChanges.h"

namespace Tavrin::Graph::detail {

// The members of to-many relationships. One-to-many: the objects whose to-one inverse points at
// the owner. Many-to-many: the rows of a join table, with this context's unsaved changes of them.
class ToManyRelationships {
public:
    ToManyRelationships(const SchemaNames& names, StoreAccess& access, RowLoader& loader,
                        Fetcher& fetcher, Editor& editor, UnsavedChanges& unsaved)
        : names_(names),
          access_(access),
          loader_(loader),
          fetcher_(fetcher),
          editor_(editor),
          unsaved_(unsaved) {}

    std::vector<ObjectID> members(ObjectID object, const std::string& relationship);
    // Adds or removes a member, keeping the inverse side in step.
    void change(ObjectID object, const std::string& relationship, ObjectID member, bool add);

private:
    std::vector<ObjectID> joinedMembers(ObjectID object, const Relationship& relationship);
    // The join row of a membership, oriented as the table stores it.
    JoinRow joinRow(ObjectID object, const Relationship& relationship, ObjectID member) const;

    const SchemaNames& names_;
    StoreAccess& access_;
    RowLoader& loader_;
    Fetcher& fetcher_;
    Editor& editor_;
    UnsavedChanges& unsaved_;
};

}  // namespace Tavrin::Graph::detail
