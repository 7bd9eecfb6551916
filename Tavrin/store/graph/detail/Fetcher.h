#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "Basalt/Result.h"
#include "Tavrin/store/graph/FetchRequest.h"
#include "Tavrin/store/graph/StoreError.h"
#include "Tavrin/store/graph/Value.h"
#include "Tavrin/store/graph/detail/PredicateMatcher.h"
#include "Tavrin/store/graph/detail/QueryPlans.h"
#include "Tavrin/store/graph/detail/RowLoader.h"
#include "Tavrin/store/graph/detail/SchemaNames.h"
#include "Tavrin/store/graph/detail/StoreAccess.h"
#include "Tavrin/store/graph/detail/UnsavedChanges.h"

namespace Tavrin::Graph::detail {

// Answers a context's fetches: in SQL while it has no unsaved changes, else the store's answer
// merged with those changes, checked and sorted in memory.
class Fetcher {
public:
    Fetcher(const SchemaNames& names, StoreAccess& access, RowLoader& loader,
            UnsavedChanges& unsaved)
        : names_(names),
          access_(access),
          loader_(loader),
          unsaved_(unsaved),
          plans_(names),
          matcher_(names, loader, unsaved) {}

    std::vector<ObjectID> fetch(const FetchRequest& request);
    Basalt::Result<std::vector<ObjectID>, StoreError> tryFetch(const FetchRequest& request);
    std::size_t count(const FetchRequest& request);

private:
    // The store's answer, sorted and limited in SQL when sort is given.
    std::vector<ObjectID> fetchFromStore(int entity, const Predicate& predicate,
                                         const std::vector<SortDescriptor>& sort = {},
                                         std::optional<int> limit = std::nullopt);
    std::vector<ObjectID> fetchMerged(int entity, const FetchRequest& request);
    void sortInMemory(std::vector<ObjectID>& objects, const std::vector<SortDescriptor>& sort);
    // Comparisons through a relationship whose path an unsaved change of this context touches:
    // the store cannot answer them.
    bool touchesUnsaved(int entity, const Comparison& comparison) const;

    const SchemaNames& names_;
    StoreAccess& access_;
    RowLoader& loader_;
    UnsavedChanges& unsaved_;
    QueryPlans plans_;
    PredicateMatcher matcher_;
};

}  // namespace Tavrin::Graph::detail
