/*
 * Reads and changes to-many relationships. One-to-many memberships live in the members' to-one
 * inverse, so they are read with a fetch and changed by setting that inverse. Many-to-many
 * memberships live in a join table. toMany reads the stored rows and overlays this context's
 * unsaved join changes and pending deletions. changeMembership records a join change and marks
 * both sides changed until a save writes it.
 */
#include <SQLiteCpp/Statement.h>

#include <cstdio>
#include <cstdlib>

#include "Tavrin/store/graph/Context.h"

namespace Tavrin::Graph {

Context::JoinRow Context::joinRow(ObjectID object, const Relationship& relationship,
                                  ObjectID member) const {
    const auto join = joinColumns(schema_->entities[std::size_t(object.entity)], relationship);
    // The keys are placed by which side the join table treats as source, so source and target line
    // up with the table's Z_SOURCE and Z_TARGET columns when the change is written.
    if (join.selfIsSource) return {join.table, object.key, member.key};
    return {join.table, member.key, object.key};
}

const Relationship& Context::toManyNamed(ObjectID object, const std::string& name) const {
    const Relationship& relationship = relationshipNamed(object, name);
    // Stops the process on a relationship that exists but is to-one. The message names the entity
    // and the relationship.
    if (!relationship.toMany) {
        std::fprintf(stderr, "Store: %s.%s is not a to-many relationship\n",
                     schema_->entities[std::size_t(object.entity)].name.c_str(), name.c_str());
        std::fflush(stderr);
        std::abort();
    }
    return relationship;
}

std::vector<ObjectID> Context::toMany(ObjectID object, const std::string& relationshipName) {
    const auto& entity = schema_->entities[std::size_t(object.entity)];
    const Relationship* relationship = &toManyNamed(object, relationshipName);
    const int destination = schema_->entityIndex(relationship->destination);
    if (!isManyToMany(*schema_, entity, *relationship)) {
        // One-to-many: the members are the objects whose to-one inverse points here.
        return fetch({relationship->destination,
                      equalsObject(relationship->inverse, object),
                      {},
                      std::nullopt,
                      0,
                      {}});
    }
    const auto join = joinColumns(entity, *relationship);
    std::set<ObjectID> members = readOrReport<std::set<ObjectID>>(
        [&] {
            SQLite::Statement& query = statement(std::string("SELECT ") + join.members + " FROM " +
                                                 join.table + " WHERE " + join.self + " = ?");
            query.bind(1, object.key);
            std::set<ObjectID> stored;
            while (query.executeStep()) stored.insert({destination, query.getColumn(0).getInt64()});
            return stored;
        },
        {});
    // This context's unsaved changes of the same rows.
    const bool isSource = join.selfIsSource;
    // Example: stored members {5, 7}, an unsaved removal of 7 and an unsaved addition of 9 give
    // {5, 9}.
    for (const auto& [row, added] : joinChanges_) {
        if (row.table != join.table) continue;
        if ((isSource ? row.source : row.target) != object.key) continue;
        ObjectID member{destination, isSource ? row.target : row.source};
        if (added)
            members.insert(member);
        else
            members.erase(member);
    }
    std::vector<ObjectID> result;
    for (const auto& member : members) {
        // Members deleted in this context but not yet saved are left out. Because the members are
        // gathered in a set, the result ascends by object ID and has no duplicates.
        if (!pendingDeleted_.count(member)) result.push_back(member);
    }
    return result;
}

void Context::changeMembership(ObjectID object, const std::string& relationshipName,
                               ObjectID member, bool add) {
    const auto& entity = schema_->entities[std::size_t(object.entity)];
    const Relationship* relationship = &toManyNamed(object, relationshipName);
    if (!isManyToMany(*schema_, entity, *relationship)) {
        // Removal clears the member's inverse only when it points at this object, so removing a
        // non-member changes nothing.
        if (add)
            setToOne(member, relationship->inverse, object);
        else if (toOne(member, relationship->inverse) == object)
            setToOne(member, relationship->inverse, std::nullopt);
        return;
    }
    // A later call for the same pair replaces the earlier one: adding and then removing leaves a
    // pending removal.
    joinChanges_[joinRow(object, *relationship, member)] = add;
    // Both sides count as changed, though neither row is written.
    markChanged(object, relationship->name);
    markChanged(member, relationship->inverse);
}

void Context::addToMany(ObjectID object, const std::string& relationship, ObjectID member) {
    changeMembership(object, relationship, member, true);
}

void Context::removeFromMany(ObjectID object, const std::string& relationship, ObjectID member) {
    changeMembership(object, relationship, member, false);
}

}  // namespace Tavrin::Graph
