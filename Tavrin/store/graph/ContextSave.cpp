#include <SQLiteCpp/Statement.h>

#include <algorithm>

#include "Tavrin/store/graph/Container.h"
#include "Tavrin/store/graph/Context.h"
#include "Tavrin/store/graph/RowCoding.h"

namespace Tavrin::Graph {

const Context::InsertPlan& Context::insertPlan(int entityIndex) {
    if (insertPlans_.empty()) insertPlans_.resize(schema_->entities.size());
    auto& plan = insertPlans_[std::size_t(entityIndex)];
    if (!plan.sql.empty()) return plan;
    const auto& entity = schema_->entities[std::size_t(entityIndex)];
    std::string names = "Z_PK";
    std::string marks = "?";
    for (const auto& a : entity.attributes) {
        names += ", " + columnName(a);
        marks += ", ?";
    }
    for (std::size_t i = 0; i < entity.relationships.size(); ++i) {
        if (!ownsForeignKey(*schema_, entity, entity.relationships[i])) continue;
        names += ", " + foreignKeyColumn(entity.relationships[i]);
        marks += ", ?";
        plan.keyRelationships.push_back(i);
    }
    plan.sql = "INSERT INTO " + tableName(entity) + " (" + names + ") VALUES (" + marks + ")";
    return plan;
}

void Context::insertRow(ObjectID object) {
    const auto& entity = schema_->entities[std::size_t(object.entity)];
    const Registered& r = objects_.at(object);
    const InsertPlan& plan = insertPlan(object.entity);
    SQLite::Statement& insert = statement(plan.sql);
    int index = 1;
    insert.bind(index++, object.key);
    // The row's values stay put until the insert has run: no copies of texts and raw data.
    for (std::size_t i = 0; i < entity.attributes.size(); ++i)
        bindValueInPlace(insert, index++, r.values.attributes[i], entity.attributes[i].type);
    for (std::size_t relationship : plan.keyRelationships) {
        const auto& target = r.values.toOnes[relationship];
        if (target)
            insert.bind(index++, target->key);
        else
            insert.bind(index++);
    }
    insert.exec();
}

void Context::updateRow(ObjectID object, std::set<std::string>& properties,
                        std::vector<StoreWon>& storeWon) {
    auto found = objects_.find(object);
    if (found == objects_.end()) return;  // only memberships changed: no row to write
    const Registered& r = found->second;
    const auto& entity = schema_->entities[std::size_t(object.entity)];
    // The row as the store holds it now, inside this write transaction.
    SQLite::Statement& read = statement("SELECT " + rowColumns(object.entity, "T0") + " FROM " +
                                        tableName(entity) + " T0 WHERE T0.Z_PK = ?");
    read.bind(1, object.key);
    if (!read.executeStep()) return;  // deleted by another context meanwhile
    const Snapshot current = readRow(read, 1, object.entity);
    read.tryReset();

    std::string assignments;
    std::vector<std::function<void(SQLite::Statement&, int)>> bindings;
    for (auto property = properties.begin(); property != properties.end();) {
        const Attribute* attribute = entity.attribute(*property);
        const Relationship* relationship = attribute ? nullptr : entity.relationship(*property);
        if (relationship && !ownsForeignKey(*schema_, entity, *relationship)) {
            ++property;  // a membership, written as join rows
            continue;
        }
        StoreWon won{object, *property, {}, {}};
        bool otherChanged = false;
        if (attribute) {
            const std::size_t i = std::size_t(attribute - entity.attributes.data());
            won.value = current.isRead(i) ? current.attributes[i] : storedValue(object, i);
            otherChanged = r.base && r.base->isRead(i) && won.value != r.base->attributes[i];
            if (!otherChanged) {
                assignments += (assignments.empty() ? "" : ", ") + columnName(*attribute) + " = ?";
                const Value& ours = r.values.attributes[i];
                const AttributeType type = attribute->type;
                bindings.push_back([&ours, type](SQLite::Statement& update, int at) {
                    bindValueInPlace(update, at, ours, type);
                });
            }
        } else {
            const std::size_t i = std::size_t(relationship - entity.relationships.data());
            won.target = current.toOnes[i];
            otherChanged = r.base && won.target != r.base->toOnes[i];
            if (!otherChanged) {
                assignments +=
                    (assignments.empty() ? "" : ", ") + foreignKeyColumn(*relationship) + " = ?";
                const auto& ours = r.values.toOnes[i];
                bindings.push_back([&ours](SQLite::Statement& update, int at) {
                    if (ours)
                        update.bind(at, ours->key);
                    else
                        update.bind(at);
                });
            }
        }
        if (otherChanged) {
            storeWon.push_back(std::move(won));
            property = properties.erase(property);
        } else {
            ++property;
        }
    }
    if (assignments.empty()) return;
    SQLite::Statement& update =
        statement("UPDATE " + tableName(entity) + " SET " + assignments + " WHERE Z_PK = ?");
    int index = 1;
    for (const auto& bind : bindings) bind(update, index++);
    update.bind(index, object.key);
    update.exec();
}

void Context::takeStoreValues(const std::vector<StoreWon>& storeWon) {
    for (const auto& won : storeWon) {
        auto found = objects_.find(won.object);
        if (found == objects_.end()) continue;
        Snapshot& values = found->second.values;
        const auto& entity = schema_->entities[std::size_t(won.object.entity)];
        if (const Attribute* attribute = entity.attribute(won.property)) {
            const std::size_t i = std::size_t(attribute - entity.attributes.data());
            values.attributes[i] = isReadOnDemand(*attribute) ? Value{} : won.value;
            values.setRead(i, !isReadOnDemand(*attribute));
        } else {
            const std::size_t i = relationshipIndex(won.object, won.property);
            const auto previous = std::exchange(values.toOnes[i], won.target);
            const std::string& inverse = entity.relationships[i].inverse;
            if (previous) noteUpdated(*previous, inverse);
            if (won.target) noteUpdated(*won.target, inverse);
        }
        noteUpdated(won.object, won.property);
        observers_->notify(won.object, won.property);
    }
}

void Context::forgetReadOnDemandValues(ObjectID object) {
    auto found = objects_.find(object);
    if (found == objects_.end()) return;
    const auto& entity = schema_->entities[std::size_t(object.entity)];
    for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
        if (!isReadOnDemand(entity.attributes[i])) continue;
        found->second.values.attributes[i] = Value{};
        found->second.values.setRead(i, false);
    }
}

