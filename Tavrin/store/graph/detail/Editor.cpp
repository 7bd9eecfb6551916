#include "Tavrin/store/graph/detail/Editor.h"

#include <utility>

#include "Tavrin/store/graph/ContextStore.h"

namespace Tavrin::Graph::detail {

ObjectID Editor::insert(const std::string& entityName) {
    const int entity = names_.entityNamed(entityName);
    auto store = store_.lock();
    // A load finishing while the program closes its store: the object lives in this context
    // only, under a key no store hands out, and save() refuses it.
    ObjectID id{entity, store ? store->nextKey(entity) : closedStoreKeys_--};
    const auto& description = names_.entity(entity);
    RegisteredRow row;
    row.values.attributes.resize(description.attributes.size());
    row.values.toOnes.resize(description.relationships.size());
    rows_.add(id, std::move(row));
    unsaved_.insert(id);
    reports_.noteInserted(id);
    return id;
}

void Editor::remove(ObjectID object) {
    reports_.noteDeleted(object);
    if (unsaved_.remove(object)) {
        rows_.forget(object);
        return;
    }
    if (RegisteredRow* row = rows_.find(object)) rows_.keep(*row);
}

void Editor::willChange(RegisteredRow& row) {
    rows_.keep(row);
    if (row.fromStore && !row.base) row.base = row.values;
}

void Editor::setValue(ObjectID object, std::size_t index, Value&& value) {
    RegisteredRow* r = loader_.registered(object);
    if (!r) return;
    if (!r->values.isRead(index)) {
        // What the change starts from, for the comparison at save.
        r->values.attributes[index] = queries_.loadAttribute(object, index);
        r->values.setRead(index, true);
        if (r->base && !r->base->isRead(index)) {
            r->base->attributes[index] = r->values.attributes[index];
            r->base->setRead(index, true);
        }
    }
    // Writing the value it already has is no change: nothing to save or report.
    if (r->values.attributes[index] == value) return;
    willChange(*r);
    const Attribute& attribute = names_.entityOf(object).attributes[index];
    if (attribute.indexed) unsaved_.index(object, attribute.name, value);
    r->values.attributes[index] = std::move(value);
    markChanged(object, attribute.name);
}

void Editor::setToOne(ObjectID object, std::size_t index, std::optional<ObjectID> target) {
    RegisteredRow* r = loader_.registered(object);
    if (!r) return;
    if (r->values.toOnes[index] == target) return;
    willChange(*r);
    const auto previous = std::exchange(r->values.toOnes[index], target);
    const Relationship& relationship = names_.entityOf(object).relationships[index];
    markChanged(object, relationship.name);
    // The other side's to-many membership changed as well.
    if (previous) reports_.noteUpdated(*previous, relationship.inverse);
    if (target) reports_.noteUpdated(*target, relationship.inverse);
}

}  // namespace Tavrin::Graph::detail
