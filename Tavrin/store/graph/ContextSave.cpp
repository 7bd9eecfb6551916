/*
 * Writes a context's pending changes to the SQLite store and takes in changes that other contexts
 * have saved. save runs one transaction that inserts new rows, updates changed columns, writes
 * join rows, and deletes rows after detaching their members. It then clears the pending state,
 * applies values the store kept, and passes the resulting ChangeSet with its saved values to the
 * container. Conflicts are settled per property in the store's favour: updateRow keeps a stored
 * value another context changed since it was read, and mergeUpdated replaces local values with
 * what a saver wrote. merge expects savedValues grouped by object in the order of the updated set.
 */
#include <SQLiteCpp/Statement.h>

#include <algorithm>

#include "Tavrin/store/graph/Container.h"
#include "Tavrin/store/graph/Context.h"
#include "Tavrin/store/graph/RowCoding.h"

namespace Tavrin::Graph {

Context::InsertPlan& Context::insertPlan(int entityIndex) {
    // The plan table is sized once to the schema's entity count. Each entity's SQL is built on
    // first use and then kept.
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
        // keyRelationships lists the to-one relationships whose foreign keys this table owns, in
        // the order their columns follow Z_PK and the attributes. insertRow binds them in that
        // same order.
        plan.keyRelationships.push_back(i);
    }
    plan.sql = "INSERT INTO " + tableName(entity) + " (" + names + ") VALUES (" + marks + ")";
    return plan;
}

