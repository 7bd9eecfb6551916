#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Tavrin/store/graph/FetchRequest.h"
#include "Tavrin/store/graph/Schema.h"
#include "Tavrin/store/graph/detail/SchemaNames.h"

namespace Tavrin::Graph::detail {

// The SQL of a fetch from the store, and the types of the values it binds (the comparisons' in
// the order forEachComparison visits them).
struct StorePlan {
    std::string sql;
    std::vector<AttributeType> bindingTypes;
};

// The plans of a context's fetches, made once per shape of request (entity, key paths,
// operators, sort and limit) and kept.
class QueryPlans {
public:
    explicit QueryPlans(const SchemaNames& names) : names_(names) {}

    const StorePlan& plan(int entity, const Predicate& predicate,
                          const std::vector<SortDescriptor>& sort, std::optional<int> limit);

private:
    StorePlan make(int entity, const Predicate& predicate, const std::vector<SortDescriptor>& sort,
                   std::optional<int> limit) const;

    const SchemaNames& names_;
    std::unordered_map<std::string, StorePlan> plans_;
};

}  // namespace Tavrin::Graph::detail
