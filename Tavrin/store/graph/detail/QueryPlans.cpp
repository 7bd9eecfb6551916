/*
 * Builds the SQL for fetches from the store and keeps it per request shape. plan keys its map by a
 * string of the entity, the predicate's shape, each sort key path with its direction, and the
 * limit, so requests that differ only in their values share one plan. make joins one table per
 * relationship prefix, turns comparisons into conditions with placeholders, notes each
 * placeholder's type in the order Fetcher binds values, and adds ORDER BY and LIMIT.
 */
#include "Tavrin/store/graph/detail/QueryPlans.h"

#include <algorithm>
#include <functional>
#include <map>

#include "Tavrin/store/graph/Comparisons.h"

namespace Tavrin::Graph::detail {

const StorePlan& QueryPlans::plan(int entity, const Predicate& predicate,
                                  const std::vector<SortDescriptor>& sort,
                                  std::optional<int> limit) {
    std::string shape = std::to_string(entity) + shapeOf(predicate);
    // Entity 3 sorted by date descending with limit 20 gives "3" + the predicate's shape +
    // "^date-#20". Case-insensitive sorts never reach SQL, so that flag is left out.
    for (const auto& s : sort) shape += "^" + s.keyPath + (s.ascending ? "+" : "-");
    if (limit) shape += "#" + std::to_string(*limit);
    auto known = plans_.find(shape);
    if (known != plans_.end()) return known->second;
    // References into an unordered_map stay valid across rehashing, so the returned reference
    // survives later plans.
    return plans_.emplace(shape, make(entity, predicate, sort, limit)).first->second;
}

StorePlan QueryPlans::make(int entity, const Predicate& predicate,
                           const std::vector<SortDescriptor>& sort,
                           std::optional<int> limit) const {
    const Schema& schema = names_.schema();
    std::string joins;
    std::map<std::string, std::string> aliases;  // path prefix -> table alias
    // The alias of the table where a key path's last member lives, joining what it needs.
    auto aliasFor = [&](const ResolvedPath& path) {
        std::string alias = "T0";
        std::string prefix;
        for (const auto& step : path.relationships) {
            prefix += "." + step.relationship->name;
            auto existing = aliases.find(prefix);
            if (existing == aliases.end()) {
                // Aliases are numbered by how many exist: "page.feed.id" makes T1 for ".page" and
                // T2 for ".page.feed", joined ON T1's foreign key = T2.Z_PK. A LEFT JOIN keeps
                // rows whose to-one is nil, whose later columns then read NULL.
                std::string next = "T" + std::to_string(aliases.size() + 1);
                const auto& destination = *schema.entity(step.relationship->destination);
                joins += " LEFT JOIN " + tableName(destination) + " " + next + " ON " + alias +
                         "." + foreignKeyColumn(*step.relationship) + " = " + next + ".Z_PK";
                existing = aliases.emplace(prefix, next).first;
            }
            alias = existing->second;
        }
        return alias;
    };
    StorePlan plan;
    auto conditionOf = [&](const Comparison& comparison) -> std::string {
        ResolvedPath path = names_.resolve(entity, comparison.keyPath);
        const std::string alias = aliasFor(path);
        const bool notEqual = comparison.op == Comparison::Op::notEqual;
        // For a relationship, no target object means comparing against nil.
        const bool absent = path.relationship ? !comparison.object : isAbsent(comparison.value);
        const std::string column = alias + "." +
                                   (path.relationship ? foreignKeyColumn(*path.relationship)
                                                      : columnName(*path.attribute));
        // No placeholder here, so no binding type is noted; Fetcher skips the same comparisons
        // when binding.
        if (absent) return column + (notEqual ? " IS NOT NULL" : " IS NULL");
        plan.bindingTypes.push_back(path.relationship ? AttributeType::int64
                                                      : path.attribute->type);
        // An absent value differs from every value, and is neither less nor greater.
        if (notEqual) return "(" + column + " <> ? OR " + column + " IS NULL)";
        return column + " " + sqlOperator(comparison.op) + " ?";
    };
    // Bindings follow forEachComparison's order: the comparisons, then the groups.
    std::function<std::string(const Predicate&)> conditionsOf = [&](const Predicate& p) {
        std::vector<std::string> terms;
        for (const auto& comparison : p.all) terms.push_back(conditionOf(comparison));
        for (const auto& group : p.anyOf) {
            std::string alternatives;
            for (const auto& alternative : group) {
                const std::string term = conditionsOf(alternative);
                alternatives += (alternatives.empty() ? "" : " OR ") + term;
            }
            // An empty group becomes "(0)", which no row meets.
            terms.push_back("(" + (alternatives.empty() ? std::string("0") : alternatives) + ")");
        }
        std::string joined;
        for (const auto& term : terms) joined += (joined.empty() ? "" : " AND ") + term;
        // An empty predicate becomes "1", matching every row, and leaves the WHERE clause out.
        return joined.empty() ? std::string("1") : "(" + joined + ")";
    };
    // The conditions are built before the sort, so a sort path shares any join the predicate
    // already made.
    const std::string where = conditionsOf(predicate);
    std::string order;
    for (const auto& descriptor : sort) {
        ResolvedPath path = names_.resolve(entity, descriptor.keyPath);
        const std::string alias = aliasFor(path);
        const std::string column = path.attribute
                                       ? alias + "." + columnName(*path.attribute)
                                       : alias + "." + foreignKeyColumn(*path.relationship);
        order += column + (descriptor.ascending ? " ASC, " : " DESC, ");
    }
    plan.sql = "SELECT T0.Z_PK FROM " + tableName(names_.entity(entity)) + " T0" + joins;
    if (where != "1") plan.sql += " WHERE " + where;
    // Ties keep the order of insertion, as in memory.
    if (!sort.empty()) plan.sql += " ORDER BY " + order + "T0.Z_PK ASC";
    // A negative limit becomes LIMIT 0, as fetchMerged empties the result for it.
    if (limit) plan.sql += " LIMIT " + std::to_string(std::max(0, *limit));
    return plan;
}

}  // namespace Tavrin::Graph::detail
