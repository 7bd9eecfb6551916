/*
 * Compiles fetch requests into SQLite queries and runs them. resolve walks a dotted key path
 * through to-one relationships to the attribute or relationship it ends on, and stops the process
 * on any name the schema lacks. plan turns an entity, predicate, sort and limit into a SELECT of
 * primary keys, with one join per relationship prefix. It caches the result by the request's
 * shape, so requests that differ only in compared values share their SQL. fetchFromStore binds
 * those values in the order the plan recorded their types, and returns object IDs in row order.
 */
#include <SQLiteCpp/Statement.h>

#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "Tavrin/store/graph/Comparisons.h"
#include "Tavrin/store/graph/Context.h"
#include "Tavrin/store/graph/RowCoding.h"

namespace Tavrin::Graph {

// Prints the entity's name and the key path to stderr, flushes it so the message survives the
// abort, and never returns.
void Context::stopOnUnknownKeyPath(int entity, const std::string& keyPath) const {
    std::fprintf(stderr, "Store: %s has no key path \"%s\"\n",
                 schema_->entities[std::size_t(entity)].name.c_str(), keyPath.c_str());
    std::fflush(stderr);
    std::abort();
}

Context::ResolvedPath Context::resolve(int entity, const std::string& keyPath) const {
    ResolvedPath path;
    // Example: "owner.title" splits into "owner" and "title". "owner" must be a to-one
    // relationship of the entity, and "title" is then looked up on its destination.
    QStringList parts = QString::fromStdString(keyPath).split('.');
    int current = entity;
    for (int i = 0; i < parts.size(); ++i) {
        const auto& description = schema_->entities[std::size_t(current)];
        const std::string name = parts[i].toStdString();
        const bool last = i + 1 == parts.size();
        if (last) {
            path.entity = current;
            // On the final part, an attribute of that name is chosen over a relationship of the
            // same name.
            path.attribute = description.attribute(name);
            if (!path.attribute) path.relationship = description.relationship(name);
            if (!path.attribute && !path.relationship) stopOnUnknownKeyPath(entity, keyPath);
            return path;
        }
        const Relationship* relationship = description.relationship(name);
        // Key paths follow to-one relationships only.
        if (!relationship || relationship->toMany) stopOnUnknownKeyPath(entity, keyPath);
        path.relationships.push_back({current, relationship});
        current = schema_->entityIndex(relationship->destination);
    }
    path.entity = current;
    return path;
}

const Context::StorePlan& Context::plan(int entity, const Predicate& predicate,
                                        const std::vector<SortDescriptor>& sort,
                                        std::optional<int> limit) {
    // The key covers the entity index, the predicate's shape, each sort key with its direction,
    // and the limit. For instance, entity 3 sorted ascending on "name" with limit 10 adds
    // "^name+#10" after the predicate's shape.
    std::string shape = std::to_string(entity) + shapeOf(predicate);
    for (const auto& s : sort) shape += "^" + s.keyPath + (s.ascending ? "+" : "-");
    if (limit) shape += "#" + std::to_string(*limit);
    auto known = plans_.find(shape);
    if (known != plans_.end()) return known->second;

    const auto& root = schema_->entities[std::size_t(entity)];
    std::string joins;
    std::map<std::string, std::string> aliases;  // path prefix -> table alias
    // The alias of the table where a key path's last member lives, joining what it needs.
    auto aliasFor = [&](const ResolvedPath& path) {
        // T0 is the root table. Each new relationship prefix gets the next alias, T1, T2 and so
        // on, in order of first use. Paths sharing a prefix, such as "owner.title" and
        // "owner.kind", reuse its single join.
        std::string alias = "T0";
        std::string prefix;
        for (const auto& step : path.relationships) {
            prefix += "." + step.relationship->name;
            auto existing = aliases.find(prefix);
            if (existing == aliases.end()) {
                std::string next = "T" + std::to_string(aliases.size() + 1);
                const auto& destination = *schema_->entity(step.relationship->destination);
                // A LEFT JOIN keeps root rows whose foreign key is NULL, so IS NULL conditions on
                // a joined column can still match them.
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
        ResolvedPath path = resolve(entity, comparison.keyPath);
        const std::string alias = aliasFor(path);
        const bool notEqual = comparison.op == Comparison::Op::notEqual;
        const bool absent = path.relationship ? !comparison.object : isAbsent(comparison.value);
        const std::string column = alias + "." +
                                   (path.relationship ? foreignKeyColumn(*path.relationship)
                                                      : columnName(*path.attribute));
        // An absent value or object becomes an IS NULL test with no placeholder. Nothing is
        // recorded in bindingTypes for it, so fetchFromStore must bind nothing for it either.
        if (absent) return column + (notEqual ? " IS NOT NULL" : " IS NULL");
        // Relationship comparisons bind the target's integer key.
        plan.bindingTypes.push_back(path.relationship ? AttributeType::int64
                                                      : path.attribute->type);
        // An absent value differs from every value, and is neither less nor greater.
        if (notEqual) return "(" + column + " <> ? OR " + column + " IS NULL)";
        // For the other operators a NULL column never satisfies the comparison, so rows with no
        // value drop out.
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
            // An empty group has no alternative that can hold, so it becomes the false term 0.
            terms.push_back("(" + (alternatives.empty() ? std::string("0") : alternatives) + ")");
        }
        std::string joined;
        for (const auto& term : terms) joined += (joined.empty() ? "" : " AND ") + term;
        // Example: one comparison A plus a group with alternatives B and C gives "(A AND ((B) OR
        // (C)))". An empty predicate gives 1, which the WHERE clause then leaves out.
        return joined.empty() ? std::string("1") : "(" + joined + ")";
    };
    const std::string where = conditionsOf(predicate);
    std::string order;
    for (const auto& descriptor : sort) {
        ResolvedPath path = resolve(entity, descriptor.keyPath);
        const std::string alias = aliasFor(path);
        const std::string column = path.attribute
                                       ? alias + "." + columnName(*path.attribute)
                                       : alias + "." + foreignKeyColumn(*path.relationship);
        order += column + (descriptor.ascending ? " ASC, " : " DESC, ");
    }
    plan.sql = "SELECT T0.Z_PK FROM " + tableName(root) + " T0" + joins;
    if (where != "1") plan.sql += " WHERE " + where;
    // Ties keep the order of insertion, as in memory.
    if (!sort.empty()) plan.sql += " ORDER BY " + order + "T0.Z_PK ASC";
    // A negative limit is clamped to LIMIT 0.
    if (limit) plan.sql += " LIMIT " + std::to_string(std::max(0, *limit));
    return plans_.emplace(shape, std::move(plan)).first->second;
}

std::vector<ObjectID> Context::fetchFromStore(int entity, const Predicate& predicate,
                                              const std::vector<SortDescriptor>& sort,
                                              std::optional<int> limit) {
    return readOrReport<std::vector<ObjectID>>(
        [&] {
            const StorePlan& storePlan = plan(entity, predicate, sort, limit);
            SQLite::Statement& query = statement(storePlan.sql);
            // index counts placeholders from 1, as SQLite numbers them. binding counts entries of
            // bindingTypes.
            int index = 1;
            std::size_t binding = 0;
            forEachComparison(predicate, [&](const Comparison& comparison) {
                // An object comparison binds the target's key, and the plan recorded a type for
                // it, so binding still advances to keep both counters aligned.
                if (comparison.object) {
                    query.bind(index++, comparison.object->key);
                    ++binding;
                } else if (!isAbsent(comparison.value)) {
                    bindValue(query, index++, comparison.value, storePlan.bindingTypes[binding++]);
                }
            });
            std::vector<ObjectID> ids;
            while (query.executeStep()) ids.push_back({entity, query.getColumn(0).getInt64()});
            return ids;
        },
        {});
}

}  // namespace Tavrin::Graph
