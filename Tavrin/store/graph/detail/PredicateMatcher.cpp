/*
 * Tells in memory whether an object matches a predicate, reading every value through the row
 * loader so this context's unsaved values count. Key paths resolve through the schema names;
 * ownerAt follows each to-one step to the object holding the path's last member, and valueAt and
 * holdsFor read from that owner. A predicate holds when each of its comparisons holds and, in each
 * group, at least one alternative does.
 */
#include "Tavrin/store/graph/detail/PredicateMatcher.h"

#include <algorithm>

#include "Tavrin/store/graph/Comparisons.h"

namespace Tavrin::Graph::detail {
std::optional<ObjectID> PredicateMatcher::ownerAt(ObjectID object, const ResolvedPath& path) {
    std::optional<ObjectID> current = object;
    for (const auto& step : path.relationships) {
        // A nil to-one anywhere along the path breaks it off, and the whole path has no owner.
        current = loader_.toOneAt(*current, indexOf(names_.entity(step.entity), step.relationship));
        if (!current) return std::nullopt;
    }
    return current;
}

Value PredicateMatcher::valueAt(ObjectID object, const std::string& keyPath) {
    return valueAt(object, names_.resolve(object.entity, keyPath));
}

Value PredicateMatcher::valueAt(ObjectID object, const ResolvedPath& path) {
    auto owner = ownerAt(object, path);
    // A path ending on a relationship has no attribute value, so it reads as absent too.
    if (!owner || !path.attribute) return std::monostate{};
    return loader_.valueAt(*owner, indexOf(names_.entity(path.entity), path.attribute));
}

bool PredicateMatcher::matches(ObjectID object, const Predicate& predicate) {
    if (unsaved_.isDeleted(object) || !loader_.registered(object)) return false;
    return holdsFor(object, predicate);
}

bool PredicateMatcher::holdsFor(ObjectID object, const Predicate& predicate) {
    for (const auto& comparison : predicate.all) {
        if (!holdsFor(object, comparison)) return false;
    }
    // An empty group holds for no object, as the SQL's "(0)" does.
    for (const auto& group : predicate.anyOf) {
        if (std::none_of(group.begin(), group.end(),
                         [&](const Predicate& p) { return holdsFor(object, p); }))
            return false;
    }
    return true;
}

bool PredicateMatcher::holdsFor(ObjectID object, const Comparison& comparison) {
    ResolvedPath path = names_.resolve(object.entity, comparison.keyPath);
    if (path.relationship) {
        auto owner = ownerAt(object, path);
        const std::size_t index = indexOf(names_.entity(path.entity), path.relationship);
        std::optional<ObjectID> target = owner ? loader_.toOneAt(*owner, index) : std::nullopt;
        // A broken path gives no target, which equals a comparison against no object; any operator
        // other than equal is taken as not equal.
        const bool equal = target == comparison.object;
        return comparison.op == Comparison::Op::equal ? equal : !equal;
    }
    const Value actual = valueAt(object, path);
    if (comparison.op != Comparison::Op::equal && comparison.op != Comparison::Op::notEqual &&
        (isAbsent(actual) || isAbsent(comparison.value)))
        return false;  // as in SQL: nothing is less or greater than an absent value
    auto order = compareValues(actual, comparison.value);
    // Values that do not compare match only not-equal.
    if (!order) return comparison.op == Comparison::Op::notEqual;
    return holds(comparison.op, *order);
}

}  // namespace Tavrin::Graph::detail
