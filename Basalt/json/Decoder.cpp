/*
 * Turns values of a parsed document into typed values, reporting the first failure with the path
 * that led to it. Every decoder, child decoder and container of one read shares a single
 * DecodingState, so the first recorded error sticks and later reads return defaults. Paths are not
 * stored: each decoder holds a PathNode that links to its parent's, and the path is rebuilt only
 * when an error needs it. Under a quiet state an error is recorded bare, so no path or message
 * text is built. Integer readers go through Decimal, and double falls back to the number's own
 * text when it is beyond Decimal.
 */
#include "Basalt/json/Decoder.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "Basalt/json/JSONWriter.h"

namespace Basalt {
namespace {

// Fills in the "found ..." part of a type mismatch message; any kind outside the listed cases
// reads as "a value".
const char* articleKind(JSON::Kind kind) {
    switch (kind) {
        case JSON::Kind::string:
            return "a string";
        case JSON::Kind::number:
            return "a number";
        case JSON::Kind::object:
            return "a dictionary";
        case JSON::Kind::array:
            return "an array";
        case JSON::Kind::boolean:
            return "a bool";
        case JSON::Kind::null:
            return "null";
    }
    return "a value";
}

// Used when a number is present but cannot be held by the requested type, as opposed to when the
// value is not a number at all.
void failNotFitting(Decoder& decoder, std::string_view number, const char* typeName) {
    decoder.failDataCorrupted("Parsed JSON number <" + std::string(number) + "> does not fit in " +
                              typeName + ".");
}

// A number kept as its text fails the reader that needs its exact value.
void failBeyondDecimal(Decoder& decoder, std::string_view number) {
    decoder.failDataCorrupted("Number " + std::string(number) +
                              " is beyond the range of a Decimal (38 digits, exponent -128..127).");
}

}  // namespace

// Walks from this decoder's node up to the root, which contributes no step, and then reverses the
// order so the path reads root first. For example, root, then member "items", then element 2 gives
// items, 2.
CodingPath Decoder::codingPath() const {
    std::vector<const detail::PathNode*> nodes;
    for (const detail::PathNode* n = &node_; n && !n->isRoot; n = n->parent) nodes.push_back(n);
    CodingPath path;
    path.reserve(nodes.size());
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        const auto* n = *it;
        // A non-negative index marks an array element; otherwise the node is an object member
        // named by its key.
        path.push_back(n->index >= 0 ? CodingKey::index(n->index) : CodingKey::member(n->key));
    }
    return path;
}

void Decoder::fail(DecodingError error) const {
    // Only the first error is kept, so an outer reader failing after an inner one does not hide
    // the real cause.
    if (!state_->error) state_->error = std::move(error);
}

// In quiet mode this records an empty error so that failed() turns true, and returns true so the
// caller skips building the path and message.
bool Decoder::failedQuietly() const {
    if (!state_->quiet) return false;
    if (!state_->error) state_->error.emplace();
    return true;
}

DecodingError::Context Decoder::context(std::string description,
                                        std::shared_ptr<const DecodingError> underlying) const {
    return {codingPath(), std::move(description), std::move(underlying)};
}

void Decoder::failDataCorrupted(std::string description,
                                std::shared_ptr<const DecodingError> underlying) const {
    // Checked before the context is built, so no path or message text is made when an error
    // already exists or the read is quiet.
    if (failed() || failedQuietly()) return;
    fail(DecodingError::dataCorrupted(context(std::move(description), std::move(underlying))));
}

void Decoder::failExpecting(const std::string& typeName) const {
    if (failed() || failedQuietly()) return;
    // A null where a value was required is reported as valueNotFound, not as a type mismatch.
    if (value_.isNull()) {
        fail(DecodingError::valueNotFound(
            typeName, context("Expected " + typeName + " value but found null instead.")));
        return;
    }
    fail(DecodingError::typeMismatch(typeName,
                                     context("Expected to decode " + typeName + " but found " +
                                             articleKind(value_.kind()) + " instead.")));
}

