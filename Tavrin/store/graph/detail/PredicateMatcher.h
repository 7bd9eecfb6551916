#pragma once

#include <optional>
#include <string>

#include "Tavrin/store/graph/FetchRequest.h"
#include "Tavrin/store/graph/Value.h"
#include "Tavrin/store/graph/detail/RowLoader.h"
#include "Tavrin/store/graph/detail/SchemaNames.h"
#include "Tavrin/store/graph/detail/UnsavedChanges.h"

namespace Tavrin::Graph::detail {

// Tells in memory whether an object matches a predicate, as this context sees the object.
class PredicateMatcher {
public:
    PredicateMatcher(const SchemaNames& names, RowLoader& loader, const UnsavedChanges& unsaved)
        : names_(names), loader_(loader), unsaved_(unsaved) {}

    // False for an object deleted here or one the store does not have.
    bool matches(ObjectID object, const Predicate& predicate);
    // The value at a key path ("page.feed.id"): absent where the path breaks off.
    Value valueAt(ObjectID object, const std::string& keyPath);

private:
    bool holdsFor(ObjectID object, const Predicate& predicate);
    bool holdsFor(ObjectID object, const Comparison& comparison);
    Value valueAt(ObjectID object, const ResolvedPath& path);
    // The object that holds the path's last member.
    std::optional<ObjectID> ownerAt(ObjectID object, const ResolvedPath& path);

    const SchemaNames& names_;
    RowLoader& loader_;
    const UnsavedChanges& unsaved_;
};

}  // namespace Tavrin::Graph::detail
