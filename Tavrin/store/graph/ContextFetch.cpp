/*
 * Answers a context's fetches by combining SQL with checks in memory. With no unsaved changes and
 * no case-insensitive sort, a fetch goes straight to the store. Otherwise fetchMerged sends to SQL
 * only the comparisons that unsaved changes cannot falsify. It then rechecks the store's results
 * where needed, adds unsaved candidates, and sorts and limits in memory. A request with a batch
 * size has its result list remembered, so that touching one object later loads its whole batch and
 * prefetches its to-one targets. tryFetch turns read failures during a fetch into an error by
 * comparing a failure counter.
 */
#include <algorithm>
#include <limits>

#include "Tavrin/store/graph/Comparisons.h"
#include "Tavrin/store/graph/Context.h"

namespace Tavrin::Graph {
namespace {

// Rows read by one statement when nobody said how many.
constexpr std::size_t defaultBatch = 500;

}  // namespace

// Follows each to-one step of the key path from the object. It stops with nullopt at the first
// empty relationship, so the result is the object that owns the path's final property.
std::optional<ObjectID> Context::objectAt(ObjectID object, const std::string& keyPath) {
    ResolvedPath path = resolve(object.entity, keyPath);
    std::optional<ObjectID> current = object;
    for (const auto& step : path.relationships) {
        current = toOne(*current, step.relationship->name);
        if (!current) return std::nullopt;
    }
    return current;
}

Value Context::valueAt(ObjectID object, const std::string& keyPath) {
    ResolvedPath path = resolve(object.entity, keyPath);
    auto owner = objectAt(object, keyPath);
    // Gives an absent value when the path breaks, or when it ends in a relationship rather than an
    // attribute.
    if (!owner || !path.attribute) return std::monostate{};
    return value(*owner, path.attribute->name);
}

bool Context::matches(ObjectID object, const Predicate& predicate) {
    // A deleted or unregistered object never matches, whatever the predicate.
    if (pendingDeleted_.count(object) || !registered(object)) return false;
    return holdsFor(object, predicate);
}

// Every comparison in all must hold, and each anyOf group needs at least one alternative that
// holds. An empty group therefore fails, because none_of on an empty range is true. An empty
// predicate holds.
bool Context::holdsFor(ObjectID object, const Predicate& predicate) {
    for (const auto& comparison : predicate.all) {
        if (!holdsFor(object, comparison)) return false;
    }
    for (const auto& group : predicate.anyOf) {
        if (std::none_of(group.begin(), group.end(),
                         [&](const Predicate& p) { return holdsFor(object, p); }))
            return false;
    }
    return true;
}

bool Context::holdsFor(ObjectID object, const Comparison& comparison) {
    ResolvedPath path = resolve(object.entity, comparison.keyPath);
    // A relationship is compared by target identifier. Any operator other than equal counts as
    // not-equal, and an empty target equals an empty comparison object.
    if (path.relationship) {
        auto owner = objectAt(object, comparison.keyPath);
        std::optional<ObjectID> target =
            owner ? toOne(*owner, path.relationship->name) : std::nullopt;
        const bool equal = target == comparison.object;
        return comparison.op == Comparison::Op::equal ? equal : !equal;
    }
    const Value actual = valueAt(object, comparison.keyPath);
    if (comparison.op != Comparison::Op::equal && comparison.op != Comparison::Op::notEqual &&
        (isAbsent(actual) || isAbsent(comparison.value)))
        return false;  // as in SQL: nothing is less or greater than an absent value
    auto order = compareValues(actual, comparison.value);
    // When compareValues gives no order, only notEqual holds.
    if (!order) return comparison.op == Comparison::Op::notEqual;
    return holds(comparison.op, *order);
}

// Returns true when this context has changed a property that a dotted path passes through beyond
// the root. A plain attribute name returns false because fetchMerged already rechecks the root
// objects this context changed.
bool Context::touchesUnsaved(int entity, const Comparison& comparison) const {
    if (comparison.keyPath.find('.') == std::string::npos) return false;
    ResolvedPath path = resolve(entity, comparison.keyPath);
    if (path.relationships.empty()) return false;
    auto changedWith = [&](int owner, const std::string& property) {
        // Starts at the smallest key of the entity. The loop stops at the next entity, so it
        // relies on changed_ ordering objects by entity first.
        auto it = changed_.lower_bound(ObjectID{owner, std::numeric_limits<std::int64_t>::min()});
        for (; it != changed_.end() && it->first.entity == owner; ++it) {
            if (it->second.count(property)) return true;
        }
        return false;
    };
    // The root's own changes are checked anyway; what matters is a change further along.
    for (std::size_t k = 1; k < path.relationships.size(); ++k) {
        const auto& step = path.relationships[k];
        if (changedWith(step.entity, step.relationship->name)) return true;
    }
    const std::string& last = path.attribute ? path.attribute->name : path.relationship->name;
    return changedWith(path.entity, last);
}

// Keeps at most one index entry per object and attribute. The old entry, found through
// unsavedIndexed_, is erased before the new one is added. A value with an empty index key only
// removes the old entry.
void Context::indexUnsaved(ObjectID object, const std::string& attribute, const Value& value) {
    auto& byValue = unsavedIndex_[object.entity][attribute];
    const auto slot = std::make_pair(object, attribute);
    if (auto previous = unsavedIndexed_.find(slot); previous != unsavedIndexed_.end()) {
        byValue.erase(previous->second);
        unsavedIndexed_.erase(previous);
    }
    if (auto key = indexKey(value); !key.empty())
        unsavedIndexed_.emplace(slot, byValue.emplace(key, object));
}

// Objects with unsaved inserts or changes that may match. The other comparisons are left to the
// caller's matches call. The scan may list an object that is both inserted and changed twice;
// fetchMerged's seen set drops the repeat.
std::vector<ObjectID> Context::unsavedCandidates(int entity, const Predicate& predicate) {
    // Equality on an indexed attribute: the index answers without a scan.
    for (const auto& comparison : predicate.all) {
        // Only a plain equality on an indexed attribute with a non-empty key is answered by the
        // index, and the first such comparison decides.
        if (comparison.op != Comparison::Op::equal ||
            comparison.keyPath.find('.') != std::string::npos)
            continue;
        const Attribute* attribute =
            schema_->entities[std::size_t(entity)].attribute(comparison.keyPath);
        if (!attribute || !attribute->indexed) continue;
        const std::string key = indexKey(comparison.value);
        if (key.empty()) continue;
        std::vector<ObjectID> found;
        auto& byValue = unsavedIndex_[entity][attribute->name];
        auto [begin, end] = byValue.equal_range(key);
        for (auto it = begin; it != end; ++it) found.push_back(it->second);
        return found;
    }
    std::vector<ObjectID> all;
    for (const auto& object : pendingInserted_) {
        if (object.entity == entity) all.push_back(object);
    }
    for (const auto& [object, _] : changed_) {
        if (object.entity == entity) all.push_back(object);
    }
    return all;
}

// Rows are loaded first in batches, so reading the sort keys does not read objects one by one.
// Each object's keys are read once.
void Context::sortInMemory(std::vector<ObjectID>& objects,
                           const std::vector<SortDescriptor>& sort) {
    if (sort.empty()) return;
    loadRows(objects, defaultBatch);
    std::vector<std::pair<std::vector<Value>, ObjectID>> keyed;
    keyed.reserve(objects.size());
    for (const auto& object : objects) {
        std::vector<Value> keys;
        for (const auto& descriptor : sort) keys.push_back(valueAt(object, descriptor.keyPath));
        keyed.emplace_back(std::move(keys), object);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        for (std::size_t i = 0; i < sort.size(); ++i) {
            // A tie, or values with no order (value_or(0)), falls through to the next descriptor.
            // The object key settles the last tie: two posts both scored 3 come in key order.
            auto order = compareValues(a.first[i], b.first[i], sort[i].caseInsensitive).value_or(0);
            if (order != 0) return sort[i].ascending ? order < 0 : order > 0;
        }
        return a.second.key < b.second.key;
    });
    objects.clear();
    for (auto& [_, object] : keyed) objects.push_back(object);
}

