/*
 * Answers a context's fetch requests and counts. fetch picks one of two paths: with no unsaved
 * changes and no case-insensitive sort, the whole request runs as SQL from a kept plan; otherwise
 * fetchMerged sends what the store can still answer to SQL, rechecks those rows in memory with the
 * matcher, adds unsaved candidates, then sorts and limits in memory. Either way, the loader then
 * reads the result's rows in batches when a batch size or prefetch is asked for, and leaves them
 * unread otherwise. tryFetch turns a rise in the read-failure counter during fetch into an error.
 */
#include "Tavrin/store/graph/detail/Fetcher.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <set>

#include "Tavrin/store/graph/Comparisons.h"
#include "Tavrin/store/graph/RowCoding.h"

namespace Tavrin::Graph::detail {
namespace {

// Rows read by one statement when nobody said how many.
constexpr std::size_t defaultBatch = 500;

}  // namespace

std::vector<ObjectID> Fetcher::fetch(const FetchRequest& request) {
    const int entity = names_.entityNamed(request.entity);
    // SQLite's NOCASE folds ASCII only, so case-insensitive orders are sorted here.
    const bool sqlCanSort = std::none_of(request.sort.begin(), request.sort.end(),
                                         [](const auto& s) { return s.caseInsensitive; });
    // Any unsaved change, even to another entity, sends the fetch down the merged path, since the
    // store's rows may no longer match what this context sees.
    std::vector<ObjectID> results =
        !unsaved_.any() && sqlCanSort
            ? fetchFromStore(entity, request.predicate, request.sort, request.limit)
            : fetchMerged(entity, request);
    // A batch size loads and prefetches in one step; without one, a prefetch still needs the rows
    // loaded first, in batches of defaultBatch.
    if (request.batchSize > 0) {
        loader_.loadInBatches(results, std::size_t(request.batchSize), request.prefetch);
    } else if (!request.prefetch.empty()) {
        loader_.load(results, defaultBatch);
        loader_.prefetch(results, request.prefetch, defaultBatch);
    }
    return results;
}

Basalt::Result<std::vector<ObjectID>, StoreError> Fetcher::tryFetch(const FetchRequest& request) {
    // fetchFromStore gives readOrReport an empty list as the fallback, so an empty answer alone
    // cannot tell a failed read from no match; the counter's change can.
    const auto failuresBefore = access_.readFailures();
    auto found = fetch(request);
    if (access_.readFailures() != failuresBefore)
        return Basalt::fail(StoreError{"reading the store failed: " + access_.lastReadFailure()});
    return found;
}

std::size_t Fetcher::count(const FetchRequest& request) {
    // Only entity, predicate and limit are kept, with no batching or prefetch, so nothing is
    // loaded and the count is capped by the limit.
    return fetch({request.entity, request.predicate, {}, request.limit, 0, {}}).size();
}

std::vector<ObjectID> Fetcher::fetchFromStore(int entity, const Predicate& predicate,
                                              const std::vector<SortDescriptor>& sort,
                                              std::optional<int> limit) {
    return access_.readOrReport<std::vector<ObjectID>>(
        [&] {
            // The plan is shared by requests of the same shape, so the values are bound here on
            // every call rather than written into the SQL.
            const StorePlan& storePlan = plans_.plan(entity, predicate, sort, limit);
            SQLite::Statement& query = access_.statement(storePlan.sql);
            // SQLite placeholders count from 1. index and binding advance together on every bound
            // value; a comparison with an absent value became IS NULL with no placeholder and
            // skips both. For [name == "x", parent == nil, size > 3], "x" binds at 1 with
            // bindingTypes[0], 3 at 2 with bindingTypes[1].
            int index = 1;
            std::size_t binding = 0;
            forEachComparison(predicate, [&](const Comparison& comparison) {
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

std::vector<ObjectID> Fetcher::fetchMerged(int entity, const FetchRequest& request) {
    // What the store can answer goes to SQL; the rest is checked in memory.
    Predicate storeSide;
    // Once any comparison is left out, the store's answer is a superset and every row of it must
    // be checked in memory.
    bool recheck = false;
    for (const auto& comparison : request.predicate.all) {
        if (touchesUnsaved(entity, comparison))
            recheck = true;
        else
            storeSide.all.push_back(comparison);
    }
    // A group is kept or dropped whole: dropping just one alternative of an OR would narrow the
    // store's answer and lose rows.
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
    // No sort or limit in SQL here: a limit applied before merging could cut rows that unsaved
    // changes make match.
    std::vector<ObjectID> fromStore = fetchFromStore(entity, storeSide);
    // The matcher reads values through the loader, so the rows are read in batches first rather
    // than one by one.
    if (recheck) loader_.load(fromStore, defaultBatch);
    std::vector<ObjectID> results;
    std::set<ObjectID> seen;
    for (const auto& object : fromStore) {
        // The store's answer holds unless this context changed or deleted the object.
        if (recheck || unsaved_.isDeleted(object) || unsaved_.isChanged(object)) {
            if (!matcher_.matches(object, request.predicate)) continue;
        }
        if (seen.insert(object).second) results.push_back(object);
    }
    // Objects the store's answer lacks but that this context's unsaved changes may make match,
    // such as inserted ones.
    for (const auto& object : unsaved_.candidates(entity, request.predicate)) {
        if (seen.count(object) || !matcher_.matches(object, request.predicate)) continue;
        seen.insert(object);
        results.push_back(object);
    }
    sortInMemory(results, request.sort);
    // The limit applies after sorting; a negative limit empties the result, e.g. limit -1 resizes
    // to max(0, -1) = 0.
    if (request.limit && int(results.size()) > *request.limit)
        results.resize(std::size_t(std::max(0, *request.limit)));
    return results;
}

void Fetcher::sortInMemory(std::vector<ObjectID>& objects,
                           const std::vector<SortDescriptor>& sort) {
    if (sort.empty()) return;
    // valueAt reads through the loader, so all rows are read up front in batches.
    loader_.load(objects, defaultBatch);
    // Each object's sort keys are computed once, not again on every comparison the sort makes.
    std::vector<std::pair<std::vector<Value>, ObjectID>> keyed;
    keyed.reserve(objects.size());
    for (const auto& object : objects) {
        std::vector<Value> keys;
        for (const auto& descriptor : sort)
            keys.push_back(matcher_.valueAt(object, descriptor.keyPath));
        keyed.emplace_back(std::move(keys), object);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        for (std::size_t i = 0; i < sort.size(); ++i) {
            // Values that do not compare count as equal, so the next descriptor decides; a full
            // tie falls back to the key ascending, as the SQL's final T0.Z_PK ASC does.
            auto order = compareValues(a.first[i], b.first[i], sort[i].caseInsensitive).value_or(0);
            if (order != 0) return sort[i].ascending ? order < 0 : order > 0;
        }
        return a.second.key < b.second.key;
    });
    objects.clear();
    for (auto& [_, object] : keyed) objects.push_back(object);
}

bool Fetcher::touchesUnsaved(int entity, const Comparison& comparison) const {
    // A path with no dot stays on the root object, whose own changes fetchMerged already rechecks
    // through isChanged.
    if (comparison.keyPath.find('.') == std::string::npos) return false;
    ResolvedPath path = names_.resolve(entity, comparison.keyPath);
    if (path.relationships.empty()) return false;
    // The root's own changes are checked anyway; what matters is a change further along.
    for (std::size_t k = 1; k < path.relationships.size(); ++k) {
        const auto& step = path.relationships[k];
        if (unsaved_.anyChanged(step.entity, step.relationship->name)) return true;
    }
    // With no attribute the path ends on a to-one relationship, whose own changes are what count.
    const std::string& last = path.attribute ? path.attribute->name : path.relationship->name;
    return unsaved_.anyChanged(path.entity, last);
}

}  // namespace Tavrin::Graph::detail