void Context::insertRow(ObjectID object) {
    const auto& entity = schema_->entities[std::size_t(object.entity)];
    const Registered& r = objects_.at(object);
    InsertPlan& plan = insertPlan(object.entity);
    // The prepared statement is looked up once and its pointer kept in the plan.
    if (!plan.prepared) plan.prepared = &statement(plan.sql);
    SQLite::Statement& insert = *plan.prepared;
    // The cached statement still holds the previous insert's state and bindings, so both are
    // cleared before this row is bound.
    insert.tryReset();
    insert.clearBindings();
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

bool Context::updateUntouchedRow(ObjectID object, const Registered& row,
                                 const std::set<std::string>& properties) {
    const auto& entity = schema_->entities[std::size_t(object.entity)];
    // Each column points into the registered row at our value and, when known, at the value it was
    // read as. Only the attribute pair or the to-one pair is set.
    struct Column {
        std::string name;
        const Value* ours = nullptr;  // an attribute's
        const Value* was = nullptr;   // what it was read as: no other context may have changed it
        AttributeType type{};
        const std::optional<ObjectID>* ourTarget = nullptr;  // a to-one relationship's
        const std::optional<ObjectID>* wasTarget = nullptr;
    };
    std::vector<Column> columns;
    columns.reserve(properties.size());
    std::string sql = "UPDATE " + tableName(entity) + " SET ";
    std::string condition = " WHERE Z_PK = ?";
    for (const auto& property : properties) {
        Column column;
        if (const Attribute* attribute = entity.attribute(property)) {
            const std::size_t i = std::size_t(attribute - entity.attributes.data());
            column.name = columnName(*attribute);
            column.ours = &row.values.attributes[i];
            column.type = attribute->type;
            // Only an attribute already read from the store has a known old value. An unread one
            // is written without a condition.
            if (row.base && row.base->isRead(i)) column.was = &row.base->attributes[i];
        } else {
            const Relationship* relationship = entity.relationship(property);
            // Properties with no foreign key column on this table, such as memberships, are left
            // out of the statement.
            if (!relationship || !ownsForeignKey(*schema_, entity, *relationship)) continue;
            const std::size_t i = std::size_t(relationship - entity.relationships.data());
            column.name = foreignKeyColumn(*relationship);
            column.ourTarget = &row.values.toOnes[i];
            if (row.base) column.wasTarget = &row.base->toOnes[i];
        }
        sql += (columns.empty() ? "" : ", ") + column.name + " = ?";
        // IS, unlike =, matches NULL against NULL, so a value that was and still is absent passes
        // the check. Example: a changed, read "title" gives SET title = ? ... WHERE Z_PK = ? AND
        // title IS ?.
        if (column.was || column.wasTarget) condition += " AND " + column.name + " IS ?";
        columns.push_back(std::move(column));
    }
    // Nothing writable changed, for instance only memberships, so there is nothing to check
    // either.
    if (columns.empty()) return true;
    SQLite::Statement& update = statement(sql + condition);
    auto bindTarget = [&update](int at, const std::optional<ObjectID>& target) {
        if (target)
            update.bind(at, target->key);
        else
            update.bind(at);
    };
    // Placeholders are bound in the order the SQL has them: new values, then the key, then the old
    // values in the same column order.
    int at = 1;
    for (const auto& column : columns) {
        if (column.ours)
            bindValueInPlace(update, at++, *column.ours, column.type);
        else
            bindTarget(at++, *column.ourTarget);
    }
    update.bind(at++, object.key);
    for (const auto& column : columns) {
        if (column.was)
            bindValueInPlace(update, at++, *column.was, column.type);
        else if (column.wasTarget)
            bindTarget(at++, *column.wasTarget);
    }
    // One changed row means every condition held. Zero means a column has moved on or the row is
    // gone, and the caller then compares property by property.
    return update.exec() == 1;
}

void Context::updateRow(ObjectID object, std::set<std::string>& properties,
                        std::vector<StoreWon>& storeWon) {
    auto found = objects_.find(object);
    if (found == objects_.end()) return;  // only memberships changed: no row to write
    const Registered& r = found->second;
    // Mostly no other context changed the row since it was read: one statement writes it, on
    // the condition that each changed column still holds what was read. Otherwise, or when the
    // row is gone, the row is read and compared property by property.
    if (updateUntouchedRow(object, r, properties)) return;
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
            // An attribute this read left unread is fetched through storedValue, so the comparison
            // sees the stored value.
            won.value = current.isRead(i) ? current.attributes[i] : storedValue(object, i);
            // A property counts as changed elsewhere only when its old value is known and the
            // store now holds something else. Then the store's value wins and ours is not written.
            otherChanged = r.base && r.base->isRead(i) && won.value != r.base->attributes[i];
            if (!otherChanged) {
                assignments += (assignments.empty() ? "" : ", ") + columnName(*attribute) + " = ?";
                const Value& ours = r.values.attributes[i];
                const AttributeType type = attribute->type;
                // The binding refers to the registered row's value, which stays in place until the
                // update below has run.
                bindings.push_back([&ours, type](SQLite::Statement& update, int at) {
                    bindValueInPlace(update, at, ours, type);
                });
            }
        } else {
            const std::size_t i = std::size_t(relationship - entity.relationships.data());
            won.target = current.toOnes[i];
            // A to-one counts as changed elsewhere whenever the row has a base and the stored
            // target differs from the base's.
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
            // Erasing the property keeps it out of the change set this save reports. The store's
            // value goes to storeWon, for takeStoreValues to apply after the transaction.
            property = properties.erase(property);
        } else {
            ++property;
        }
    }
    // Every property either lost to the store or was a membership, so no statement is run.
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
            // A read-on-demand attribute is cleared and marked unread, so its next access goes to
            // the store instead of holding the data in memory. Other attributes take the store's
            // value as read.
            values.attributes[i] = isReadOnDemand(*attribute) ? Value{} : won.value;
            values.setRead(i, !isReadOnDemand(*attribute));
        } else {
            const std::size_t i = relationshipIndex(won.object, won.property);
            const auto previous = std::exchange(values.toOnes[i], won.target);
            const std::string& inverse = entity.relationships[i].inverse;
            // Both the old and the new target have their inverse noted as updated, because moving
            // the to-one changes the other side of both.
            if (previous) noteUpdated(*previous, inverse);
            if (won.target) noteUpdated(*won.target, inverse);
        }
        noteUpdated(won.object, won.property);
        // Observers learn that the value they saw has reverted to the store's.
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

void Context::detachDeleted(ObjectID object, ChangeSet& changes, std::set<ObjectID>& detached) {
    const auto& entity = schema_->entities[std::size_t(object.entity)];
    for (const auto& relationship : entity.relationships) {
        if (!relationship.toMany) continue;
        const int destination = schema_->entityIndex(relationship.destination);
        std::string select;
        std::string detach;
        // Many-to-many members lose their join rows. One-to-many members keep their row but have
        // their inverse foreign key set to NULL.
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
        // The members are read before the detach runs. Those deleted in the same save are skipped.
        // The rest are reported as updated in their inverse property and collected in detached, so
        // savedValues leaves them out.
        while (members.executeStep()) {
            ObjectID member{destination, members.getColumn(0).getInt64()};
            if (changes.deleted.count(member)) continue;
            detached.insert(member);
            changes.updated.insert(member);
            changes.changedProperties[member].insert(relationship.inverse);
        }
        SQLite::Statement& update = statement(detach);
        update.bind(1, object.key);
        update.exec();
    }
}

