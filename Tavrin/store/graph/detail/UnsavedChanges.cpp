/*
 * Tracks one context's unsaved inserts, deletes, changed property names per object and join-table
 * memberships. It also keeps an index from the text form of indexed attribute values to unsaved
 * objects. candidates uses that index for an equality at the top level of the key path, and
 * otherwise lists every inserted or changed object of the entity. clear forgets everything, index
 * included, after a save.
 */
#include "Tavrin/store/graph/detail/UnsavedChanges.h"

#include <limits>

#include "Tavrin/store/graph/Comparisons.h"

namespace Tavrin::Graph::detail {

std::set<std::string>* UnsavedChanges::changedProperties(ObjectID object) {
    auto found = changed_.find(object);
    return found == changed_.end() ? nullptr : &found->second;
}

// Inserting and then removing an object cancels out, since the store never had it. Otherwise the
// object is marked deleted, and its pending property changes are dropped in both cases.
bool UnsavedChanges::remove(ObjectID object) {
    changed_.erase(object);
    if (inserted_.erase(object)) return true;
    deleted_.insert(object);
    return false;
}

void UnsavedChanges::drop(ObjectID object) {
    deleted_.erase(object);
    changed_.erase(object);
}

void UnsavedChanges::clear() {
    inserted_.clear();
    deleted_.clear();
    changed_.clear();
    joinChanges_.clear();
    index_.clear();
    indexed_.clear();
}

bool UnsavedChanges::anyChanged(int entity, const std::string& property) const {
    // This starts at the smallest possible key of the entity. It relies on ObjectIDs ordering by
    // entity first, so the entity's changed objects sit together and the loop stops at the first
    // other entity.
    auto it = changed_.lower_bound(ObjectID{entity, std::numeric_limits<std::int64_t>::min()});
    for (; it != changed_.end() && it->first.entity == entity; ++it) {
        if (it->second.count(property)) return true;
    }
    return false;
}

void UnsavedChanges::index(ObjectID object, const std::string& attribute, const Value& value) {
    auto& byValue = index_[object.entity][attribute];
    const auto slot = std::make_pair(object, attribute);
    // The stored iterator lets the old entry go before the new one is added. A value whose key is
    // empty is not indexed at all, so the object drops out of the index for that attribute.
    if (auto previous = indexed_.find(slot); previous != indexed_.end()) {
        byValue.erase(previous->second);
        indexed_.erase(previous);
    }
    if (auto key = indexKey(value); !key.empty())
        indexed_.emplace(slot, byValue.emplace(key, object));
}

std::vector<ObjectID> UnsavedChanges::candidates(int entity, const Predicate& predicate) {
    // Equality on an indexed attribute: the index answers without a scan.
    for (const auto& comparison : predicate.all) {
        // Only an equality on a single-step key path can use the index. The first usable
        // comparison decides, and the predicate's other comparisons are not checked here.
        if (comparison.op != Comparison::Op::equal ||
            comparison.keyPath.find('.') != std::string::npos)
            continue;
        const Attribute* attribute = names_.entity(entity).attribute(comparison.keyPath);
        if (!attribute || !attribute->indexed) continue;
        const std::string key = indexKey(comparison.value);
        if (key.empty()) continue;
        std::vector<ObjectID> found;
        // operator[] creates empty maps for an entity or attribute that has nothing indexed yet,
        // and then the answer is empty.
        auto& byValue = index_[entity][attribute->name];
        auto [begin, end] = byValue.equal_range(key);
        for (auto it = begin; it != end; ++it) found.push_back(it->second);
        return found;
    }
    std::vector<ObjectID> all;
    // change() skips inserted objects, so an object is not listed twice from these two loops.
    for (const auto& object : inserted_) {
        if (object.entity == entity) all.push_back(object);
    }
    for (const auto& [object, _] : changed_) {
        if (object.entity == entity) all.push_back(object);
    }
    return all;
}

}  // namespace Tavrin::Graph::detail
