/*
 * Saves a context's unsaved changes in one write transaction, then brings its rows in line with
 * the store. write fills a ChangeSet, the properties the store won and the objects detached by
 * deletions. Only if the transaction succeeds does settle apply these to the rows, clear the
 * unsaved changes and cache the rows again. After that the store is told of the save.
 */
#include "Tavrin/store/graph/detail/Saver.h"

#include "Tavrin/store/graph/ContextStore.h"

namespace Tavrin::Graph::detail {

Basalt::Result<Basalt::Unit, StoreError> Saver::save(const Context* saver) {
    // With nothing unsaved this succeeds without touching the store, even a closed one.
    if (!unsaved_.any()) return Basalt::Unit{};
    if (store_.expired()) return Basalt::fail(StoreError{"the store is closed"});
    reports_.processPending();
    access_.releaseSnapshot();
    ChangeSet changes;
    std::vector<StoreWon> storeWon;
    std::set<ObjectID> detached;
    auto written = access_.write([&] { return write(changes, storeWon, detached); });
    // A failed write skips settle, so the unsaved changes stay for a later save.
    if (!written) return written;
    settle(changes, storeWon, detached);
    if (auto store = store_.lock()) store->didSave(saver, std::move(changes));
    return written;
}

bool Saver::write(ChangeSet& changes, std::vector<StoreWon>& storeWon,
                  std::set<ObjectID>& detached) {
    // The outputs are reset first, so they hold only this run's results even if the callback runs
    // more than once.
    changes = ChangeSet{};
    changes.inserted = unsaved_.inserted();
    changes.deleted = unsaved_.deleted();
    storeWon.clear();
    detached.clear();
    for (const auto& object : changes.inserted) writer_.insertRow(object, rows_.at(object));
    for (const auto& [object, properties] : unsaved_.changed()) {
        // A copy, because updateRow may take properties off it while the unsaved set must stay
        // whole until settle.
        std::set<std::string> saved = properties;
        // Without a row only memberships changed: no row to write.
        if (const RegisteredRow* row = rows_.find(object))
            writer_.updateRow(object, *row, saved, storeWon);
        // Every property went to the store, so the object is not reported as updated.
        if (saved.empty()) continue;
        changes.updated.insert(object);
        changes.changedProperties[object] = std::move(saved);
    }
    // Join rows follow the inserts and updates, and deletions come last, each object detached
    // before its row goes.
    writer_.writeJoinChanges(unsaved_.joinChanges());
    for (const auto& object : changes.deleted) {
        writer_.detachDeleted(object, changes, detached);
        writer_.deleteRow(object);
    }
    if (auto store = store_.lock()) changes.commit = store->nextCommit();
    return true;
}

void Saver::settle(ChangeSet& changes, const std::vector<StoreWon>& storeWon,
                   const std::set<ObjectID>& detached) {
    commits_.lastOwn = changes.commit;
    forgetDeleted(changes.deleted);
    // The saved objects are gathered before unsaved_ is cleared, since changed() reads from it.
    std::vector<ObjectID> saved(changes.inserted.begin(), changes.inserted.end());
    for (const auto& [object, _] : unsaved_.changed()) saved.push_back(object);
    for (const auto& object : changes.inserted) {
        if (RegisteredRow* row = rows_.find(object)) row->fromStore = true;
    }
    // Cleared before the rows are offered to the cache below, as the cache takes only unchanged
    // rows.
    unsaved_.clear();
    takeStoreValues(storeWon);
    // Built from the rows after the store's values were taken; properties the store won are
    // already out of changedProperties.
    changes.savedValues = savedValues(changes, detached);
    for (const auto& object : saved) {
        RegisteredRow* row = rows_.find(object);
        if (!row) continue;
        // With the base dropped and readAfter set to this commit, the row counts as matching the
        // store.
        row->base.reset();
        row->readAfter = changes.commit;
        // The store has them now; raw data need not stay in memory.
        forgetReadOnDemandValues(object, *row);
        rows_.cacheRow(object);
    }
    rows_.trim();
}

void Saver::forgetDeleted(const std::set<ObjectID>& deleted) {
    for (const auto& object : deleted) rows_.forget(object);
    // Every row is walked: not for a deletion no to-one relationship can point at (a long
    // thread's placeholder, replaced by its replies).
    if (names_.isToOneTargetOfAny(deleted)) rows_.forgetTargets(deleted);
}

void Saver::takeStoreValues(const std::vector<StoreWon>& storeWon) {
    for (const auto& won : storeWon) {
        RegisteredRow* row = rows_.find(won.object);
        if (!row) continue;
        RowValues& values = row->values;
        const auto& entity = names_.entityOf(won.object);
        if (const Attribute* attribute = entity.attribute(won.property)) {
            const std::size_t i = indexOf(entity, attribute);
            // A store value for an on-demand attribute is not kept; the attribute is marked
            // unread, so the next access queries the store.
            values.attributes[i] = isReadOnDemand(*attribute) ? Value{} : won.value;
            values.setRead(i, !isReadOnDemand(*attribute));
        } else {
            const std::size_t i = names_.relationshipIndex(won.object, won.property);
            // The old target and the new one each have their inverse relationship reported.
            const auto previous = std::exchange(values.toOnes[i], won.target);
            const std::string& inverse = entity.relationships[i].inverse;
            if (previous) reports_.noteUpdated(*previous, inverse);
            if (won.target) reports_.noteUpdated(*won.target, inverse);
        }
        reports_.noteChanged(won.object, won.property);
    }
}

void Saver::forgetReadOnDemandValues(ObjectID object, RegisteredRow& row) {
    const auto& entity = names_.entityOf(object);
    for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
        if (!isReadOnDemand(entity.attributes[i])) continue;
        row.values.attributes[i] = Value{};
        row.values.setRead(i, false);
    }
}

std::vector<std::pair<ObjectID, SavedValue>> Saver::savedValues(
    const ChangeSet& changes, const std::set<ObjectID>& detached) const {
    std::vector<std::pair<ObjectID, SavedValue>> values;
    for (const auto& [object, properties] : changes.changedProperties) {
        // Objects detached by a deletion are left out.
        if (detached.count(object)) continue;
        const RegisteredRow* found = rows_.find(object);
        if (!found) continue;
        const RowValues& row = found->values;
        const auto& entity = names_.entityOf(object);
        for (const auto& property : properties) {
            SavedValue saved;
            if (const Attribute* attribute = entity.attribute(property)) {
                saved.index = indexOf(entity, attribute);
                // A value goes along only when it is in memory and not read on demand.
                saved.read = !isReadOnDemand(*attribute) && row.isRead(saved.index);
                if (saved.read) saved.value = row.attributes[saved.index];
            } else {
                const Relationship* relationship = entity.relationship(property);
                if (!relationship || relationship->toMany) continue;
                saved.toOne = true;
                saved.index = indexOf(entity, relationship);
                saved.target = row.toOnes[saved.index];
            }
            values.emplace_back(object, std::move(saved));
        }
    }
    return values;
}

}  // namespace Tavrin::Graph::detail
