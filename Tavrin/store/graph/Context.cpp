#include "Tavrin/store/graph/Context.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "Tavrin/store/graph/Container.h"
#include "Tavrin/store/graph/RowCoding.h"

namespace Tavrin::Graph {

Context::Context(std::weak_ptr<Container> container, std::shared_ptr<const Schema> schema,
                 std::unique_ptr<StoreConnection> connection, Basalt::SchedulerPtr scheduler,
                 bool mergesAutomatically)
    : container_(std::move(container)),
      schema_(std::move(schema)),
      connection_(std::move(connection)),
      scheduler_(std::move(scheduler)),
      mergesAutomatically_(mergesAutomatically) {}

void Context::perform(std::function<void()> work) {
    scheduler_->schedule(std::move(work));
}

void Context::performAndWait(const std::function<void()>& work) {
    Basalt::scheduleAndWait(*scheduler_, work);
}

namespace {

// A misspelt name would otherwise read or write the wrong column, or past the end.
[[noreturn]] void stopOnUnknown(const std::string& kind, const std::string& entity,
                                std::string_view name) {
    std::fprintf(stderr, "Store: %s has no %s named \"%.*s\"\n", entity.c_str(), kind.c_str(),
                 int(name.size()), name.data());
    std::fflush(stderr);
    std::abort();
}

}  // namespace

std::size_t Context::attributeIndex(const ObjectID& object, std::string_view name) const {
    const auto& entity = schema_->entities.at(std::size_t(object.entity));
    for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
        if (entity.attributes[i].name == name) return i;
    }
    stopOnUnknown("attribute", entity.name, name);
}

std::size_t Context::relationshipIndex(const ObjectID& object, std::string_view name) const {
    const auto& entity = schema_->entities.at(std::size_t(object.entity));
    for (std::size_t i = 0; i < entity.relationships.size(); ++i) {
        if (entity.relationships[i].name == name) return i;
    }
    stopOnUnknown("relationship", entity.name, name);
}

const Relationship& Context::relationshipNamed(const ObjectID& object,
                                               std::string_view name) const {
    return schema_->entities[std::size_t(object.entity)]
        .relationships[relationshipIndex(object, name)];
}

int Context::entityNamed(const std::string& name) const {
    const int entity = schema_->entityIndex(name);
    if (entity < 0) stopOnUnknown("entity", "the schema", name);
    return entity;
}

ObjectID Context::insert(const std::string& entityName) {
    const int entity = entityNamed(entityName);
    auto container = container_.lock();
    // A load finishing while the program closes its store: the object lives in this context
    // only, under a key no store hands out, and save() refuses it.
    ObjectID id{entity, container ? container->nextKey(entity) : closedStoreKeys_--};
    const auto& description = schema_->entities[std::size_t(entity)];
    Registered registered;
    registered.values.attributes.resize(description.attributes.size());
    registered.values.toOnes.resize(description.relationships.size());
    objects_[id] = std::move(registered);
    pendingInserted_.insert(id);
    noteInserted(id);
    return id;
}

void Context::remove(ObjectID object) {
    noteDeleted(object);
    if (pendingInserted_.erase(object)) {
        objects_.erase(object);
        changed_.erase(object);
        return;
    }
    pendingDeleted_.insert(object);
    changed_.erase(object);
    if (auto it = objects_.find(object); it != objects_.end()) keep(it->second);
}

bool Context::exists(ObjectID object) {
    if (pendingDeleted_.count(object)) return false;
    return registered(object) != nullptr;
}

std::string Context::rowColumns(int entityIndex, const std::string& alias) const {
    const auto& entity = schema_->entities[std::size_t(entityIndex)];
    std::string columns = alias + ".Z_PK";
    for (const auto& a : entity.attributes) {
        if (!isReadOnDemand(a)) columns += ", " + alias + "." + columnName(a);
    }
    for (const auto& r : entity.relationships) {
        if (ownsForeignKey(*schema_, entity, r))
            columns += ", " + alias + "." + foreignKeyColumn(r);
    }
    return columns;
}

