#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Tavrin/store/graph/Schema.h"
#include "Tavrin/store/graph/Value.h"

namespace Tavrin::Graph::detail {

// A key path ("page.feed.id") as the schema resolves it.
struct ResolvedPath {
    struct Step {
        int entity;
        const Relationship* relationship;  // followed from entity
    };
    std::vector<Step> relationships;  // to-one steps to follow
    int entity;                       // where the last member lives
    const Attribute* attribute = nullptr;
    const Relationship* relationship = nullptr;  // when the path ends in a to-one relationship
};

// The index of a property of the entity, from its description.
inline std::size_t indexOf(const Entity& entity, const Attribute* attribute) {
    return std::size_t(attribute - entity.attributes.data());
}
inline std::size_t indexOf(const Entity& entity, const Relationship* relationship) {
    return std::size_t(relationship - entity.relationships.data());
}

// The schema's entities, properties and key paths, looked up by name. A name the schema does not
// have stops the process: it would otherwise read or write the wrong column, or past the end.
class SchemaNames {
public:
    explicit SchemaNames(std::shared_ptr<const Schema> schema) : schema_(std::move(schema)) {}

    const Schema& schema() const { return *schema_; }
    const Entity& entity(int index) const { return schema_->entities[std::size_t(index)]; }
    const Entity& entityOf(ObjectID object) const { return entity(object.entity); }

    int entityNamed(const std::string& name) const;
    std::size_t attributeIndex(ObjectID object, std::string_view name) const;
    std::size_t relationshipIndex(ObjectID object, std::string_view name) const;
    const Relationship& relationshipNamed(ObjectID object, std::string_view name) const;
    const Relationship& toManyNamed(ObjectID object, const std::string& name) const;
    ResolvedPath resolve(int entity, const std::string& keyPath) const;

    // Whether some to-one relationship can point at rows of the entity.
    bool isToOneTarget(int entity) const;
    // Whether it can at one of the objects.
    bool isToOneTargetOfAny(const std::set<ObjectID>& objects) const;

private:
    std::shared_ptr<const Schema> schema_;
};

}  // namespace Tavrin::Graph::detail
