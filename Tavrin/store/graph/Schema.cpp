/*
 * Looks up a Schema's entities and members by name, validates the description, and turns it into
 * the SQL that lays it out in SQLite. The statement builders assume check() has passed: they
 * dereference lookups of the names they are given, and ownsForeignKey relies on one-to-one pairs
 * having been refused. Entity tables are Z<entity>, attribute columns Z_<name>, key columns
 * ZR_<name>, and join tables ZJ_<a>__<b>. For a new store, each entity contributes its table, its
 * single-column indexes and its many-to-many join tables; the composite indexes come last.
 */
#include "Tavrin/store/graph/Schema.h"

#include <set>

namespace Tavrin::Graph {
namespace {

// Column type per attribute type: text lists are stored as JSON text, dates as REAL seconds, and
// truth values as INTEGER 0 or 1.
const char* sqlType(AttributeType type) {
    switch (type) {
        case AttributeType::text:
        case AttributeType::address:
        case AttributeType::textList:
            return "TEXT";
        case AttributeType::int16:
        case AttributeType::int64:
        case AttributeType::optionalBool:
            return "INTEGER";
        case AttributeType::date:
            return "REAL";
        case AttributeType::bytes:
            return "BLOB";
    }
    // Fallback for a value outside the listed enumerators.
    return "BLOB";
}

// Null when the destination entity or its member named inverse is unknown; check() reports that as
// a missing inverse.
const Relationship* inverseOf(const Schema& schema, const Relationship& relationship) {
    const Entity* destination = schema.entity(relationship.destination);
    return destination ? destination->relationship(relationship.inverse) : nullptr;
}

}  // namespace

// A linear scan returning the first match or null. check() rejects duplicate names, so in a
// checked schema the first match is the only one.
const Attribute* Entity::attribute(const std::string& name) const {
    for (const auto& a : attributes) {
        if (a.name == name) return &a;
    }
    return nullptr;
}

const Relationship* Entity::relationship(const std::string& name) const {
    for (const auto& r : relationships) {
        if (r.name == name) return &r;
    }
    return nullptr;
}

const Entity* Schema::entity(const std::string& name) const {
    int index = entityIndex(name);
    return index < 0 ? nullptr : &entities[std::size_t(index)];
}

// The index is the entity's position in entities, so reordering the vector changes it. An unknown
// name gives -1.
int Schema::entityIndex(const std::string& name) const {
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (entities[i].name == name) return int(i);
    }
    return -1;
}

// Returns the first problem found, walking the entities in order and then the composite indexes.
std::string Schema::check() const {
    std::set<std::string> names;
    for (const auto& entity : entities) {
        if (!names.insert(entity.name).second) return "entity " + entity.name + " declared twice";
        // A context keeps a bit per attribute.
        if (entity.attributes.size() > 64) return entity.name + " has more than 64 attributes";
        // Attributes and relationships share one set, so a relationship named like an attribute
        // counts as declared twice.
        std::set<std::string> members;
        for (const auto& a : entity.attributes) {
            if (!members.insert(a.name).second)
                return entity.name + "." + a.name + " declared twice";
        }
        for (const auto& r : entity.relationships) {
            if (!members.insert(r.name).second)
                return entity.name + "." + r.name + " declared twice";
            const Relationship* inverse = inverseOf(*this, r);
            if (!inverse)
                return entity.name + "." + r.name + " has no inverse " + r.destination + "." +
                       r.inverse;
            // Example: Post.author pointing at User with inverse posts needs User.posts to have
            // destination Post and inverse author.
            if (inverse->destination != entity.name || inverse->inverse != r.name) {
                return entity.name + "." + r.name + " and its inverse do not point at each other";
            }
            // Both sides to-one would give both tables a key column, since ownsForeignKey answers
            // by toMany alone.
            if (!r.toMany && !inverse->toMany)
                return entity.name + "." + r.name + " is one-to-one, which is not supported";
        }
    }
    for (const auto& index : compositeIndexes) {
        const Entity* owner = entity(index.entity);
        if (!owner) return "an index names the unknown entity " + index.entity;
        for (const auto& name : index.properties) {
            const Relationship* relationship = owner->relationship(name);
            // A to-many relationship has no column in the entity's table, so it cannot be indexed.
            if (!owner->attribute(name) && (!relationship || relationship->toMany))
                return "an index of " + index.entity + " names " + name +
                       ", which is neither an attribute nor a to-one relationship";
        }
    }
    return {};
}

// Example: entity Post with properties [author, date], unique, gives "CREATE UNIQUE INDEX IF NOT
// EXISTS ZPost_author_date_unique ON ZPost (ZR_author, Z_date)". IF NOT EXISTS lets a migration
// rerun it on a store that already has the index.
std::string compositeIndexStatement(const Schema& schema, const CompositeIndex& index) {
    const Entity& entity = *schema.entity(index.entity);
    std::string name = tableName(entity);
    std::string columns;
    for (const auto& property : index.properties) {
        name += "_" + property;
        const Attribute* attribute = entity.attribute(property);
        columns +=
            (columns.empty() ? "" : ", ") +
            (attribute ? columnName(*attribute) : foreignKeyColumn(*entity.relationship(property)));
    }
    if (index.unique) name += "_unique";
    return std::string(index.unique ? "CREATE UNIQUE INDEX" : "CREATE INDEX") + " IF NOT EXISTS " +
           name + " ON " + tableName(entity) + " (" + columns + ")";
}

