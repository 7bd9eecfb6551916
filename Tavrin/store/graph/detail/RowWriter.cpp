/*
 * Turns a context's unsaved changes into SQL inside a save's write transaction. insertRow uses a
 * per-entity INSERT that is built and prepared once. updateRow first tries one conditional UPDATE,
 * else rereads the row and merges property by property, handing properties another context changed
 * back as StoreWon. detachDeleted empties whatever points at a deleted object before deleteRow
 * removes it. Values are bound in place, so the rows passed in must outlive each statement's run.
 */
#include "Tavrin/store/graph/detail/RowWriter.h"

#include <functional>

#include "Tavrin/store/graph/RowCoding.h"

namespace Tavrin::Graph::detail {
namespace {

void bindTarget(SQLite::Statement& statement, int at, const std::optional<ObjectID>& target) {
    // Only the key is bound, since the relationship's destination implies the entity; an empty
    // target binds NULL.
    if (target)
        statement.bind(at, target->key);
    else
        statement.bind(at);
}

}  // namespace

RowWriter::InsertPlan& RowWriter::insertPlan(int entityIndex) {
    // Sized on first use to one plan per entity; a plan whose sql is empty has not been built yet.
    if (insertPlans_.empty()) insertPlans_.resize(names_.schema().entities.size());
    auto& plan = insertPlans_[std::size_t(entityIndex)];
    if (!plan.sql.empty()) return plan;
    const auto& entity = names_.entity(entityIndex);
    std::string columns = "Z_PK";
    std::string marks = "?";
    // Every attribute gets a column here, those read on demand included, unlike the SELECT of
    // RowQueries::rowColumns.
    for (const auto& a : entity.attributes) {
        columns += ", " + columnName(a);
        marks += ", ?";
    }
    for (std::size_t i = 0; i < entity.relationships.size(); ++i) {
        if (!ownsForeignKey(names_.schema(), entity, entity.relationships[i])) continue;
        columns += ", " + foreignKeyColumn(entity.relationships[i]);
        marks += ", ?";
        // keyRelationships keeps the relationship indexes in column order for insertRow's binding.
        // Example: two attributes and one owned to-one give (Z_PK, a, b, fk) VALUES (?, ?, ?, ?).
        plan.keyRelationships.push_back(i);
    }
    plan.sql = "INSERT INTO " + tableName(entity) + " (" + columns + ") VALUES (" + marks + ")";
    return plan;
}

void RowWriter::insertRow(ObjectID object, const RegisteredRow& row) {
    const auto& entity = names_.entityOf(object);
    InsertPlan& plan = insertPlan(object.entity);
    if (!plan.prepared) plan.prepared = &access_.statement(plan.sql);
    SQLite::Statement& insert = *plan.prepared;
    // Reset and cleared so that nothing from the previous row's run carries into this one.
    insert.tryReset();
    insert.clearBindings();
    int index = 1;
    insert.bind(index++, object.key);
    // The row's values stay put until the insert has run: no copies of texts and raw data.
    for (std::size_t i = 0; i < entity.attributes.size(); ++i)
        bindValueInPlace(insert, index++, row.values.attributes[i], entity.attributes[i].type);
    for (std::size_t relationship : plan.keyRelationships)
        bindTarget(insert, index++, row.values.toOnes[relationship]);
    insert.exec();
}

bool RowWriter::updateUntouchedRow(ObjectID object, const RegisteredRow& row,
                                   const std::set<std::string>& properties) {
    const auto& entity = names_.entityOf(object);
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
            const std::size_t i = indexOf(entity, attribute);
            column.name = columnName(*attribute);
            column.ours = &row.values.attributes[i];
            column.type = attribute->type;
            // No condition is added for an attribute without a base or one read on demand, so its
            // column is overwritten unconditionally.
            if (row.base && row.base->isRead(i)) column.was = &row.base->attributes[i];
        } else {
            const Relationship* relationship = entity.relationship(property);
            // A membership, or a name that is neither attribute nor relationship, is not written
            // here.
            if (!relationship || !ownsForeignKey(names_.schema(), entity, *relationship)) continue;
            const std::size_t i = indexOf(entity, relationship);
            column.name = foreignKeyColumn(*relationship);
            column.ourTarget = &row.values.toOnes[i];
            if (row.base) column.wasTarget = &row.base->toOnes[i];
        }
        sql += (columns.empty() ? "" : ", ") + column.name + " = ?";
        // IS, unlike =, also matches NULL against NULL, so a value read as empty still compares
        // equal. Example: a and b changed and both read give SET a = ?, b = ? WHERE Z_PK = ? AND a
        // IS ? AND b IS ?.
        if (column.was || column.wasTarget) condition += " AND " + column.name + " IS ?";
        columns.push_back(std::move(column));
    }
    // Only memberships changed, so there is nothing in this table to write, and that counts as
    // written.
    if (columns.empty()) return true;
    SQLite::Statement& update = access_.statement(sql + condition);
    int at = 1;
    // Binding follows the SQL: first the SET values, then the key, then the conditions in the
    // order they were appended.
    for (const auto& column : columns) {
        if (column.ours)
            bindValueInPlace(update, at++, *column.ours, column.type);
        else
            bindTarget(update, at++, *column.ourTarget);
    }
    update.bind(at++, object.key);
    for (const auto& column : columns) {
        if (column.was)
            bindValueInPlace(update, at++, *column.was, column.type);
        else if (column.wasTarget)
            bindTarget(update, at++, *column.wasTarget);
    }
    // 0 rows means the row is gone or some column no longer holds what was read; in that case
    // nothing was written.
    return update.exec() == 1;
}

