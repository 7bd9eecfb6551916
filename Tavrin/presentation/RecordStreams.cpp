/*
 * Turns the untyped values a record's context holds into typed values and streams. Each function
 * asks the context by the record's object ID and an attribute name, then converts each value with
 * valueAs. valueAs gives nothing when the stored alternative is of another type.
 */
#include "Tavrin/presentation/RecordStreams.h"

namespace Tavrin {
namespace {

template <typename T>
std::optional<T> valueAs(const Graph::Value& value) {
    // No conversion is attempted: an integer stored under a text attribute reads as none.
    if (const T* v = std::get_if<T>(&value)) return *v;
    return std::nullopt;
}

Basalt::Stream<Graph::Value> observe(const Record& record, const char* attribute) {
    return record.context()->observe(record.objectID(), attribute);
}

}  // namespace

std::optional<std::string> currentText(const Record& record, const char* attribute) {
    return valueAs<std::string>(record.context()->value(record.objectID(), attribute));
}

std::optional<QUrl> readStoredAddress(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // In strict mode, text with characters an address may not hold fails to parse instead of being
    // corrected.
    QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(*text), QUrl::StrictMode);
    if (!url.isValid()) return QUrl();
    return url;
}

Basalt::Stream<std::optional<std::string>> observeText(const Record& record,
                                                       const char* attribute) {
    return observe(record, attribute).map(valueAs<std::string>);
}

Basalt::Stream<std::int64_t> observeInteger(const Record& record, const char* attribute) {
    return observe(record, attribute).map([](const Graph::Value& value) {
        // An absent or non-integer value becomes 0, so subscribers cannot tell an unset count from
        // zero.
        return valueAs<std::int64_t>(value).value_or(0);
    });
}

Basalt::Stream<std::optional<double>> observeDate(const Record& record, const char* attribute) {
    // Dates are stored as seconds in a double; any other stored type reads as none.
    return observe(record, attribute).map(valueAs<double>);
}

Basalt::Stream<std::optional<bool>> observeOptionalBool(const Record& record,
                                                        const char* attribute) {
    return observe(record, attribute).map(valueAs<bool>);
}

Basalt::Stream<std::optional<Graph::ObjectID>> observeToOne(const Record& record,
                                                            const char* relationship) {
    // Relationships are observed through the context's own relationship stream, not mapped from a
    // value.
    return record.context()->observeRelationship(record.objectID(), relationship);
}

}  // namespace Tavrin
