/*
 * Decodes a paged listing envelope tolerantly. Each child's data goes through TryDecode, which
 * keeps either the decoded record or the decoding error with the raw JSON when that can be had, so
 * one bad element does not fail the whole page. Validation walks the page's cursors, then its
 * children, and returns the first problem, judging every kind against T::allowedElementKind().
 * extractElements then moves the decoded records out and logs each failure. ListingOrEmptyString
 * accepts a listing or a string that stands for nothing.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Basalt/json/Coding.h"
#include "Threadwork/ThreadworkLog.h"
#include "Threadwork/model/ThingId.h"
#include "Threadwork/model/Validation.h"

namespace Threadwork {

// An element of a listing, or the error that kept it from decoding with its raw JSON.
template <typename T>
class TryDecode {
public:
    struct Failure {
        Basalt::DecodingError error;
        std::optional<Basalt::RawData> rawData;
    };

    // Default-constructed, the element holds a Failure with a default error and no raw data, so
    // value() returns null.
    TryDecode() : storage_(Failure{}) {}
    TryDecode(T&& value) : storage_(std::move(value)) {}
    TryDecode(const T& value) : storage_(value) {}
    TryDecode(Failure failure) : storage_(std::move(failure)) {}

    const T* value() const { return std::get_if<T>(&storage_); }
    T* value() { return std::get_if<T>(&storage_); }
    const Failure* failure() const { return std::get_if<Failure>(&storage_); }

    // Fails only when the single-value view cannot be had; any error of T becomes a failure.
    static TryDecode decode(Basalt::Decoder& decoder) {
        // Records are large: the element is read where it is kept, not moved there.
        std::optional<Basalt::DecodingError> error;
        // attempt stores any error of T in error instead of failing the decoder; when error is
        // set, whatever attempt returned is replaced by a Failure below.
        TryDecode element(decoder.attempt<T>(error));
        if (error) {
            // The raw JSON is kept only when the decoder can still produce it; otherwise the
            // failure carries nullopt and extractElements logs an empty raw text.
            auto raw = decoder.decodeAsRawData();
            element.storage_ = Failure{
                std::move(*error),
                raw ? std::optional<Basalt::RawData>(std::move(raw).value()) : std::nullopt};
        }
        return element;
    }

    ValidationResult validate() const {
        // A failure was reported when the elements were extracted.
        if (auto* v = value()) return v->validate();
        return std::nullopt;
    }

private:
    std::variant<T, Failure> storage_;
};

// The raw-value text of an element's allowed kind, "nil" when it has none.
template <typename T>
std::string allowedKindText() {
    auto kind = T::allowedElementKind();
    return kind ? kind->rawValue() : "nil";
}

template <typename T>
struct Child {
    ThingType kind;
    TryDecode<T> data;

    // Only data goes through TryDecode::decode; a missing or wrong-typed kind still fails the
    // child, while a bad record does not.
    static Child decode(Basalt::Decoder& decoder) {
        auto c = decoder.keyedContainer();
        ThingType kind = c.decode<ThingType>("kind");
        return {std::move(kind), c.decode<TryDecode<T>>("data")};
    }

    ValidationResult validate() const {
        auto allowed = T::allowedElementKind();
        // A wrong kind is reported even when data holds a record, and data is validated only when
        // the kind matches. A type with no allowed kind rejects every child, and the message then
        // says "expected 'nil'".
        if (allowed && *allowed == kind) return data.validate();
        return ValidationError::inconsistency(
            "best", "kind is '" + kind.rawValue() + "', expected '" + allowedKindText<T>() + "'");
    }
};

template <typename T>
struct Page {
    std::optional<ThingId> after;
    std::optional<ThingId> before;
    std::vector<Child<T>> children;
    std::optional<std::int64_t> dist;

    static Page decode(Basalt::Decoder& decoder) {
        auto c = decoder.keyedContainer();
        Page page;
        page.after = c.decodeOptional<ThingId>("after");
        page.before = c.decodeOptional<ThingId>("before");
        // children is required, while both cursors and dist are read as optional.
        page.children = c.decode<std::vector<Child<T>>>("children");
        page.dist = c.decodeOptional<std::int64_t>("dist");
        return page;
    }

    ValidationResult validate() const {
        // The order is after, before, then each child in turn; the first error returns at once, so
        // later problems go unreported.
        if (auto e = validateCursor(after, "after is '")) return e;
        if (auto e = validateCursor(before, "before is '")) return e;
        for (const auto& child : children) {
            if (auto e = child.validate()) return e;
        }
        return std::nullopt;
    }

    Pagination pagination() const { return {after, before}; }

private:
    // An absent cursor passes. With lead "after is '", the message reads: after is '<cursor
    // type>', expected '<allowed kind>'.
    static ValidationResult validateCursor(const std::optional<ThingId>& cursor, const char* lead) {
        if (!cursor) return std::nullopt;
        auto allowed = T::allowedElementKind();
        if (allowed && *allowed == cursor->type) return std::nullopt;
        return ValidationError::inconsistency(
            "best",
            lead + cursor->type.debugDescription() + "', expected '" + allowedKindText<T>() + "'");
    }
};

// The envelope's one kind.
struct ListingKind {
    static constexpr const char* typeName = "Kind";
    static constexpr const char* listing = "Listing";

    static ListingKind decode(Basalt::Decoder& decoder) {
        std::string text = decoder.decode<std::string>();
        // The mismatch is reported only when reading the string itself did not already fail, so an
        // earlier error is not overwritten. The returned value carries no state either way.
        if (!decoder.failed() && text != listing) {
            decoder.failDataCorrupted("Cannot initialize Kind from invalid String value " + text);
        }
        return {};
    }
    Basalt::JSON encode() const { return Basalt::JSON(listing); }
    std::string debugDescription() const { return listing; }
};

template <typename T>
struct Listing {
    Page<T> data;
    ListingKind kind;

    static Listing decode(Basalt::Decoder& decoder) {
        auto c = decoder.keyedContainer();
        Listing listing;
        // Listing::validate checks only data; the kind is checked here, while decoding.
        listing.data = c.decode<Page<T>>("data");
        listing.kind = c.decode<ListingKind>("kind");
        return listing;
    }

    ValidationResult validate() const { return data.validate(); }
};

// The decoded elements of children, in order; each failure is dropped with one error line.
// The elements are moved out of the children.
template <typename T>
std::vector<T> extractElements(std::vector<Child<T>>&& children) {
    std::vector<T> elements;
    // The reserved size is an upper bound, because failed children are dropped.
    elements.reserve(children.size());
    for (auto& child : children) {
        if (auto* value = child.data.value()) {
            elements.push_back(std::move(*value));
            continue;
        }
        // A child without a value holds a Failure, since the variant has only those two
        // alternatives, so failure is not null here.
        const auto* failure = child.data.failure();
        threadworkLog().error(
            "Failed to decode one of the elements in the response: %{public}@\nRaw data: "
            "%{public}@",
            failure->error.description(), utf8OrEmpty(failure->rawData));
    }
    return elements;
}

template <typename T>
std::vector<T> extractElements(const std::vector<Child<T>>& children) {
    // Copies every child first so the caller's vector stays intact, at the cost of one copy of
    // each record.
    auto copy = children;
    return extractElements(std::move(copy));
}

// A member the service sends as a listing, or as a string when there is nothing.
template <typename T>
struct ListingOrEmptyString {
    std::vector<T> value;

    static ListingOrEmptyString decode(Basalt::Decoder& decoder) {
        // A string never reads as a listing.
        if (decoder.value().isString()) return {};
        auto listing = decoder.attempt<Listing<T>>();
        if (listing) return {extractElements(std::move(listing->data.children))};
        // The listing's own error is attached as the cause of the data-corrupted failure.
        decoder.failDataCorrupted(
            "failed to parse as empty string or Element of kind '" + allowedKindText<T>() + "'",
            std::make_shared<const Basalt::DecodingError>(std::move(listing).error()));
        return {};
    }

    // Checks only the extracted elements; children dropped during extraction were already logged.
    ValidationResult validate() const {
        for (const auto& element : value) {
            if (auto e = element.validate()) return e;
        }
        return std::nullopt;
    }
};

}  // namespace Threadwork