void RowWriter::updateRow(ObjectID object, const RegisteredRow& r,
                          std::set<std::string>& properties, std::vector<StoreWon>& storeWon) {
    // Mostly no other context changed the row since it was read: one statement writes it, on
    // the condition that each changed column still holds what was read. Otherwise, or when the
    // row is gone, the row is read and compared property by property.
    if (updateUntouchedRow(object, r, properties)) return;
    const auto& entity = names_.entityOf(object);
    // The row as the store holds it now, inside this write transaction.
    const std::optional<RowValues> current = queries_.selectRow(object);
    // properties are left untouched, so Saver still reports them as updated.
    if (!current) return;  // deleted by another context meanwhile

    std::string assignments;
    std::vector<std::function<void(SQLite::Statement&, int)>> bindings;
    for (auto property = properties.begin(); property != properties.end();) {
        const Attribute* attribute = entity.attribute(*property);
        const Relationship* relationship = attribute ? nullptr : entity.relationship(*property);
        if (relationship && !ownsForeignKey(names_.schema(), entity, *relationship)) {
            ++property;  // a membership, written as join rows
            continue;
        }
        StoreWon won{object, *property, {}, {}};
        bool otherChanged = false;
        if (attribute) {
            const std::size_t i = indexOf(entity, attribute);
            // An attribute read on demand has no value in current, so it is queried alone.
            won.value =
                current->isRead(i) ? current->attributes[i] : queries_.loadAttribute(object, i);
            // Only a value this context read can show a conflict. A value never read, because
            // there was no base or it is read on demand, is simply written over.
            otherChanged = r.base && r.base->isRead(i) && won.value != r.base->attributes[i];
            if (!otherChanged) {
                assignments += (assignments.empty() ? "" : ", ") + columnName(*attribute) + " = ?";
                const Value& ours = r.values.attributes[i];
                const AttributeType type = attribute->type;
                // The closure refers into r, so r must stay alive until the update has run.
                bindings.push_back([&ours, type](SQLite::Statement& update, int at) {
                    bindValueInPlace(update, at, ours, type);
                });
            }
        } else {
            const std::size_t i = indexOf(entity, relationship);
            won.target = current->toOnes[i];
            otherChanged = r.base && won.target != r.base->toOnes[i];
            if (!otherChanged) {
                assignments +=
                    (assignments.empty() ? "" : ", ") + foreignKeyColumn(*relationship) + " = ?";
                const auto& ours = r.values.toOnes[i];
                bindings.push_back(
                    [&ours](SQLite::Statement& update, int at) { bindTarget(update, at, ours); });
            }
        }
        // Example: read target A, store now B, ours C. B wins, goes to storeWon, and the property
        // leaves properties, so C is never written.
        if (otherChanged) {
            storeWon.push_back(std::move(won));
            property = properties.erase(property);
        } else {
            ++property;
        }
    }
    if (assignments.empty()) return;
    SQLite::Statement& update = access_.statement("UPDATE " + tableName(entity) + " SET " +
                                                  assignments + " WHERE Z_PK = ?");
    int index = 1;
    // Assignments and bindings were built in step, so the i-th closure fills the i-th mark, and
    // the key takes the last one.
    for (const auto& bind : bindings) bind(update, index++);
    update.bind(index, object.key);
    update.exec();
}