Context::Snapshot Context::readRow(SQLite::Statement& query, int column, int entityIndex) const {
    const auto& entity = schema_->entities[std::size_t(entityIndex)];
    Snapshot snapshot;
    snapshot.attributes.resize(entity.attributes.size());
    snapshot.toOnes.resize(entity.relationships.size());
    for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
        const auto& a = entity.attributes[i];
        if (isReadOnDemand(a))
            snapshot.setRead(i, false);
        else
            snapshot.attributes[i] = readValue(query.getColumn(column++), a.type);
    }
    for (std::size_t r = 0; r < entity.relationships.size(); ++r) {
        const auto& relationship = entity.relationships[r];
        if (!ownsForeignKey(*schema_, entity, relationship)) continue;
        auto value = query.getColumn(column++);
        if (value.isNull()) continue;
        snapshot.toOnes[r] =
            ObjectID{schema_->entityIndex(relationship.destination), value.getInt64()};
    }
    return snapshot;
}

std::optional<Context::Snapshot> Context::loadFromStore(ObjectID object) {
    using Found = std::optional<Snapshot>;
    return readOrReport<Found>(
        [&]() -> Found {
            const auto& entity = schema_->entities[std::size_t(object.entity)];
            SQLite::Statement& query =
                statement("SELECT " + rowColumns(object.entity, "T0") + " FROM " +
                          tableName(entity) + " T0 WHERE T0.Z_PK = ?");
            query.bind(1, object.key);
            if (!query.executeStep()) return std::nullopt;
            Snapshot snapshot = readRow(query, 1, object.entity);
            query.tryReset();
            return snapshot;
        },
        std::nullopt);
}

void Context::reportReadFailure(const std::string& what) {
    ++readFailures_;
    lastReadFailure_ = what;
    if (auto container = container_.lock())
        container->readFailed(StoreError{"reading the store failed: " + what});
}

Value Context::storedValue(ObjectID object, std::size_t attribute) {
    return readOrReport<Value>(
        [&]() -> Value {
            const auto& entity = schema_->entities[std::size_t(object.entity)];
            SQLite::Statement& query =
                statement("SELECT " + columnName(entity.attributes[attribute]) + " FROM " +
                          tableName(entity) + " WHERE Z_PK = ?");
            query.bind(1, object.key);
            if (!query.executeStep()) return std::monostate{};
            Value value = readValue(query.getColumn(0), entity.attributes[attribute].type);
            query.tryReset();
            return value;
        },
        std::monostate{});
}

void Context::loadRows(const std::vector<ObjectID>& objects, std::size_t batchSize) {
    batchSize = std::max<std::size_t>(1, batchSize);
    std::map<int, std::vector<std::int64_t>> missing;
    for (const auto& object : objects) {
        if (!objects_.count(object)) missing[object.entity].push_back(object.key);
    }
    for (const auto& entry : missing) {
        // Named, not bound: clang 14 cannot capture a structured binding in a lambda.
        const int entity = entry.first;
        const std::vector<std::int64_t>& keys = entry.second;
        // Every batch binds the same number of keys, padded with 0 (never a key), so that one
        // prepared statement serves them all.
        std::string sql = "SELECT " + rowColumns(entity, "T0") + " FROM " +
                          tableName(schema_->entities[std::size_t(entity)]) +
                          " T0 WHERE T0.Z_PK IN (?";
        for (std::size_t i = 1; i < batchSize; ++i) sql += ",?";
        sql += ")";
        const bool loaded = readOrReport(
            [&] {
                for (std::size_t from = 0; from < keys.size(); from += batchSize) {
                    SQLite::Statement& query = statement(sql);
                    for (std::size_t i = 0; i < batchSize; ++i) {
                        const std::size_t at = from + i;
                        query.bind(int(i + 1), at < keys.size() ? keys[at] : std::int64_t(0));
                    }
                    while (query.executeStep()) {
                        ObjectID id{entity, query.getColumn(0).getInt64()};
                        objects_.emplace(id, storeRow(readRow(query, 1, entity)));
                        offerToCache(id);
                    }
                }
                return true;
            },
            false);
        if (!loaded) return;
    }
}