std::vector<ObjectID> Context::fetchMerged(int entity, const FetchRequest& request) {
    // What the store can answer goes to SQL; the rest is checked in memory.
    Predicate storeSide;
    bool recheck = false;
    // A conjunct dropped from storeSide only widens what SQL returns; the recheck below applies
    // the full predicate.
    for (const auto& comparison : request.predicate.all) {
        if (touchesUnsaved(entity, comparison))
            recheck = true;
        else
            storeSide.all.push_back(comparison);
    }
    // A group goes to memory whole when any comparison in any of its alternatives touches unsaved
    // changes.
    for (const auto& group : request.predicate.anyOf) {
        bool touches = false;
        for (const auto& alternative : group) {
            forEachComparison(alternative, [&](const Comparison& comparison) {
                touches = touches || touchesUnsaved(entity, comparison);
            });
        }
        if (touches)
            recheck = true;
        else
            storeSide.anyOf.push_back(group);
    }
    // No sort or limit is given to SQL: the limit can only be applied after unsaved objects are
    // added and the list is sorted.
    std::vector<ObjectID> fromStore = fetchFromStore(entity, storeSide);
    // With a recheck every store result is evaluated, so all of their rows are loaded in batches
    // up front.
    if (recheck) loadRows(fromStore, defaultBatch);
    std::vector<ObjectID> results;
    std::set<ObjectID> seen;
    for (const auto& object : fromStore) {
        // The store's answer holds unless this context changed or deleted the object.
        if (recheck || pendingDeleted_.count(object) || changed_.count(object)) {
            if (!matches(object, request.predicate)) continue;
        }
        if (seen.insert(object).second) results.push_back(object);
    }
    // Objects already taken from the store's answer are skipped.
    for (const auto& object : unsavedCandidates(entity, request.predicate)) {
        if (seen.count(object) || !matches(object, request.predicate)) continue;
        seen.insert(object);
        results.push_back(object);
    }
    sortInMemory(results, request.sort);
    // The limit is applied last. A negative limit gives an empty result: with 25 results and limit
    // 10, the first 10 after sorting remain.
    if (request.limit && int(results.size()) > *request.limit)
        results.resize(std::size_t(std::max(0, *request.limit)));
    return results;
}

