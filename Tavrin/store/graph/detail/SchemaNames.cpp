/*
 * Looks up the shared schema's entities, properties and dotted key paths by name, and answers
 * which entities some to-one relationship can point at. A lookup of a name the schema lacks prints
 * what was missing to stderr and aborts rather than returning a marker, so callers can use the
 * result directly as an index. resolve walks a key path one to-one step at a time, recording each
 * step with the entity it leaves from, and ends on an attribute or a relationship of the last
 * entity reached.
 */
#include "Tavrin/store/graph/detail/SchemaNames.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Tavrin::Graph::detail {
namespace {

// Prints, for example, Store: Post has no attribute named "x". The %.*s with an explicit length is
// needed because a string_view need not end in a null byte. The flush comes before the abort so
// that the message is not lost in a buffer.
[[noreturn]] void stopOnUnknown(const std::string& kind, const std::string& entity,
                                std::string_view name) {
    std::fprintf(stderr, "Store: %s has no %s named \"%.*s\"\n", entity.c_str(), kind.c_str(),
                 int(name.size()), name.data());
    std::fflush(stderr);
    std::abort();
}

[[noreturn]] void stopOnUnknownKeyPath(const Entity& entity, const std::string& keyPath) {
    std::fprintf(stderr, "Store: %s has no key path \"%s\"\n", entity.name.c_str(),
                 keyPath.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace

// entityIndex answers a negative index for a name it does not know, and that is the only case that
// stops here.
int SchemaNames::entityNamed(const std::string& name) const {
    const int entity = schema_->entityIndex(name);
    if (entity < 0) stopOnUnknown("entity", "the schema", name);
    return entity;
}

// This is a linear scan in schema order. at() throws if the object's entity index is out of range.
// When no attribute matches, the call to the noreturn stop ends the function, so no return is
// needed after the loop.
std::size_t SchemaNames::attributeIndex(ObjectID object, std::string_view name) const {
    const auto& entity = schema_->entities.at(std::size_t(object.entity));
    for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
        if (entity.attributes[i].name == name) return i;
    }
    stopOnUnknown("attribute", entity.name, name);
}

std::size_t SchemaNames::relationshipIndex(ObjectID object, std::string_view name) const {
    const auto& entity = schema_->entities.at(std::size_t(object.entity));
    for (std::size_t i = 0; i < entity.relationships.size(); ++i) {
        if (entity.relationships[i].name == name) return i;
    }
    stopOnUnknown("relationship", entity.name, name);
}

// The subscript stays in range because relationshipIndex aborts rather than return an index the
// entity does not have.
const Relationship& SchemaNames::relationshipNamed(ObjectID object, std::string_view name) const {
    return entityOf(object).relationships[relationshipIndex(object, name)];
}

// Like relationshipNamed, but a to-one relationship of that name also stops the process.
const Relationship& SchemaNames::toManyNamed(ObjectID object, const std::string& name) const {
    const Relationship& relationship = relationshipNamed(object, name);
    if (!relationship.toMany) {
        std::fprintf(stderr, "Store: %s.%s is not a to-many relationship\n",
                     entityOf(object).name.c_str(), name.c_str());
        std::fflush(stderr);
        std::abort();
    }
    return relationship;
}

// For "page.feed.id", "page" and "feed" must each be to-one relationships. Each is pushed as a
// step, and current moves to its destination. "id" is then looked up on the final entity, first as
// an attribute and then as a relationship. A failure reports the starting entity and the whole
// path.
ResolvedPath SchemaNames::resolve(int entity, const std::string& keyPath) const {
    ResolvedPath path;
    QStringList parts = QString::fromStdString(keyPath).split('.');
    int current = entity;
    for (int i = 0; i < parts.size(); ++i) {
        const auto& description = schema_->entities[std::size_t(current)];
        const std::string name = parts[i].toStdString();
        const bool last = i + 1 == parts.size();
        if (last) {
            path.entity = current;
            path.attribute = description.attribute(name);
            if (!path.attribute) path.relationship = description.relationship(name);
            if (!path.attribute && !path.relationship)
                stopOnUnknownKeyPath(this->entity(entity), keyPath);
            return path;
        }
        const Relationship* relationship = description.relationship(name);
        // Key paths follow to-one relationships only.
        if (!relationship || relationship->toMany)
            stopOnUnknownKeyPath(this->entity(entity), keyPath);
        path.relationships.push_back({current, relationship});
        current = schema_->entityIndex(relationship->destination);
    }
    path.entity = current;
    return path;
}

// This scans every relationship of every entity and matches by destination name, so each call
// costs entities times relationships.
bool SchemaNames::isToOneTarget(int entity) const {
    const std::string& name = schema_->entities[std::size_t(entity)].name;
    for (const auto& source : schema_->entities) {
        for (const auto& relationship : source.relationships) {
            if (!relationship.toMany && relationship.destination == name) return true;
        }
    }
    return false;
}

// Each object repeats the full scan for its own entity; the first hit ends the search.
bool SchemaNames::isToOneTargetOfAny(const std::set<ObjectID>& objects) const {
    return std::any_of(objects.begin(), objects.end(),
                       [this](ObjectID object) { return isToOneTarget(object.entity); });
}

}  // namespace Tavrin::Graph::detail