void RowWriter::writeJoinChanges(const std::map<JoinRow, bool>& joinChanges) {
    for (const auto& [row, added] : joinChanges) {
        SQLite::Statement& join = access_.statement(
            added ? "INSERT OR IGNORE INTO " + row.table + " (Z_SOURCE, Z_TARGET) VALUES (?, ?)"
                  : "DELETE FROM " + row.table + " WHERE Z_SOURCE = ? AND Z_TARGET = ?");
        join.bind(1, row.source);
        join.bind(2, row.target);
        join.exec();
    }
}

void RowWriter::detachDeleted(ObjectID object, ChangeSet& changes, std::set<ObjectID>& detached) {
    const Schema& schema = names_.schema();
    const auto& entity = names_.entityOf(object);
    for (const auto& relationship : entity.relationships) {
        // Only to-many relationships are walked; the deleted row's own foreign keys go with the
        // row.
        if (!relationship.toMany) continue;
        const int destination = schema.entityIndex(relationship.destination);
        std::string select;
        std::string detach;
        if (isManyToMany(schema, entity, relationship)) {
            const auto join = joinColumns(entity, relationship);
            select = std::string("SELECT ") + join.members + " FROM " + join.table + " WHERE " +
                     join.self + " = ?";
            detach = "DELETE FROM " + join.table + " WHERE " + join.self + " = ?";
        } else {
            const std::string table = tableName(*schema.entity(relationship.destination));
            const auto* inverse =
                schema.entity(relationship.destination)->relationship(relationship.inverse);
            const std::string column = foreignKeyColumn(*inverse);
            // For one-to-many, the members are the destination rows whose inverse foreign key
            // holds this key, and detaching sets that key to NULL.
            select = "SELECT Z_PK FROM " + table + " WHERE " + column + " = ?";
            detach = "UPDATE " + table + " SET " + column + " = NULL WHERE " + column + " = ?";
        }
        SQLite::Statement& members = access_.statement(select);
        members.bind(1, object.key);
        while (members.executeStep()) {
            ObjectID member{destination, members.getColumn(0).getInt64()};
            // A member deleted in the same save is not reported as updated.
            if (changes.deleted.count(member)) continue;
            detached.insert(member);
            changes.updated.insert(member);
            changes.changedProperties[member].insert(relationship.inverse);
        }
        // Members are selected before the detach, because afterwards no row matches the key.
        SQLite::Statement& update = access_.statement(detach);
        update.bind(1, object.key);
        update.exec();
    }
}

void RowWriter::deleteRow(ObjectID object) {
    SQLite::Statement& remove =
        access_.statement("DELETE FROM " + tableName(names_.entityOf(object)) + " WHERE Z_PK = ?");
    remove.bind(1, object.key);
    remove.exec();
}

}  // namespace Tavrin::Graph::detail
