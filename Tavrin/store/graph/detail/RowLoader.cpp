/*
 * Resolves a context's rows on demand. registered serves a row from memory, else from its batch in
 * a recent batched fetch, else by a single query. load and prefetch read missing rows grouped by
 * entity. Every row read goes through addStoreRow, which registers it and offers it to the cache.
 */
#include "Tavrin/store/graph/detail/RowLoader.h"

#include <algorithm>
#include <map>

namespace Tavrin::Graph::detail {

RegisteredRow& RowLoader::addStoreRow(ObjectID object, RowValues&& values) {
    // If a row for the object is already registered, add keeps that row and the values just read
    // are dropped, so the in-memory state, changes included, wins.
    RegisteredRow& added = rows_.add(
        object, {std::move(values), true, std::nullopt, std::nullopt, access_.snapshotFloor()});
    rows_.offerToCache(object);
    return added;
}

RegisteredRow* RowLoader::registered(ObjectID object) {
    if (RegisteredRow* row = rows_.find(object)) {
        rows_.touch(*row);
        return row;
    }
    // A batch hit can still leave the row missing when the store no longer has it; that case falls
    // through to the single read below.
    if (loadBatch(object)) {
        if (RegisteredRow* row = rows_.find(object)) return row;
    }
    auto values = queries_.loadRow(object);
    // Null also when the read failed, since loadRow reports a failure and answers nothing.
    if (!values) return nullptr;
    return &addStoreRow(object, std::move(*values));
}

Value RowLoader::attribute(ObjectID object, RegisteredRow& row, std::size_t index) {
    if (row.values.isRead(index)) return row.values.attributes[index];
    // Large values stay in the store; this turn's snapshot answers each time.
    return queries_.loadAttribute(object, index);
}

Value RowLoader::valueAt(ObjectID object, std::size_t index) {
    RegisteredRow* row = registered(object);
    if (!row) return std::monostate{};
    return attribute(object, *row, index);
}

std::optional<ObjectID> RowLoader::toOneAt(ObjectID object, std::size_t relationship) {
    RegisteredRow* row = registered(object);
    if (!row) return std::nullopt;
    return row->values.toOnes[relationship];
}

void RowLoader::load(const std::vector<ObjectID>& objects, std::size_t batchSize) {
    // A batch size of 0 is taken as 1, which RowQueries::loadRows needs in order to step through
    // the keys.
    batchSize = std::max<std::size_t>(1, batchSize);
    // Missing keys are grouped by entity, one set of queries per entity, visited in ascending
    // entity index.
    std::map<int, std::vector<std::int64_t>> missing;
    for (const auto& object : objects) {
        if (!rows_.contains(object)) missing[object.entity].push_back(object.key);
    }
    for (const auto& [entity, keys] : missing) {
        const bool loaded =
            queries_.loadRows(entity, keys, batchSize, [this](ObjectID object, RowValues&& values) {
                addStoreRow(object, std::move(values));
            });
        // A failed read stops the whole load, and later entities are not queried.
        if (!loaded) return;
    }
}

void RowLoader::prefetch(const std::vector<ObjectID>& objects,
                         const std::vector<std::string>& relationships, std::size_t batchSize) {
    for (const auto& name : relationships) {
        std::vector<ObjectID> targets;
        for (const auto& object : objects) {
            const RegisteredRow* row = rows_.find(object);
            // Rows not in memory are skipped rather than loaded, so only to-one values already
            // known are followed.
            if (!row) continue;
            const auto& slot = row->values.toOnes[names_.relationshipIndex(object, name)];
            if (slot) targets.push_back(*slot);
        }
        load(targets, std::max<std::size_t>(1, batchSize));
    }
}

void RowLoader::loadInBatches(std::vector<ObjectID> objects, std::size_t batchSize,
                              std::vector<std::string> prefetch) {
    auto fetched = std::make_shared<Fetched>();
    fetched->objects = std::move(objects);
    fetched->positions = ObjectPositions(fetched->objects);
    fetched->batchSize = batchSize;
    fetched->prefetch = std::move(prefetch);
    fetched_.push_front(std::move(fetched));
    // Only the newest fetchedKept (4) lists survive; a row of a dropped list loads alone.
    if (fetched_.size() > fetchedKept) fetched_.pop_back();
}

bool RowLoader::loadBatch(ObjectID touched) {
    for (const auto& list : fetched_) {
        const int at = list->positions.find(touched);
        if (at < 0) continue;
        // Held: the load must not outlive the list, whatever is fetched meanwhile.
        const std::shared_ptr<const Fetched> fetched = list;
        // Example: position 7 with a batch size of 5 gives from 5 and to min(size, 10), so
        // positions 5 to 9.
        const std::size_t from = std::size_t(at) / fetched->batchSize * fetched->batchSize;
        const std::size_t to = std::min(fetched->objects.size(), from + fetched->batchSize);
        std::vector<ObjectID> batch;
        batch.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            if (!rows_.contains(fetched->objects[i])) batch.push_back(fetched->objects[i]);
        }
        // Passing the count of missing rows as the batch size loads them in one query. Only those
        // rows are prefetched from.
        load(batch, batch.size());
        prefetch(batch, fetched->prefetch, batch.size());
        // True even when the load failed; registered then looks again and falls back to a single
        // read.
        return true;
    }
    return false;
}

}  // namespace Tavrin::Graph::detail
