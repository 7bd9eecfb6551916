/*
 * Lists and edits the members of to-many relationships. One-to-many members are fetched as the
 * destination objects whose to-one inverse equals the owner, and edits set or clear that inverse
 * through the editor. Many-to-many members are read from the join table, then this context's
 * unsaved join changes and deletions are laid over them. Edits of those record a join change and
 * mark both sides as changed.
 */
#include "Tavrin/store/graph/detail/ToManyRelationships.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <set>

namespace Tavrin::Graph::detail {

// The row keeps the table's source and target order whichever side asks. This makes one
// membership, seen from either end, map to the same key in the unsaved join changes.
JoinRow ToManyRelationships::joinRow(ObjectID object, const Relationship& relationship,
                                     ObjectID member) const {
    const auto join = joinColumns(names_.entityOf(object), relationship);
    if (join.selfIsSource) return {join.table, object.key, member.key};
    return {join.table, member.key, object.key};
}

std::vector<ObjectID> ToManyRelationships::members(ObjectID object,
                                                   const std::string& relationshipName) {
    const Relationship& relationship = names_.toManyNamed(object, relationshipName);
    // One-to-many needs no join table. The fetcher looks up the destination entity with a
    // predicate that its inverse equals this object.
    if (!isManyToMany(names_.schema(), names_.entityOf(object), relationship)) {
        return fetcher_.fetch({relationship.destination,
                               equalsObject(relationship.inverse, object),
                               {},
                               std::nullopt,
                               0,
                               {}});
    }
    return joinedMembers(object, relationship);
}

std::vector<ObjectID> ToManyRelationships::joinedMembers(ObjectID object,
                                                         const Relationship& relationship) {
    const int destination = names_.schema().entityIndex(relationship.destination);
    const auto join = joinColumns(names_.entityOf(object), relationship);
    // A failed read is reported and yields an empty set, so the result then holds only this
    // context's unsaved additions.
    std::set<ObjectID> members = access_.readOrReport<std::set<ObjectID>>(
        [&] {
            SQLite::Statement& query =
                access_.statement(std::string("SELECT ") + join.members + " FROM " + join.table +
                                  " WHERE " + join.self + " = ?");
            query.bind(1, object.key);
            std::set<ObjectID> stored;
            while (query.executeStep()) stored.insert({destination, query.getColumn(0).getInt64()});
            return stored;
        },
        {});
    // This context's unsaved changes of the same rows.
    const bool isSource = join.selfIsSource;
    // An unsaved entry overrides the stored state. With stored members {3, 5} and unsaved entries
    // removing 5 and adding 7, the result is {3, 7}.
    for (const auto& [row, added] : unsaved_.joinChanges()) {
        if (row.table != join.table) continue;
        if ((isSource ? row.source : row.target) != object.key) continue;
        ObjectID member{destination, isSource ? row.target : row.source};
        if (added)
            members.insert(member);
        else
            members.erase(member);
    }
    std::vector<ObjectID> result;
    // The set leaves the result ordered by ObjectID and free of duplicates. Members this context
    // deleted but has not saved are left out.
    for (const auto& member : members) {
        if (!unsaved_.isDeleted(member)) result.push_back(member);
    }
    return result;
}

void ToManyRelationships::change(ObjectID object, const std::string& relationshipName,
                                 ObjectID member, bool add) {
    const Relationship& relationship = names_.toManyNamed(object, relationshipName);
    if (!isManyToMany(names_.schema(), names_.entityOf(object), relationship)) {
        // Removing clears the member's inverse only while it still points at this object. A member
        // that already belongs to another owner is left as it is.
        const std::size_t inverse = names_.relationshipIndex(member, relationship.inverse);
        if (add)
            editor_.setToOne(member, inverse, object);
        else if (loader_.toOneAt(member, inverse) == object)
            editor_.setToOne(member, inverse, std::nullopt);
        return;
    }
    // A later call for the same membership overwrites the earlier one, so the last add or remove
    // before a save wins.
    unsaved_.setMembership(joinRow(object, relationship, member), add);
    // Both sides count as changed, though neither row is written.
    editor_.markChanged(object, relationship.name);
    editor_.markChanged(member, relationship.inverse);
}

}  // namespace Tavrin::Graph::detail
