/*
 * Provides typed getters and setters over one object in a Graph context. Each reads or writes that
 * attribute's Value variant for the record's object id through context_. valueAs turns a variant
 * holding another type, or none, into nullopt. wrap stores an empty optional as std::monostate, so
 * clearing an attribute and reading it back gives nullopt. Thing ids are stored as their raw text.
 */
#include "Tavrin/store/Record.h"

namespace Tavrin {

using Graph::Value;

namespace {

template <typename T>
std::optional<T> valueAs(const Value& value) {
    // get_if matches only the exact alternative, so an attribute stored as int64 reads as nullopt
    // when asked for as a double.
    if (const T* v = std::get_if<T>(&value)) return *v;
    return std::nullopt;
}

template <typename T>
Value wrap(const std::optional<T>& value) {
    // std::monostate is the empty Value, so a cleared optional is written as no value rather than
    // as a default.
    if (!value) return std::monostate{};
    return *value;
}

}  // namespace

std::optional<std::string> Record::text(const char* attribute) const {
    return valueAs<std::string>(context_->value(id_, attribute));
}
void Record::setText(const char* attribute, std::optional<std::string> value) {
    context_->setValue(id_, attribute, wrap(value));
}
std::int64_t Record::integer(const char* attribute) const {
    // A missing or non-integer value reads as 0, so callers cannot tell a missing integer from
    // zero.
    return valueAs<std::int64_t>(context_->value(id_, attribute)).value_or(0);
}
void Record::setInteger(const char* attribute, std::int64_t value) {
    context_->setValue(id_, attribute, value);
}
std::optional<double> Record::date(const char* attribute) const {
    return valueAs<double>(context_->value(id_, attribute));
}
void Record::setDate(const char* attribute, std::optional<double> seconds) {
    context_->setValue(id_, attribute, wrap(seconds));
}
std::optional<QByteArray> Record::bytes(const char* attribute) const {
    return valueAs<QByteArray>(context_->value(id_, attribute));
}
void Record::setBytes(const char* attribute, std::optional<QByteArray> value) {
    context_->setValue(id_, attribute, wrap(value));
}
std::optional<bool> Record::optionalBool(const char* attribute) const {
    return valueAs<bool>(context_->value(id_, attribute));
}
void Record::setOptionalBool(const char* attribute, std::optional<bool> value) {
    context_->setValue(id_, attribute, wrap(value));
}
std::optional<std::vector<std::string>> Record::textList(const char* attribute) const {
    return valueAs<std::vector<std::string>>(context_->value(id_, attribute));
}
void Record::setTextList(const char* attribute, std::optional<std::vector<std::string>> value) {
    context_->setValue(id_, attribute, wrap(value));
}
std::optional<Graph::ObjectID> Record::toOne(const char* relationship) const {
    return context_->toOne(id_, relationship);
}
void Record::setToOne(const char* relationship, std::optional<Graph::ObjectID> target) {
    context_->setToOne(id_, relationship, target);
}

// Members are added and removed by object id, through the context's to-many relationship of that
// name.
void Record::addMember(const char* relationship, const Record& member) {
    context_->addToMany(id_, relationship, member.objectID());
}
void Record::removeMember(const char* relationship, const Record& member) {
    context_->removeFromMany(id_, relationship, member.objectID());
}

Threadwork::ThingId Record::thingId(const char* attribute) const {
    // Text that fromRawValue rejects gives ThingId::invalid(), so this never returns an empty
    // value.
    auto parsed = Threadwork::ThingId::fromRawValue(requiredText(attribute));
    return parsed ? *parsed : Threadwork::ThingId::invalid();
}

std::optional<Threadwork::ThingId> Record::optionalThingId(const char* attribute) const {
    auto raw = text(attribute);
    // A missing attribute gives nullopt, while present text that does not parse gives invalid(),
    // which keeps absent and malformed apart.
    if (!raw) return std::nullopt;
    auto parsed = Threadwork::ThingId::fromRawValue(*raw);
    return parsed ? *parsed : Threadwork::ThingId::invalid();
}

void Record::setThingId(const char* attribute, const std::optional<Threadwork::ThingId>& id) {
    // A null id clears the attribute. Otherwise its rawValue is stored as text, which thingId and
    // optionalThingId parse back.
    setText(attribute, id ? std::optional<std::string>(id->rawValue()) : std::nullopt);
}

}  // namespace Tavrin
