#include "Basalt/json/JSONReader.h"

#include <string>
#include <vector>

#include "Basalt/json/Coding.h"
#include "Basalt/json/detail/Unescape.h"
#include "Basalt/json/detail/Walk.h"

namespace Basalt {
namespace {

using namespace detail;

// Walks the document into a JSON tree.
class TreeBuilder {
public:
    WalkState state;
    JSON root;
    // A number beyond Decimal's range was read (as null, for now).
    bool sawBeyondDecimal = false;

    bool walkRoot(od::value value, int depth) {
        root = build(value, depth);
        return !state.failed();
    }

private:
    // The value as JSON; on failure the error is recorded and the result is to be dropped.
    JSON build(od::value value, int depth) {
        od::json_type type;
        if (auto error = value.type().get(type)) return fail(error);
        switch (type) {
            case od::json_type::object:
                return buildObject(value, depth);
            case od::json_type::array:
                return buildArray(value, depth);
            case od::json_type::number: {
                auto number = state.number(value, sawBeyondDecimal);
                return number ? JSON(*number) : JSON();
            }
            case od::json_type::string: {
                const char* raw = value.raw_json_token().data();
                std::string_view text;
                if (!value.get_string().get(text)) return JSON(std::string(text));
                auto replaced = unescapeTolerantly(raw + 1);
                return replaced ? JSON(std::move(*replaced)) : JSON();
            }
            case od::json_type::boolean: {
                bool truth = false;
                if (auto error = value.get_bool().get(truth)) return fail(error);
                return JSON(truth);
            }
            case od::json_type::null: {
                bool isNull = false;
                if (auto error = value.is_null().get(isNull)) return fail(error);
                if (!isNull) state.failWith(std::string(invalidJSON) + " Invalid literal.");
                return JSON(nullptr);
            }
        }
        state.failWith(std::string(invalidJSON));
        return JSON();
    }

    JSON fail(simdjson::error_code error) {
        state.failSimdjson(error);
        return JSON();
    }

    // simdjson refuses a lone surrogate escape; it reads as U+FFFD instead. `text` starts just
    // after the opening quote.
    std::optional<std::string> unescapeTolerantly(const char* text) {
        const auto* source = reinterpret_cast<const std::uint8_t*>(text);
        std::string out(escapedStringLength(source), '\0');
        auto* start = reinterpret_cast<std::uint8_t*>(out.data());
        std::uint8_t* end = unescapeReplacingLoneSurrogates(source, start);
        if (!end) {
            state.failWith(std::string(invalidJSON) + " Invalid escape in a string.");
            return std::nullopt;
        }
        out.resize(std::size_t(end - start));
        return out;
    }

    // Members and elements of the containers being built are gathered on stacks shared by all
    // levels, then moved once into a vector of the exact size: no regrowth per container.
    JSON buildObject(od::value value, int depth) {
        if (!state.enter(depth)) return JSON();
        od::object object;
        if (auto error = value.get_object().get(object)) return fail(error);
        const std::size_t base = members_.size();
        for (auto result : object) {
            od::field field;
            if (auto error = std::move(result).get(field)) return fail(error);
            // The unescaped key stays valid in the parser's buffer for the whole document.
            // Taken first: unescaping the key consumes it.
            const char* rawKey = field.key().raw();
            std::string_view key;
            std::optional<std::string> replacedKey;
            if (field.unescaped_key().get(key)) {
                replacedKey = unescapeTolerantly(rawKey);
                if (!replacedKey) return JSON();
                key = *replacedKey;
            }
            state.pushKey(key);
            JSON member = build(field.value(), depth + 1);
            if (state.failed()) return JSON();
            state.pop();
            members_.emplace_back(std::string(key), std::move(member));
        }
        JSON built(
            JSONObject::fromMembers(members_.data() + base, members_.data() + members_.size()));
        members_.erase(members_.begin() + std::ptrdiff_t(base), members_.end());
        return built;
    }

    JSON buildArray(od::value value, int depth) {
        if (!state.enter(depth)) return JSON();
        od::array array;
        if (auto error = value.get_array().get(array)) return fail(error);
        const std::size_t base = elements_.size();
        int index = 0;
        for (auto result : array) {
            od::value element;
            if (auto error = std::move(result).get(element)) return fail(error);
            state.pushIndex(index++);
            JSON built = build(element, depth + 1);
            if (state.failed()) return JSON();
            state.pop();
            elements_.push_back(std::move(built));
        }
        JSON::Array list(std::make_move_iterator(elements_.begin() + std::ptrdiff_t(base)),
                         std::make_move_iterator(elements_.end()));
        elements_.erase(elements_.begin() + std::ptrdiff_t(base), elements_.end());
        return JSON(std::move(list));
    }

    std::vector<JSONObject::Member> members_;
    std::vector<JSON> elements_;
};

}  // namespace

Result<JSON, DecodingError> readJSON(std::string_view bytes) {
    TreeBuilder builder;
    if (auto error = walkDocument(bytes, builder)) return fail(std::move(*error));
    // Such a number fails the document only where it is read, not in a member that a later
    // duplicate key replaces. The flat document's reading of JSON tells which, with the same
    // error; it is needed only on this rare path.
    if (builder.sawBeyondDecimal) {
        auto document = Document::parse(bytes);
        if (!document) return fail(std::move(document).error());
        auto checked = decode<JSON>(document.value().root());
        if (!checked) return fail(std::move(checked).error());
    }
    if (!builder.state.wrapped) return std::move(builder.root);
    // "1,2" arrives here as two elements of the wrapper.
    const auto& wrapper = *builder.root.asArray();
    if (wrapper.size() != 1) return fail(invalidDocument("Unexpected content after the document."));
    return wrapper.front();
}

}  // namespace Basalt