std::string tableName(const Entity& entity) {
    return "Z" + entity.name;
}
std::string columnName(const Attribute& attribute) {
    return "Z_" + attribute.name;
}
std::string foreignKeyColumn(const Relationship& relationship) {
    return "ZR_" + relationship.name;
}

namespace {

// Both sides of a pair compare the same two texts in opposite roles, so exactly one of them sees
// itself as the source. Example: "Post_tags" < "Tag_posts" makes Post.tags the source.
bool isJoinSource(const Entity& entity, const Relationship& relationship) {
    return entity.name + "_" + relationship.name <
           relationship.destination + "_" + relationship.inverse;
}

}  // namespace

// Both sides yield the same name. Tag.posts and Post.tags both give ZJ_Post_tags__Tag_posts.
std::string joinTableName(const Entity& entity, const Relationship& relationship) {
    std::string a = entity.name + "_" + relationship.name;
    std::string b = relationship.destination + "_" + relationship.inverse;
    return "ZJ_" + (isJoinSource(entity, relationship) ? a + "__" + b : b + "__" + a);
}

// The source side keeps its own key in Z_SOURCE and the members' keys in Z_TARGET; the other side
// reads the same table the other way round.
JoinColumns joinColumns(const Entity& entity, const Relationship& relationship) {
    const bool source = isJoinSource(entity, relationship);
    return {joinTableName(entity, relationship), source, source ? "Z_SOURCE" : "Z_TARGET",
            source ? "Z_TARGET" : "Z_SOURCE"};
}

// False when the inverse cannot be found, even if this side is to-many.
bool isManyToMany(const Schema& schema, const Entity& entity, const Relationship& relationship) {
    const Relationship* inverse = inverseOf(schema, relationship);
    return relationship.toMany && inverse && inverse->toMany;
}

bool ownsForeignKey(const Schema& schema, const Entity& entity, const Relationship& relationship) {
    // One-to-one is refused by the schema check, so every to-one side holds its key.
    (void)schema;
    (void)entity;
    return !relationship.toMany;
}

namespace {

// joins is shared across calls so that a pair's join table is emitted once, from whichever side
// comes first.
void appendEntityStatements(const Schema& schema, const Entity& entity,
                            std::set<std::string>& joins, std::vector<std::string>& statements) {
    std::string sql = "CREATE TABLE " + tableName(entity) + " (Z_PK INTEGER PRIMARY KEY";
    for (const auto& a : entity.attributes) sql += ", " + columnName(a) + " " + sqlType(a.type);
    for (const auto& r : entity.relationships) {
        if (ownsForeignKey(schema, entity, r)) sql += ", " + foreignKeyColumn(r) + " INTEGER";
    }
    statements.push_back(sql + ")");
    for (const auto& a : entity.attributes) {
        if (!a.indexed) continue;
        statements.push_back("CREATE INDEX " + tableName(entity) + "_" + a.name + " ON " +
                             tableName(entity) + " (" + columnName(a) + ")");
    }
    for (const auto& r : entity.relationships) {
        if (ownsForeignKey(schema, entity, r)) {
            statements.push_back("CREATE INDEX " + tableName(entity) + "_" + r.name + " ON " +
                                 tableName(entity) + " (" + foreignKeyColumn(r) + ")");
        }
        if (isManyToMany(schema, entity, r)) {
            std::string join = joinTableName(entity, r);
            // The second side of a pair finds its join table already emitted.
            if (!joins.insert(join).second) continue;
            statements.push_back("CREATE TABLE " + join +
                                 " (Z_SOURCE INTEGER NOT NULL, Z_TARGET INTEGER NOT NULL, "
                                 "PRIMARY KEY (Z_SOURCE, Z_TARGET))");
            // The primary key (Z_SOURCE, Z_TARGET) serves lookups by source; this index serves the
            // target side.
            statements.push_back("CREATE INDEX " + join + "_target ON " + join + " (Z_TARGET)");
        }
    }
}

}  // namespace

// All tables are created before the composite indexes, which name their columns.
std::vector<std::string> creationStatements(const Schema& schema) {
    std::vector<std::string> statements;
    std::set<std::string> joins;
    for (const auto& entity : schema.entities)
        appendEntityStatements(schema, entity, joins, statements);
    for (const auto& index : schema.compositeIndexes)
        statements.push_back(compositeIndexStatement(schema, index));
    return statements;
}

// A fresh join set, so the new entity's join tables are emitted even though other entities were
// created earlier.
std::vector<std::string> entityCreationStatements(const Schema& schema, const std::string& entity) {
    std::vector<std::string> statements;
    std::set<std::string> joins;
    appendEntityStatements(schema, *schema.entity(entity), joins, statements);
    return statements;
}

}  // namespace Tavrin::Graph