// Scans every relationship of every entity, so the cost grows with the schema's size.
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
    // With nothing pending, save succeeds without opening a transaction.
    if (!hasChanges()) return Basalt::Unit{};
    if (container_.expired()) return Basalt::fail(StoreError{"the store is closed"});
    processPendingChanges();
    releaseSnapshot();
    ChangeSet changes;
    std::vector<StoreWon> storeWon;
    std::set<ObjectID> detached;
    writing_ = true;
    // The body resets its outputs first, so each run of it starts from an empty change set.
    auto written = connection_->transaction([&](SQLite::Database&) {
        changes = ChangeSet{};
        changes.inserted = pendingInserted_;
        changes.deleted = pendingDeleted_;
        storeWon.clear();
        detached.clear();
        // Inserts run before updates and join rows, and each deletion detaches its members before
        // its own row goes.
        for (const auto& object : changes.inserted) insertRow(object);
        for (const auto& [object, properties] : changed_) {
            std::set<std::string> saved = properties;
            updateRow(object, saved, storeWon);
            // An object whose every property lost to the store is not reported as updated.
            if (saved.empty()) continue;
            changes.updated.insert(object);
            changes.changedProperties[object] = std::move(saved);
        }
        writeJoinChanges();
        for (const auto& object : changes.deleted) {
            detachDeleted(object, changes, detached);
            SQLite::Statement& remove = statement(
                "DELETE FROM " + tableName(schema_->entities[std::size_t(object.entity)]) +
                " WHERE Z_PK = ?");
            remove.bind(1, object.key);
            remove.exec();
        }
        // The commit number is taken inside the transaction, while this save holds the write.
        if (auto container = container_.lock()) changes.commit = container->nextCommit();
        return true;
    });
    writing_ = false;
    // On failure nothing pending is cleared, so the same changes can be saved again.
    if (!written) return written;
    // lastOwnCommit_ lets merge tell whether another saver's values came after this save.
    lastOwnCommit_ = changes.commit;
    for (const auto& object : changes.deleted) forget(object);
    if (!changes.deleted.empty()) forgetDeletedTargets(changes.deleted);
    // saved is gathered before changed_ is cleared, and it includes objects whose every property
    // lost to the store.
    std::vector<ObjectID> saved(changes.inserted.begin(), changes.inserted.end());
    for (const auto& [object, _] : changed_) saved.push_back(object);
    for (const auto& object : changes.inserted) objects_[object].fromStore = true;
    pendingInserted_.clear();
    pendingDeleted_.clear();
    changed_.clear();
    joinChanges_.clear();
    unsavedIndex_.clear();
    unsavedIndexed_.clear();
    // Store-won values are applied only after the pending state is cleared and before savedValues
    // reads the rows.
    takeStoreValues(storeWon);
    changes.savedValues = savedValues(changes, detached);
    for (const auto& object : saved) {
        auto found = objects_.find(object);
        if (found == objects_.end()) continue;
        // With the changes now in the store, the row needs no base and counts as read at this
        // commit. mergeUpdated later compares that commit against incoming ones.
        found->second.base.reset();
        found->second.readAfter = changes.commit;
        // The store has them now; raw data need not stay in memory.
        forgetReadOnDemandValues(object);
        cacheRow(object);
    }
    trimCache();
    // The container receives the change set last, once this context's own rows are settled.
    if (auto container = container_.lock()) container->didSave(this, std::move(changes));
    return written;
}

std::vector<std::pair<ObjectID, SavedValue>> Context::savedValues(
    const ChangeSet& changes, const std::set<ObjectID>& detached) const {
    std::vector<std::pair<ObjectID, SavedValue>> values;
    for (const auto& [object, properties] : changes.changedProperties) {
        // Members detached by a deletion are left out; other contexts learn of them through
        // changedProperties alone.
        if (detached.count(object)) continue;
        auto found = objects_.find(object);
        if (found == objects_.end()) continue;
        const Snapshot& row = found->second.values;
        const auto& entity = schema_->entities[std::size_t(object.entity)];
        for (const auto& property : properties) {
            SavedValue saved;
            if (const Attribute* attribute = entity.attribute(property)) {
                saved.index = std::size_t(attribute - entity.attributes.data());
                // Read-on-demand and unread values are sent with read false and no value, so a
                // receiver marks them unread rather than copying data.
                saved.read = !isReadOnDemand(*attribute) && row.isRead(saved.index);
                if (saved.read) saved.value = row.attributes[saved.index];
            } else {
                const Relationship* relationship = entity.relationship(property);
                // To-many changes, like unknown names, carry no saved value.
                if (!relationship || relationship->toMany) continue;
                saved.toOne = true;
                saved.index = std::size_t(relationship - entity.relationships.data());
                saved.target = row.toOnes[saved.index];
            }
            values.emplace_back(object, std::move(saved));
        }
    }
    return values;
}

