/*
 * Takes another context's save over into this context's rows. merge flushes pending reports, makes
 * the saver's commit visible, drops deleted objects, then walks the updated objects alongside the
 * change set's saved values, taking each changed property over from those values or by reading the
 * row again, and finally reports the merge. Each property taken over leaves the object's set of
 * unsaved property names; when that set empties, the row is the store's again and may go back to
 * the cache.
 */
#include "Tavrin/store/graph/detail/Merger.h"

#include <algorithm>

namespace Tavrin::Graph::detail {

void Merger::merge(const ChangeSet& changes) {
    reports_.processPending();
    // The saver's rows must be visible.
    access_.releaseSnapshot();
    forgetDeleted(changes.deleted);
    // Saved values are the store's only when no commit of ours or merged here came after.
    const bool inOrder = changes.commit > commits_.lastOwn && changes.commit > commits_.lastMerged;
    commits_.lastMerged = std::max(commits_.lastMerged, changes.commit);
    // One pass serves all objects: it relies on updated and savedValues sharing ascending object
    // order, and skips saved values of objects before the current one.
    auto saved = changes.savedValues.begin();
    for (const auto& object : changes.updated) {
        while (saved != changes.savedValues.end() && saved->first < object) ++saved;
        auto first = saved;
        while (saved != changes.savedValues.end() && saved->first == object) ++saved;
        // An empty range makes mergeUpdated read the row from the store.
        mergeUpdated(object, changes, inOrder ? SavedRange{first, saved} : SavedRange{});
    }
    reports_.reportMerged(changes);
}

void Merger::forgetDeleted(const std::set<ObjectID>& deleted) {
    for (const auto& object : deleted) {
        rows_.forget(object);
        unsaved_.drop(object);
    }
    // Rows holding a to-one to a deleted object lose it; the scan of every row runs only when some
    // to-one relationship can point at one of them.
    if (names_.isToOneTargetOfAny(deleted)) rows_.forgetTargets(deleted);
}

void Merger::mergeUpdated(ObjectID object, const ChangeSet& changes, SavedRange saved) {
    RegisteredRow* row = rows_.find(object);
    if (!row) return;
    // Such a row has nothing of ours to keep, so forgetting it is cheaper than updating it.
    if (rows_.isReleasable(object, *row)) {
        // A cached row is read again when next touched, with its batch: a save that renumbers
        // thousands of rows costs no query per row here.
        rows_.forget(object);
        return;
    }
    const auto& entity = names_.entityOf(object);
    std::set<std::string>* local = unsaved_.changedProperties(object);
    // A row read after that save already has it, and newer: read it again.
    if (saved.first != saved.last && row->readAfter < changes.commit) {
        takeSaved(*row, entity, saved, local);
    } else if (!takeFromStore(object, *row, entity, changes.changedProperties.at(object), local)) {
        return;
    }
    // A null set means the object had no unsaved changes; only a set emptied by takeovers settles
    // the row.
    if (local && local->empty()) {
        // Nothing of ours is left on the row: it is the store's again.
        unsaved_.settle(object);
        row->base.reset();
        rows_.cacheRow(object);
    }
}

void Merger::takeSaved(RegisteredRow& row, const Entity& entity, SavedRange saved,
                       std::set<std::string>* local) {
    for (auto value = saved.first; value != saved.last; ++value) {
        const SavedValue& v = value->second;
        if (v.toOne)
            takeOverToOne(row, entity, v.index, v.target, local);
        else
            takeOverAttribute(row, entity, v.index, v.value, v.read, local);
    }
}

bool Merger::takeFromStore(ObjectID object, RegisteredRow& row, const Entity& entity,
                           const std::set<std::string>& properties, std::set<std::string>* local) {
    auto fresh = queries_.loadRow(object);
    if (!fresh) return false;
    // Only the properties the save names are taken; the rest keep this context's values.
    for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
        if (properties.count(entity.attributes[i].name))
            takeOverAttribute(row, entity, i, fresh->attributes[i], fresh->isRead(i), local);
    }
    for (std::size_t i = 0; i < entity.relationships.size(); ++i) {
        // To-many relationships have no slot in toOnes worth setting.
        if (!entity.relationships[i].toMany && properties.count(entity.relationships[i].name))
            takeOverToOne(row, entity, i, fresh->toOnes[i], local);
    }
    return true;
}

void Merger::takeOverAttribute(RegisteredRow& row, const Entity& entity, std::size_t attribute,
                               const Value& value, bool read, std::set<std::string>* local) {
    // Writing the base too means the save finds no conflict on this property later; an attribute
    // the store left unread is stored empty with its unread bit set.
    for (RowValues* values : {&row.values, row.base ? &*row.base : nullptr}) {
        if (!values) continue;
        values->attributes[attribute] = read ? value : Value{};
        values->setRead(attribute, read);
    }
    if (local) local->erase(entity.attributes[attribute].name);
}

void Merger::takeOverToOne(RegisteredRow& row, const Entity& entity, std::size_t relationship,
                           std::optional<ObjectID> target, std::set<std::string>* local) {
    row.values.toOnes[relationship] = target;
    if (row.base) row.base->toOnes[relationship] = target;
    if (local) local->erase(entity.relationships[relationship].name);
}

}  // namespace Tavrin::Graph::detail
