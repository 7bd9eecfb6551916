#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Basalt/Result.h"
#include "Basalt/json/DecodingError.h"
#include "Basalt/json/JSON.h"
#include "Basalt/json/RawData.h"

namespace Basalt {

class Document;

// A value inside a parsed document; a cheap handle, valid while the document lives.
class NodeRef {
public:
    NodeRef() = default;
    NodeRef(const Document* document, std::uint32_t index) : document_(document), index_(index) {}

    JSON::Kind kind() const;
    bool isNull() const { return kind() == JSON::Kind::null; }
    bool isString() const { return kind() == JSON::Kind::string; }
    bool isNumber() const { return kind() == JSON::Kind::number; }
    bool isBool() const { return kind() == JSON::Kind::boolean; }
    bool isObject() const { return kind() == JSON::Kind::object; }
    bool isArray() const { return kind() == JSON::Kind::array; }

    std::optional<std::string_view> asString() const;
    // Nothing for a number beyond Decimal's range: see numberBeyondDecimal.
    std::optional<Decimal> asNumber() const;
    // The text of a number that Decimal cannot hold (1e300, 40 digits). The document keeps it so
    // that only a reader asking for its value fails, not the whole document.
    std::optional<std::string_view> numberBeyondDecimal() const;
    std::optional<bool> asBool() const;

    // Arrays: the element count. Objects: the member count, later duplicates of a key included.
    std::uint32_t size() const;
    NodeRef element(std::uint32_t position) const;
    // The member of that key (the later one of duplicates), if this is an object that has it.
    std::optional<NodeRef> find(std::string_view key) const;
    // Object members in document order, each key once (the later duplicate wins).
    template <typename F>
    void forEachMember(F&& visit) const;

    const Document* document() const { return document_; }
    std::uint32_t index() const { return index_; }

private:
    const Document* document_ = nullptr;
    std::uint32_t index_ = 0;
};

// A parsed JSON document held flat: one array of nodes, strings in one buffer, no allocation per
// value. Decoders read records straight from it.
class Document {
public:
    // Same rules and errors as readJSON, but for a number beyond Decimal's range: that is kept
    // as its text (NodeRef::numberBeyondDecimal), so that it fails only a reader of its value.
    static Result<Document, DecodingError> parse(std::string_view bytes);
    static Document fromJSON(const JSON& value);

    Document(Document&&) noexcept = default;
    Document& operator=(Document&&) noexcept = default;
    // Hands its buffers to the next document parsed on this thread (ThreadSpare).
    ~Document();

    NodeRef root() const { return NodeRef(this, root_); }

    // Compact JSON text of a node, written anew. The whole document is written once, as it is
    // parsed; every node's text is a slice of that one buffer, however deeply records nest.
    RawData rawData(std::uint32_t node) const;
    // Where the value of that member lies in an object's written text.
    std::optional<TextRange> memberValueRange(std::uint32_t node, std::string_view key) const;

private:
    friend class NodeRef;
    friend class DocumentBuilder;
    Document() = default;

    // The buffers of a document gone, kept for the next one parsed on the same thread: their
    // pages are already mapped.
    struct Spare;
    void takeSpare();
    void leaveSpare();

    struct Node {
        JSON::Kind kind;
        std::uint32_t first = 0;  // string, number held as token: text offset; other number:
                                  // numbers_ index; bool: 0/1; array: elements_ offset; object:
                                  // members_ offset
        std::uint32_t count = 0;  // string, token: length; array/object: element or member count
        std::uint32_t extra = 0;  // object with many members: index_ offset + 1, else 0;
                                  // number: heldAsToken when beyond Decimal; string:
                                  // plainText when writing it escapes nothing
    };
    static constexpr std::uint32_t heldAsToken = 1;
    static constexpr std::uint32_t plainText = 1;
    struct Member {
        std::uint64_t
            keyPrefix;  // the key's first eight bytes, big-endian: most comparisons end here
        std::uint32_t keyOffset;
        std::uint32_t keyLength;
        std::uint32_t node;
        bool shadowed;  // a later member has the same key
        bool plainKey;  // writing the key escapes nothing
    };
    static std::uint64_t prefixOf(std::string_view key);
    // The prefix of a key of `length` bytes at `text`, from which eight bytes can be read.
    static std::uint64_t firstEightOf(const char* text, std::size_t length);
    static std::uint32_t hashOf(std::uint64_t prefix, std::string_view key);
    std::uint32_t hashOf(const Member& m) const { return hashOf(m.keyPrefix, key(m)); }
    bool sameKey(const Member& a, const Member& b) const {
        return a.keyPrefix == b.keyPrefix && a.keyLength == b.keyLength &&
               sameAfterPrefix(key(a), key(b));
    }
    // For keys of one length and prefix: the prefix holds all of a key up to eight bytes long.
    static bool sameAfterPrefix(std::string_view a, std::string_view b) {
        return a.size() <= 8 || std::memcmp(a.data() + 8, b.data() + 8, a.size() - 8) == 0;
    }

    std::string_view text(std::uint32_t offset, std::uint32_t length) const {
        return std::string_view(text_.get() + offset, length);
    }
    std::string_view key(const Member& m) const { return text(m.keyOffset, m.keyLength); }
    // Writes a node and notes where its text lies.
    class Writer;
    void write(std::uint32_t node, Writer& out);
    void writeValue(std::uint32_t node, Writer& out);
    static void writeString(std::string_view text, bool plain, Writer& out);

    std::unique_ptr<char[]> text_;  // unescaped strings and keys, not zero-filled
    std::size_t textCapacity_ = 0;
    std::vector<Node> nodes_;
    std::vector<Decimal> numbers_;
    std::vector<std::uint32_t> elements_;
    std::vector<Member> members_;
    std::vector<std::uint32_t> index_;  // hash indexes of objects with many members
    std::uint32_t root_ = 0;

    // The document written anew, and where each node's text lies in it.
    struct Span {
        std::uint64_t offset;
        std::uint64_t length;
    };
    std::shared_ptr<const char[]> written_;
    std::vector<Span> writtenAt_;
};

template <typename F>
void NodeRef::forEachMember(F&& visit) const {
    if (!isObject()) return;
    const auto& node = document_->nodes_[index_];
    for (std::uint32_t i = 0; i < node.count; ++i) {
        const auto& member = document_->members_[node.first + i];
        if (member.shadowed) continue;
        visit(document_->key(member), NodeRef(document_, member.node));
    }
}

}  // namespace Basalt