void Context::takeOverAttribute(Registered& row, const Entity& entity, std::size_t attribute,
                                const Value& value, bool read, std::set<std::string>* local) {
    // Both the working values and the base take the store's value, so a later save compares
    // against what the store now holds. The property is also dropped from our unsaved changes.
    for (Snapshot* values : {&row.values, row.base ? &*row.base : nullptr}) {
        if (!values) continue;
        values->attributes[attribute] = read ? value : Value{};
        values->setRead(attribute, read);
    }
    if (local) local->erase(entity.attributes[attribute].name);
}

void Context::takeOverToOne(Registered& row, const Entity& entity, std::size_t relationship,
                            std::optional<ObjectID> target, std::set<std::string>* local) {
    row.values.toOnes[relationship] = target;
    if (row.base) row.base->toOnes[relationship] = target;
    if (local) local->erase(entity.relationships[relationship].name);
}

void Context::mergeUpdated(ObjectID object, const ChangeSet& changes, SavedRange saved) {
    auto it = objects_.find(object);
    if (it == objects_.end()) return;
    Registered& row = it->second;
    if (isReleasable(object, row)) {
        // A cached row is read again when next touched, with its batch: a save that renumbers
        // thousands of rows costs no query per row here.
        forget(object);
        return;
    }
    const auto& entity = schema_->entities[std::size_t(object.entity)];
    auto localChanges = changed_.find(object);
    std::set<std::string>* local = localChanges == changed_.end() ? nullptr : &localChanges->second;
    // The store wins, property by property: what the saver changed replaces ours, our other
    // unsaved changes stay. A row read after that save already has it, and newer: read it again.
    if (saved.first != saved.last && row.readAfter < changes.commit) {
        for (auto value = saved.first; value != saved.last; ++value) {
            const SavedValue& v = value->second;
            if (v.toOne)
                takeOverToOne(row, entity, v.index, v.target, local);
            else
                takeOverAttribute(row, entity, v.index, v.value, v.read, local);
        }
    } else {
        auto fresh = loadFromStore(object);
        // If the store no longer yields the row, it is left as it is.
        if (!fresh) return;
        const auto& properties = changes.changedProperties.at(object);
        for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
            if (properties.count(entity.attributes[i].name))
                takeOverAttribute(row, entity, i, fresh->attributes[i], fresh->isRead(i), local);
        }
        for (std::size_t i = 0; i < entity.relationships.size(); ++i) {
            if (!entity.relationships[i].toMany && properties.count(entity.relationships[i].name))
                takeOverToOne(row, entity, i, fresh->toOnes[i], local);
        }
    }
    if (local && local->empty()) {
        // Nothing of ours is left on the row: it is the store's again.
        changed_.erase(localChanges);
        row.base.reset();
        cacheRow(object);
    }
}

void Context::merge(const ChangeSet& changes) {
    if (!mergesAutomatically_) return;
    processPendingChanges();
    // The saver's rows must be visible.
    releaseSnapshot();
    for (const auto& object : changes.deleted) {
        // A deleted object is forgotten, together with any pending deletion or unsaved changes of
        // it.
        forget(object);
        pendingDeleted_.erase(object);
        changed_.erase(object);
    }
    if (!changes.deleted.empty()) forgetDeletedTargets(changes.deleted);
    // Saved values are the store's only when no commit of ours or merged here came after.
    const bool inOrder = changes.commit > lastOwnCommit_ && changes.commit > lastMergedCommit_;
    lastMergedCommit_ = std::max(lastMergedCommit_, changes.commit);
    auto saved = changes.savedValues.begin();
    for (const auto& object : changes.updated) {
        while (saved != changes.savedValues.end() && saved->first < object) ++saved;
        auto first = saved;
        while (saved != changes.savedValues.end() && saved->first == object) ++saved;
        mergeUpdated(object, changes, inOrder ? SavedRange{first, saved} : SavedRange{});
    }
    // Observers hear of the changes only after every row has merged, so each one reads settled
    // values.
    observers_->notify(changes.changedProperties);
    didChange_.send(changes);
}

}  // namespace Tavrin::Graph