Context::Registered* Context::registered(ObjectID object) {
    auto it = objects_.find(object);
    if (it != objects_.end()) {
        touch(it->second);
        return &it->second;
    }
    if (loadBatch(object)) {
        it = objects_.find(object);
        if (it != objects_.end()) return &it->second;
    }
    auto snapshot = loadFromStore(object);
    if (!snapshot) return nullptr;
    auto [inserted, _] = objects_.emplace(object, storeRow(std::move(*snapshot)));
    offerToCache(object);
    return &inserted->second;
}

void Context::forget(ObjectID object) {
    auto it = objects_.find(object);
    if (it == objects_.end()) return;
    keep(it->second);
    objects_.erase(it);
}

Value Context::attributeValue(ObjectID object, Registered& row, std::size_t attribute) {
    if (row.values.isRead(attribute)) return row.values.attributes[attribute];
    // Large values stay in the store; this turn's snapshot answers each time.
    return storedValue(object, attribute);
}

Value Context::value(ObjectID object, std::string_view attribute) {
    return valueAt(object, attributeIndex(object, attribute));
}

Value Context::valueAt(ObjectID object, std::size_t index) {
    Registered* r = registered(object);
    if (!r) return std::monostate{};
    return attributeValue(object, *r, index);
}

void Context::willChange(ObjectID object, Registered& row) {
    keep(row);
    if (row.fromStore && !row.base) row.base = row.values;
}

void Context::setValue(ObjectID object, std::string_view attribute, Value value) {
    const std::size_t index = attributeIndex(object, attribute);
    Registered* r = registered(object);
    if (!r) return;
    if (!r->values.isRead(index)) {
        // What the change starts from, for the comparison at save.
        r->values.attributes[index] = storedValue(object, index);
        r->values.setRead(index, true);
        if (r->base && !r->base->isRead(index)) {
            r->base->attributes[index] = r->values.attributes[index];
            r->base->setRead(index, true);
        }
    }
    // Writing the value it already has is no change: nothing to save or report.
    if (r->values.attributes[index] == value) return;
    willChange(object, *r);
    if (schema_->entities[std::size_t(object.entity)].attributes[index].indexed) {
        indexUnsaved(object, std::string(attribute), value);
    }
    r->values.attributes[index] = std::move(value);
    markChanged(object, attribute);
}

std::optional<ObjectID> Context::toOne(ObjectID object, std::string_view relationship) {
    const std::size_t index = relationshipIndex(object, relationship);
    Registered* r = registered(object);
    if (!r) return std::nullopt;
    return r->values.toOnes[index];
}

void Context::setToOne(ObjectID object, std::string_view relationship,
                       std::optional<ObjectID> target) {
    const std::size_t index = relationshipIndex(object, relationship);
    Registered* r = registered(object);
    if (!r) return;
    if (r->values.toOnes[index] == target) return;
    willChange(object, *r);
    const auto previous = std::exchange(r->values.toOnes[index], target);
    markChanged(object, relationship);
    // The other side's to-many membership changed as well.
    const std::string& inverse =
        schema_->entities[std::size_t(object.entity)].relationships[index].inverse;
    if (previous) noteUpdated(*previous, inverse);
    if (target) noteUpdated(*target, inverse);
}

void Context::markChanged(ObjectID object, std::string_view property) {
    if (!pendingInserted_.count(object)) changed_[object].emplace(property);
    noteUpdated(object, property);
    observers_->notify(object, property);
}

bool Context::isReleasable(ObjectID object, const Registered& row) const {
    return row.fromStore && !row.base && !changed_.count(object) &&
           !pendingDeleted_.count(object) && !observers_->isObserved(object);
}