KeyedContainer Decoder::keyedContainer() {
    if (value_.isObject()) return KeyedContainer(*this, value_);
    failExpecting("Dictionary");
    // The inert container lets the calling reader go on as written; every read through it yields a
    // default, because the error is already recorded.
    return KeyedContainer(*this, std::nullopt);
}

UnkeyedContainer Decoder::unkeyedContainer() {
    if (value_.isArray()) return UnkeyedContainer(*this, value_);
    failExpecting("Array");
    return UnkeyedContainer(*this, std::nullopt);
}

SingleValueContainer Decoder::singleValueContainer() {
    return SingleValueContainer(*this);
}

Result<JSON, DecodingError> Decoder::decodeAsJSON() const {
    return attempt<JSON>();
}

Result<RawData, DecodingError> Decoder::decodeAsRawData() const {
    // Reading the node as JSON gives an equal value: write the node itself, not a copy of it.
    return value_.document()->rawData(value_.index());
}

std::optional<TextRange> Decoder::rawRangeOfMemberValue(std::string_view key) const {
    return value_.document()->memberValueRange(value_.index(), key);
}

std::vector<DynamicCodingKeys> KeyedContainer::allKeys() const {
    std::vector<DynamicCodingKeys> keys;
    if (!object_) return keys;
    keys.reserve(object_->size());
    // Keys come in the order forEachMember visits them, and carry no integer value.
    object_->forEachMember([&](std::string_view key, NodeRef) {
        keys.push_back({std::string(key), std::nullopt});
    });
    return keys;
}

std::optional<NodeRef> KeyedContainer::lookup(std::string_view key) {
    // Returns nothing, and records nothing, if the container is inert or an earlier read has
    // already failed.
    if (!object_ || decoder_->failed()) return std::nullopt;
    auto member = object_->find(key);
    // A missing key still fails a quiet read, through failedQuietly's bare error.
    if (!member && !decoder_->failedQuietly()) {
        std::string name(key);
        decoder_->fail(DecodingError::keyNotFound(
            name, decoder_->context("No value associated with key \"" + name + "\".")));
    }
    return member;
}

bool KeyedContainer::decodeNil(std::string_view key) {
    auto member = lookup(key);
    return member && member->isNull();
}

std::optional<Decoder> KeyedContainer::nestedDecoder(std::string_view key) {
    auto member = lookup(key);
    if (!member) return std::nullopt;
    return decoder_->child(*member, key);
}

std::optional<NodeRef> UnkeyedContainer::next() {
    if (!array_ || decoder_->failed()) return std::nullopt;
    // The index is compared as unsigned against the element count; the same check in isAtEnd uses
    // size_t.
    if (std::uint32_t(index_) >= array_->size()) {
        if (decoder_->failedQuietly()) return std::nullopt;
        decoder_->fail(DecodingError::valueNotFound(
            "Value", decoder_->context("Unkeyed container is at end.")));
        return std::nullopt;
    }
    // The index advances only when an element is returned, so UnkeyedContainer::decode names the
    // element index_ - 1 in the path.
    return array_->element(std::uint32_t(index_++));
}

bool UnkeyedContainer::decodeNil() {
    // Never fails: at the end, or on a non-null element, it returns false and leaves the position
    // unchanged. Because isAtEnd is true when there is no array, array_ holds a value whenever
    // element is reached.
    if (isAtEnd() || !array_->element(std::uint32_t(index_)).isNull()) return false;
    ++index_;
    return true;
}

std::string Readable<std::string>::read(Decoder& decoder) {
    if (auto text = decoder.value().asString()) return std::string(*text);
    decoder.failExpecting(typeName);
    return {};
}

bool Readable<bool>::read(Decoder& decoder) {
    if (auto value = decoder.value().asBool()) return *value;
    decoder.failExpecting(typeName);
    return false;
}

Decimal Readable<Decimal>::read(Decoder& decoder) {
    if (auto number = decoder.value().asNumber()) return *number;
    // A number whose text did not fit a Decimal gets its own message naming Decimal's limits.
    if (auto token = decoder.value().numberBeyondDecimal()) {
        failBeyondDecimal(decoder, *token);
    } else {
        decoder.failExpecting(typeName);
    }
    return {};
}

