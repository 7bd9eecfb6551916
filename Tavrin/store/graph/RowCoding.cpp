/*
 * Moves attribute values between the Value variant and SQLite parameters or result columns,
 * picking the variant alternative from the schema's AttributeType. An absent value binds and reads
 * as NULL. Text lists travel as a JSON array and truth values as 0 and 1. bindValueInPlace binds
 * text and bytes without copying and hands every other type to bindValue.
 */
#include "Tavrin/store/graph/RowCoding.h"

#include "Basalt/json/Coding.h"

namespace Tavrin::Graph {
namespace {

// Lists of texts are stored as JSON arrays.
std::string joinList(const std::vector<std::string>& items) {
    return Basalt::encode(items);
}

std::vector<std::string> splitList(const std::string& stored) {
    // A stored text that does not decode as a list of strings reads as an empty list, not as an
    // error.
    auto items = Basalt::decode<std::vector<std::string>>(stored);
    return items ? std::move(items).value() : std::vector<std::string>{};
}

}  // namespace

void bindValueInPlace(SQLite::Statement& statement, int index, const Value& value,
                      AttributeType type) {
    if (isAbsent(value)) {
        statement.bind(index);
        return;
    }
    switch (type) {
        case AttributeType::text:
        case AttributeType::address:
            statement.bindNoCopy(index, std::get<std::string>(value));
            return;
        case AttributeType::bytes: {
            const auto& bytes = std::get<QByteArray>(value);
            statement.bindNoCopy(index, bytes.constData(), int(bytes.size()));
            return;
        }
        default:
            // Numbers, dates and truth values are bound by copy. A text list's JSON is a fresh
            // temporary string, so it must be copied too.
            bindValue(statement, index, value, type);
    }
}

void bindValue(SQLite::Statement& statement, int index, const Value& value, AttributeType type) {
    if (isAbsent(value)) {
        statement.bind(index);
        return;
    }
    // std::get throws std::bad_variant_access when the value holds another alternative than the
    // type implies, e.g. a double for an int64 attribute.
    switch (type) {
        case AttributeType::text:
        case AttributeType::address:
            statement.bind(index, std::get<std::string>(value));
            return;
        case AttributeType::int16:
        case AttributeType::int64:
            statement.bind(index, std::get<std::int64_t>(value));
            return;
        case AttributeType::date:
            statement.bind(index, std::get<double>(value));
            return;
        case AttributeType::bytes: {
            const auto& bytes = std::get<QByteArray>(value);
            statement.bind(index, bytes.constData(), int(bytes.size()));
            return;
        }
        case AttributeType::optionalBool:
            // Together with the NULL bound for an absent value, this maps the three states of
            // optionalBool onto NULL, 1 and 0.
            statement.bind(index, std::get<bool>(value) ? 1 : 0);
            return;
        case AttributeType::textList:
            statement.bind(index, joinList(std::get<std::vector<std::string>>(value)));
            return;
    }
}

Value readValue(const SQLite::Column& column, AttributeType type) {
    if (column.isNull()) return std::monostate{};
    switch (type) {
        case AttributeType::text:
        case AttributeType::address:
            return column.getString();
        case AttributeType::int16:
        case AttributeType::int64:
            // int16 columns read back as std::int64_t, the only integer alternative of Value, so
            // the two types are indistinguishable here.
            return std::int64_t(column.getInt64());
        case AttributeType::date:
            return column.getDouble();
        case AttributeType::bytes:
            return QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes());
        case AttributeType::optionalBool:
            // Any nonzero integer reads as true, not only 1.
            return column.getInt() != 0;
        case AttributeType::textList:
            return splitList(column.getString());
    }
    // Reached only for an AttributeType outside the listed enumerators.
    return std::monostate{};
}

}  // namespace Tavrin::Graph