void Context::cacheRow(ObjectID object) {
    auto it = objects_.find(object);
    if (it == objects_.end() || it->second.cached || !isReleasable(object, it->second)) return;
    cache_.push_front(object);
    it->second.cached = cache_.begin();
}

void Context::offerToCache(ObjectID object) {
    cacheRow(object);
    trimCache();
}

void Context::touch(Registered& row) {
    if (row.cached) cache_.splice(cache_.begin(), cache_, *row.cached);
}

void Context::keep(Registered& row) {
    if (!row.cached) return;
    cache_.erase(*row.cached);
    row.cached.reset();
}

void Context::trimCache() {
    // Rows whose last observer went away may be let go again.
    for (const auto& object : observers_->takeUnobserved()) cacheRow(object);
    while (cache_.size() > rowCacheLimit_) {
        const ObjectID oldest = cache_.back();
        cache_.pop_back();
        auto it = objects_.find(oldest);
        if (it == objects_.end()) continue;
        it->second.cached.reset();
        // Observed since it was cached: it stays, outside the cache, until unobserved.
        if (isReleasable(oldest, it->second)) objects_.erase(it);
    }
}

void Context::releaseCachedRows() {
    const std::size_t limit = std::exchange(rowCacheLimit_, 0);
    trimCache();
    rowCacheLimit_ = limit;
}

void Context::setRowCacheLimit(std::size_t rows) {
    // The row just read is always kept until its caller is done with it.
    rowCacheLimit_ = std::max<std::size_t>(1, rows);
    trimCache();
}

void Context::noteInserted(ObjectID object) {
    unprocessed_.inserted.insert(object);
    scheduleEndOfTurn();
}

void Context::noteUpdated(ObjectID object, std::string_view property) {
    if (unprocessed_.inserted.count(object) || unprocessed_.deleted.count(object)) return;
    unprocessed_.updated.insert(object);
    unprocessed_.changedProperties[object].emplace(property);
    scheduleEndOfTurn();
}

void Context::noteDeleted(ObjectID object) {
    unprocessed_.updated.erase(object);
    unprocessed_.changedProperties.erase(object);
    // Inserted and deleted within one report: nobody has heard of it.
    if (!unprocessed_.inserted.erase(object)) unprocessed_.deleted.insert(object);
    scheduleEndOfTurn();
}

void Context::processPendingChanges() {
    while (!unprocessed_.empty()) {
        ChangeSet changes = std::exchange(unprocessed_, {});
        didChange_.send(changes);
    }
}

void Context::scheduleEndOfTurn() {
    if (endOfTurnScheduled_) return;
    endOfTurnScheduled_ = true;
    std::weak_ptr<Context> weak = weak_from_this();
    scheduler_->schedule([weak] {
        if (auto self = weak.lock()) self->endTurn();
    });
}

void Context::endTurn() {
    endOfTurnScheduled_ = false;
    processPendingChanges();
    releaseSnapshot();
    // Nothing keeps a context that does not merge current: its next turn reads afresh.
    if (!mergesAutomatically_)
        releaseCachedRows();
    else
        trimCache();
}

void Context::releaseSnapshot() {
    if (!connection_->isReading()) return;
    for (auto& [_, cached] : statements_) cached->tryReset();
    connection_->endRead();
}

SQLite::Statement& Context::statement(const std::string& sql) {
    if (!connection_->isReading() && !writing_) {
        if (auto container = container_.lock()) snapshotFloor_ = container->commits();
        connection_->beginRead();
        if (connection_->isReading()) scheduleEndOfTurn();
    }
    auto& cached = statements_[sql];
    if (!cached) cached = std::make_unique<SQLite::Statement>(connection_->database(), sql);
    // tryReset: reset() would throw the error of the statement's last, failed run again.
    cached->tryReset();
    cached->clearBindings();
    return *cached;
}

}  // namespace Tavrin::Graph
