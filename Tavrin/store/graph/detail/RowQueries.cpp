/*
 * Builds and runs the SELECTs that turn store rows into RowValues. rowColumns and readRow must
 * agree on column order: the key, then the attributes not read on demand in entity order, then the
 * foreign keys this entity's table holds. selectRow throws on failure, while loadRow,
 * loadAttribute and loadRows go through readOrReport, which turns a failure into an empty answer.
 */
#include "Tavrin/store/graph/detail/RowQueries.h"

#include "Tavrin/store/graph/RowCoding.h"

namespace Tavrin::Graph::detail {

std::string RowQueries::rowColumns(int entityIndex, const std::string& alias) const {
    const auto& entity = names_.entity(entityIndex);
    // Z_PK comes first, so loadRows builds the ObjectID from column 0 and readRow starts at column
    // 1.
    std::string columns = alias + ".Z_PK";
    for (const auto& a : entity.attributes) {
        if (!isReadOnDemand(a)) columns += ", " + alias + "." + columnName(a);
    }
    for (const auto& r : entity.relationships) {
        if (ownsForeignKey(names_.schema(), entity, r))
            columns += ", " + alias + "." + foreignKeyColumn(r);
    }
    return columns;
}

RowValues RowQueries::readRow(SQLite::Statement& query, int column, int entityIndex) const {
    const auto& entity = names_.entity(entityIndex);
    RowValues row;
    row.attributes.resize(entity.attributes.size());
    row.toOnes.resize(entity.relationships.size());
    for (std::size_t i = 0; i < entity.attributes.size(); ++i) {
        const auto& a = entity.attributes[i];
        // An attribute read on demand gets no column and is marked unread, so RowLoader::attribute
        // queries it later.
        if (isReadOnDemand(a))
            row.setRead(i, false);
        else
            row.attributes[i] = readValue(query.getColumn(column++), a.type);
    }
    for (std::size_t r = 0; r < entity.relationships.size(); ++r) {
        const auto& relationship = entity.relationships[r];
        if (!ownsForeignKey(names_.schema(), entity, relationship)) continue;
        auto value = query.getColumn(column++);
        // A NULL foreign key leaves the to-one empty, as does a relationship whose key lives in
        // the other table.
        if (value.isNull()) continue;
        // The column holds only the key; the entity comes from the relationship's destination.
        row.toOnes[r] =
            ObjectID{names_.schema().entityIndex(relationship.destination), value.getInt64()};
    }
    return row;
}

std::optional<RowValues> RowQueries::selectRow(ObjectID object) {
    SQLite::Statement& query =
        access_.statement("SELECT " + rowColumns(object.entity, "T0") + " FROM " +
                          tableName(names_.entityOf(object)) + " T0 WHERE T0.Z_PK = ?");
    query.bind(1, object.key);
    if (!query.executeStep()) return std::nullopt;
    RowValues row = readRow(query, 1, object.entity);
    query.tryReset();
    return row;
}

std::optional<RowValues> RowQueries::loadRow(ObjectID object) {
    using Found = std::optional<RowValues>;
    // A failed read is reported and answered as nothing, so a caller cannot tell it from a missing
    // row.
    return access_.readOrReport<Found>([&] { return selectRow(object); }, std::nullopt);
}

Value RowQueries::loadAttribute(ObjectID object, std::size_t attribute) {
    return access_.readOrReport<Value>(
        [&]() -> Value {
            const auto& entity = names_.entityOf(object);
            SQLite::Statement& query =
                access_.statement("SELECT " + columnName(entity.attributes[attribute]) + " FROM " +
                                  tableName(entity) + " WHERE Z_PK = ?");
            query.bind(1, object.key);
            // A missing row gives the empty value, the same answer as a failed read.
            if (!query.executeStep()) return std::monostate{};
            Value value = readValue(query.getColumn(0), entity.attributes[attribute].type);
            query.tryReset();
            return value;
        },
        std::monostate{});
}

bool RowQueries::loadRows(int entity, const std::vector<std::int64_t>& keys, std::size_t batchSize,
                          const std::function<void(ObjectID, RowValues&&)>& found) {
    // Every batch binds the same number of keys, padded with 0 (never a key), so that one
    // prepared statement serves them all.
    std::string sql = "SELECT " + rowColumns(entity, "T0") + " FROM " +
                      tableName(names_.entity(entity)) + " T0 WHERE T0.Z_PK IN (?";
    // Example: a batch size of 3 gives IN (?,?,?).
    for (std::size_t i = 1; i < batchSize; ++i) sql += ",?";
    sql += ")";
    return access_.readOrReport(
        [&] {
            // batchSize must be at least 1, or from never advances. Example: 7 keys in batches of
            // 3 bind k0 to k2, then k3 to k5, then k6, 0, 0.
            for (std::size_t from = 0; from < keys.size(); from += batchSize) {
                SQLite::Statement& query = access_.statement(sql);
                for (std::size_t i = 0; i < batchSize; ++i) {
                    const std::size_t at = from + i;
                    query.bind(int(i + 1), at < keys.size() ? keys[at] : std::int64_t(0));
                }
                while (query.executeStep())
                    found({entity, query.getColumn(0).getInt64()}, readRow(query, 1, entity));
            }
            return true;
        },
        false);
}

}  // namespace Tavrin::Graph::detail