double Readable<double>::read(Decoder& decoder) {
    if (auto number = decoder.value().asNumber()) return number->toDouble();
    auto token = decoder.value().numberBeyondDecimal();
    if (!token) {
        decoder.failExpecting(typeName);
        return 0;
    }
    // A binary float holds 1e300, or a 40-digit fraction rounded, though a Decimal cannot.
    double value = 0;
    auto [end, error] = std::from_chars(token->data(), token->data() + token->size(), value);
    // The whole token must be consumed and the result must be finite, so a token that parses to
    // infinity is rejected.
    if (error != std::errc() || end != token->data() + token->size() || !std::isfinite(value)) {
        failNotFitting(decoder, *token, typeName);
        return 0;
    }
    return value;
}

JSON Readable<JSON>::read(Decoder& decoder) {
    const NodeRef value = decoder.value();
    // Order of attempts: object, array, then the single values.
    if (value.isObject()) {
        // Each member is read by a recursive decode of JSON. The first failure abandons the object
        // and returns an empty JSON, with the error already recorded.
        auto container = decoder.keyedContainer();
        std::vector<JSONObject::Member> members;
        members.reserve(value.size());
        for (auto& key : container.allKeys()) {
            JSON member = container.decode<JSON>(key.stringValue);
            if (decoder.failed()) return {};
            members.emplace_back(std::move(key.stringValue), std::move(member));
        }
        return JSONObject::fromMembers(std::move(members));
    }
    if (value.isArray()) {
        auto container = decoder.unkeyedContainer();
        JSON::Array elements;
        if (auto count = container.count()) elements.reserve(std::size_t(*count));
        while (!container.isAtEnd()) elements.push_back(container.decode<JSON>());
        if (decoder.failed()) return {};
        return elements;
    }
    if (auto text = value.asString()) return std::string(*text);
    // Going through decode of Decimal means a number beyond Decimal's range fails here rather than
    // being kept as text.
    if (value.isNumber()) return decoder.decode<Decimal>();
    if (auto truth = value.asBool()) return *truth;
    // Only null is left by this point.
    return nullptr;
}

namespace detail {
namespace {

// The number as a Decimal, or nothing with the error recorded. A number beyond Decimal's range
// is beyond every integer type's too.
std::optional<Decimal> integerCandidate(Decoder& decoder, const char* typeName) {
    if (auto number = decoder.value().asNumber()) return number;
    if (auto token = decoder.value().numberBeyondDecimal()) {
        failNotFitting(decoder, *token, typeName);
    } else {
        decoder.failExpecting(typeName);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> readSigned(Decoder& decoder, std::int64_t min, std::int64_t max,
                                       const char* typeName) {
    // Decimal normalises its digits, so "100.0" and "1e2" both reach toInt64 as mantissa 1 with
    // exponent 2 and read as 100. "1.5", with exponent -1, gets nothing from toInt64 and fails.
    auto number = integerCandidate(decoder, typeName);
    if (!number) return std::nullopt;
    auto value = number->toInt64();
    if (!value || *value < min || *value > max) {
        // The message shows the number in Decimal's canonical form, not as it was written. For
        // example, 300 read as Int8 passes toInt64 but is above 127 and fails here.
        failNotFitting(decoder, number->toString(), typeName);
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint64_t> readUnsigned(Decoder& decoder, std::uint64_t max,
                                          const char* typeName) {
    auto number = integerCandidate(decoder, typeName);
    if (!number) return std::nullopt;
    // toUInt64 gives nothing for any negative non-zero number, so "-1" fails for every unsigned
    // type, while a zero of either sign reads as 0.
    auto value = number->toUInt64();
    if (!value || *value > max) {
        failNotFitting(decoder, number->toString(), typeName);
        return std::nullopt;
    }
    return value;
}

}  // namespace detail
}  // namespace Basalt
