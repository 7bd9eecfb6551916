#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Tavrin/store/graph/FetchRequest.h"
#include "Tavrin/store/graph/Value.h"
#include "Tavrin/store/graph/detail/SchemaNames.h"

namespace Tavrin::Graph::detail {

// A membership of a many-to-many pair, as its join table stores it.
struct JoinRow {
    std::string table;
    std::int64_t source;
    std::int64_t target;
    friend auto operator<=>(const JoinRow&, const JoinRow&) = default;
};

// What a context changed and has not saved: objects inserted and deleted, the changed properties
// of others, memberships of many-to-many pairs, and where unsaved objects stand by the values of
// their indexed attributes.
class UnsavedChanges {
public:
    explicit UnsavedChanges(const SchemaNames& names) : names_(names) {}

    bool any() const {
        return !inserted_.empty() || !deleted_.empty() || !changed_.empty() ||
               !joinChanges_.empty();
    }
    const std::set<ObjectID>& inserted() const { return inserted_; }
    const std::set<ObjectID>& deleted() const { return deleted_; }
    const std::map<ObjectID, std::set<std::string>>& changed() const { return changed_; }
    // (join row) -> added?
    const std::map<JoinRow, bool>& joinChanges() const { return joinChanges_; }
    bool isInserted(ObjectID object) const { return inserted_.count(object) != 0; }
    bool isDeleted(ObjectID object) const { return deleted_.count(object) != 0; }
    bool isChanged(ObjectID object) const { return changed_.count(object) != 0; }
    // The properties changed of an object, to take some off; null when none.
    std::set<std::string>* changedProperties(ObjectID object);

    void insert(ObjectID object) { inserted_.insert(object); }
    // Whether the object was inserted (and is now forgotten) rather than marked deleted.
    bool remove(ObjectID object);
    void change(ObjectID object, std::string_view property) {
        if (!inserted_.count(object)) changed_[object].emplace(property);
    }
    void setMembership(JoinRow row, bool added) { joinChanges_[std::move(row)] = added; }
    // Another context deleted it: nothing of ours is left to save.
    void drop(ObjectID object);
    // Nothing of ours is left on the row.
    void settle(ObjectID object) { changed_.erase(object); }
    // After a save.
    void clear();

    // Whether some unsaved object of the entity has that property changed.
    bool anyChanged(int entity, const std::string& property) const;
    // Keeps an unsaved object findable by the new value of an indexed attribute.
    void index(ObjectID object, const std::string& attribute, const Value& value);
    // The unsaved objects (inserted or changed) of the entity that may match: through the index
    // for an equality on an indexed attribute, else all of them.
    std::vector<ObjectID> candidates(int entity, const Predicate& predicate);

private:
    const SchemaNames& names_;
    std::set<ObjectID> inserted_;
    std::set<ObjectID> deleted_;
    std::map<ObjectID, std::set<std::string>> changed_;
    std::map<JoinRow, bool> joinChanges_;
    // entity -> attribute -> written text form of a value -> unsaved objects holding it
    std::map<int, std::map<std::string, std::multimap<std::string, ObjectID>>> index_;
    // Where each unsaved object sits in that index, to move it in logarithmic time.
    std::map<std::pair<ObjectID, std::string>, std::multimap<std::string, ObjectID>::iterator>
        indexed_;
};

}  // namespace Tavrin::Graph::detail