std::vector<ObjectID> Context::fetch(const FetchRequest& request) {
    const int entity = entityNamed(request.entity);
    // SQLite's NOCASE folds ASCII only, so case-insensitive orders are sorted here.
    const bool sqlCanSort = std::none_of(request.sort.begin(), request.sort.end(),
                                         [](const auto& s) { return s.caseInsensitive; });
    // The store answers alone only when this context has no unsaved changes and SQL's ordering can
    // be used.
    std::vector<ObjectID> results =
        !hasChanges() && sqlCanSort
            ? fetchFromStore(entity, request.predicate, request.sort, request.limit)
            : fetchMerged(entity, request);
    // The newest list goes to the front of fetched_, and at most fetchedKept lists are kept; the
    // oldest is dropped.
    if (request.batchSize > 0) {
        // Rows load a batch at a time, when one of the batch is touched.
        auto fetched = std::make_shared<Fetched>();
        fetched->objects = results;
        fetched->positions = ObjectPositions(fetched->objects);
        fetched->batchSize = std::size_t(request.batchSize);
        fetched->prefetch = request.prefetch;
        fetched_.push_front(std::move(fetched));
        if (fetched_.size() > fetchedKept) fetched_.pop_back();
    } else if (!request.prefetch.empty()) {
        loadRows(results, defaultBatch);
        prefetch(results, request.prefetch, defaultBatch);
    }
    return results;
}

// Searches the remembered lists from the newest and loads the batch that holds the touched object.
// Returns false when no list holds it.
bool Context::loadBatch(ObjectID touched) {
    for (const auto& list : fetched_) {
        const int at = list->positions.find(touched);
        if (at < 0) continue;
        // Held: the load must not outlive the list, whatever is fetched meanwhile.
        const std::shared_ptr<const Fetched> fetched = list;
        // Example: with batch size 20 and position 45, the batch runs from 40 up to 60, or to the
        // list's end if it is shorter.
        const std::size_t from = std::size_t(at) / fetched->batchSize * fetched->batchSize;
        const std::size_t to = std::min(fetched->objects.size(), from + fetched->batchSize);
        std::vector<ObjectID> batch;
        batch.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            // Rows already registered are not read again.
            if (!objects_.count(fetched->objects[i])) batch.push_back(fetched->objects[i]);
        }
        loadRows(batch, batch.size());
        prefetch(batch, fetched->prefetch, batch.size());
        return true;
    }
    return false;
}

// For each named relationship, collects the to-one targets of the objects already loaded and loads
// them. Objects not loaded are skipped.
void Context::prefetch(const std::vector<ObjectID>& objects,
                       const std::vector<std::string>& relationships, std::size_t batchSize) {
    for (const auto& name : relationships) {
        std::vector<ObjectID> targets;
        for (const auto& object : objects) {
            auto it = objects_.find(object);
            if (it == objects_.end()) continue;
            const auto& slot = it->second.values.toOnes[relationshipIndex(object, name)];
            if (slot) targets.push_back(*slot);
        }
        // The batch is at least 1, since loadBatch may pass an empty batch's size.
        loadRows(targets, std::max<std::size_t>(1, batchSize));
    }
}

Basalt::Result<std::vector<ObjectID>, StoreError> Context::tryFetch(const FetchRequest& request) {
    const auto failuresBefore = readFailures_;
    auto found = fetch(request);
    // A failure anywhere in the fetch, including row loads and prefetches, turns the whole result
    // into an error; the message carries the last failure.
    if (readFailures_ != failuresBefore)
        return Basalt::fail(StoreError{"reading the store failed: " + lastReadFailure_});
    return found;
}

std::size_t Context::count(const FetchRequest& request) {
    // Fetches with no sort, no batching and no prefetch, keeping the limit, and counts the result.
    return fetch({request.entity, request.predicate, {}, request.limit, 0, {}}).size();
}

}  // namespace Tavrin::Graph