void Context::writeJoinChanges() {
    for (const auto& [row, added] : joinChanges_) {
        SQLite::Statement& join = statement(
            added ? "INSERT OR IGNORE INTO " + row.table + " (Z_SOURCE, Z_TARGET) VALUES (?, ?)"
                  : "DELETE FROM " + row.table + " WHERE Z_SOURCE = ? AND Z_TARGET = ?");
        join.bind(1, row.source);
        join.bind(2, row.target);
        join.exec();
    }
}

void Context::detachDeleted(ObjectID object, ChangeSet& changes) {
    const auto& entity = schema_->entities[std::size_t(object.entity)];
    for (const auto& relationship : entity.relationships) {
        if (!relationship.toMany) continue;
        const int destination = schema_->entityIndex(relationship.destination);
        std::string select;
        std::string detach;
        if (isManyToMany(*schema_, entity, relationship)) {
            const auto join = joinColumns(entity, relationship);
            select = std::string("SELECT ") + join.members + " FROM " + join.table + " WHERE " +
                     join.self + " = ?";
            detach = "DELETE FROM " + join.table + " WHERE " + join.self + " = ?";
        } else {
            const std::string table = tableName(*schema_->entity(relationship.destination));
            const auto* inverse =
                schema_->entity(relationship.destination)->relationship(relationship.inverse);
            const std::string column = foreignKeyColumn(*inverse);
            select = "SELECT Z_PK FROM " + table + " WHERE " + column + " = ?";
            detach = "UPDATE " + table + " SET " + column + " = NULL WHERE " + column + " = ?";
        }
        SQLite::Statement& members = statement(select);
        members.bind(1, object.key);
        while (members.executeStep()) {
            ObjectID member{destination, members.getColumn(0).getInt64()};
            if (changes.deleted.count(member)) continue;
            changes.updated.insert(member);
            changes.changedProperties[member].insert(relationship.inverse);
        }
        SQLite::Statement& update = statement(detach);
        update.bind(1, object.key);
        update.exec();
    }
}

bool Context::isToOneTarget(int entity) const {
    const std::string& name = schema_->entities[std::size_t(entity)].name;
    for (const auto& source : schema_->entities) {
        for (const auto& relationship : source.relationships) {
            if (!relationship.toMany && relationship.destination == name) return true;
        }
    }
    return false;
}

void Context::forgetDeletedTargets(const std::set<ObjectID>& deleted) {
    // Every registered row is walked: not for a deletion no to-one relationship can point at
    // (a long thread's placeholder, replaced by its replies).
    if (std::none_of(deleted.begin(), deleted.end(),
                     [this](ObjectID object) { return isToOneTarget(object.entity); }))
        return;
    for (auto& [object, registered] : objects_) {
        for (auto& target : registered.values.toOnes) {
            if (target && deleted.count(*target)) target.reset();
        }
    }
}

Basalt::Result<Basalt::Unit, StoreError> Context::save() {
    if (!hasChanges()) return Basalt::Unit{};
    if (container_.expired()) return Basalt::fail(StoreError{"the store is closed"});
    processPendingChanges();
    releaseSnapshot();
    ChangeSet changes;
    std::vector<StoreWon> storeWon;
    auto written = connection_->transaction([&](SQLite::Database&) {
        changes = ChangeSet{};
        changes.inserted = pendingInserted_;
        changes.deleted = pendingDeleted_;
        storeWon.clear();
        for (const auto& object : changes.inserted) insertRow(object);
        for (const auto& [object, properties] : changed_) {
            std::set<std::string> saved = properties;
            updateRow(object, saved, storeWon);
            if (saved.empty()) continue;
            changes.updated.insert(object);
            changes.changedProperties[object] = std::move(saved);
        }
        writeJoinChanges();
        for (const auto& object : changes.deleted) {
            detachDeleted(object, changes);
            SQLite::Statement& remove = statement(
                "DELETE FROM " + tableName(schema_->entities[std::size_t(object.entity)]) +
                " WHERE Z_PK = ?");
            remove.bind(1, object.key);
            remove.exec();
        }
        return true;
    });
    if (!written) return written;
    for (const auto& object : changes.deleted) forget(object);
    if (!changes.deleted.empty()) forgetDeletedTargets(changes.deleted);
    std::vector<ObjectID> saved(changes.inserted.begin(), changes.inserted.end());
    for (const auto& [object, _] : changed_) saved.push_back(object);
    for (const auto& object : changes.inserted) objects_[object].fromStore = true;
    pendingInserted_.clear();
    pendingDeleted_.clear();
    changed_.clear();
    joinChanges_.clear();
    unsavedIndex_.clear();
    unsavedIndexed_.clear();
    takeStoreValues(storeWon);
    for (const auto& object : saved) {
        auto found = objects_.find(object);
        if (found == objects_.end()) continue;
        found->second.base.reset();
        // The store has them now; raw data need not stay in memory.
        forgetReadOnDemandValues(object);
        cacheRow(object);
    }
    trimCache();
    if (auto container = container_.lock()) container->didSave(this, changes);
    return written;
}

void Context::merge(const ChangeSet& changes) {
    if (!mergesAutomatically_) return;
    processPendingChanges();
    // The saver's rows must be visible.
    releaseSnapshot();
    for (const auto& object : changes.deleted) {
        forget(object);
        pendingDeleted_.erase(object);
        changed_.erase(object);
    }
    if (!changes.deleted.empty()) forgetDeletedTargets(changes.deleted);
    for (const auto& object : changes.updated) {
        auto it = objects_.find(object);
        if (it == objects_.end()) continue;
        if (isReleasable(object, it->second)) {
            // A cached row is read again when next touched, with its batch: a save that
            // renumbers thousands of rows costs no query per row here.
            forget(object);
            continue;
        }
        auto fresh = loadFromStore(object);
        if (!fresh) continue;
        // The store wins, property by property: what the saver changed replaces ours, our
        // other unsaved changes stay.
        const auto& properties = changes.changedProperties.at(object);
        const auto& entity = schema_->entities[std::size_t(object.entity)];
        Registered& row = it->second;
        auto local = changed_.find(object);
        for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
            if (!properties.count(entity.attributes[i].name)) continue;
            for (Snapshot* values : {&row.values, row.base ? &*row.base : nullptr}) {
                if (!values) continue;
                values->attributes[i] = fresh->attributes[i];
                values->setRead(i, fresh->isRead(i));
            }
            if (local != changed_.end()) local->second.erase(entity.attributes[i].name);
        }
        for (std::size_t i = 0; i < entity.relationships.size(); ++i) {
            if (!properties.count(entity.relationships[i].name)) continue;
            if (entity.relationships[i].toMany) continue;
            row.values.toOnes[i] = fresh->toOnes[i];
            if (row.base) row.base->toOnes[i] = fresh->toOnes[i];
            if (local != changed_.end()) local->second.erase(entity.relationships[i].name);
        }
        if (local != changed_.end() && local->second.empty()) {
            // Nothing of ours is left on the row: it is the store's again.
            changed_.erase(local);
            row.base.reset();
            cacheRow(object);
        }
    }
    observers_->notify(changes.changedProperties);
    didChange_.send(changes);
}

}  // namespace Tavrin::Graph
