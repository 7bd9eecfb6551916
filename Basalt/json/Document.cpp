#include "Basalt/json/Document.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Basalt/json/JSONWriter.h"
#include "Basalt/json/detail/ThreadSpare.h"
#include "Basalt/json/detail/Unescape.h"
#include "Basalt/json/detail/Walk.h"

namespace Basalt {
namespace {

// A thread keeps the buffers of its last parse up to these sizes, to parse the next response
// without mapping fresh pages; a larger response's buffers are freed with it, so that one huge
// response never pins its memory for the thread's life.
constexpr std::size_t retainedInputBytes = std::size_t(4) << 20;
constexpr std::size_t retainedDocumentBytes = std::size_t(32) << 20;

template <typename T>
std::size_t capacityBytes(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}

}  // namespace

struct Document::Spare {
    std::unique_ptr<char[]> text;
    std::size_t textCapacity = 0;
    std::vector<Node> nodes;
    std::vector<Decimal> numbers;
    std::vector<std::uint32_t> elements;
    std::vector<Member> members;
    std::vector<std::uint32_t> index;
    std::vector<Span> writtenAt;

    std::size_t bytes() const {
        return textCapacity + capacityBytes(nodes) + capacityBytes(numbers) +
               capacityBytes(elements) + capacityBytes(members) + capacityBytes(index) +
               capacityBytes(writtenAt);
    }
};

Document::~Document() {
    if (text_) leaveSpare();
}

void Document::leaveSpare() {
    auto spare = std::make_unique<Spare>(
        Spare{std::move(text_), textCapacity_, std::move(nodes_), std::move(numbers_),
              std::move(elements_), std::move(members_), std::move(index_), std::move(writtenAt_)});
    if (spare->bytes() > retainedDocumentBytes) return;
    detail::ThreadSpare<Spare>::keep(std::move(spare));
}

void Document::takeSpare() {
    auto spare = detail::ThreadSpare<Spare>::take();
    if (!spare) return;
    text_ = std::move(spare->text);
    textCapacity_ = spare->textCapacity;
    nodes_ = std::move(spare->nodes);
    numbers_ = std::move(spare->numbers);
    elements_ = std::move(spare->elements);
    members_ = std::move(spare->members);
    index_ = std::move(spare->index);
    writtenAt_ = std::move(spare->writtenAt);
    nodes_.clear();
    numbers_.clear();
    elements_.clear();
    members_.clear();
    index_.clear();
    writtenAt_.clear();
}

// The written text, in a buffer that grows by half when a node does not fit: a node's room is
// checked once, its bytes then go in without further checks.
class Document::Writer {
public:
    explicit Writer(std::size_t capacity)
        : buffer_(std::make_shared_for_overwrite<char[]>(capacity)), capacity_(capacity) {}

    std::size_t size() const { return size_; }
    // Where at least `length` more bytes go; `wrote` then takes the end of what was written.
    [[gnu::always_inline]] char* room(std::size_t length) {
        if (capacity_ - size_ < length) [[unlikely]]
            grow(length);
        return buffer_.get() + size_;
    }
    [[gnu::always_inline]] void wrote(const char* end) { size_ = std::size_t(end - buffer_.get()); }
    [[gnu::always_inline]] void put(char c) { *room(1) = c, ++size_; }
    [[gnu::always_inline]] void put(std::string_view text) {
        std::memcpy(room(text.size()), text.data(), text.size());
        size_ += text.size();
    }
    // Drops what was written from `size` on, to write it again.
    void rewind(std::size_t size) { size_ = size; }
    std::string& numberScratch() { return number_; }
    std::shared_ptr<const char[]> finish() { return std::move(buffer_); }

private:
    [[gnu::noinline]] void grow(std::size_t length) {
        const std::size_t capacity = std::max(capacity_ + capacity_ / 2, size_ + length);
        auto larger = std::make_shared_for_overwrite<char[]>(capacity);
        std::memcpy(larger.get(), buffer_.get(), size_);
        buffer_ = std::move(larger);
        capacity_ = capacity;
    }

    std::shared_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t size_ = 0;
    std::string number_;
};

// Builds a Document from simdjson's first stage (the positions of every structural character
// and scalar, found with SIMD, UTF-8 validated) with a recursive descent of our own: the second
// stage of simdjson's DOM parser would turn numbers into binary floats and lose digits.
class DocumentBuilder {
public:
    // What a parse needs only while it runs, kept per thread between parses.
    struct Scratch {
        std::unique_ptr<char[]> input;  // the bytes with simdjson's padding after them
        std::size_t inputCapacity = 0;
        simdjson::dom::parser parser;
        std::vector<Document::Member> members;
        std::vector<std::uint32_t> elements;

        std::string_view pad(std::string_view bytes) {
            const std::size_t needed = bytes.size() + simdjson::SIMDJSON_PADDING;
            if (inputCapacity < needed) {
                input = std::make_unique_for_overwrite<char[]>(needed);
                inputCapacity = needed;
            }
            std::memcpy(input.get(), bytes.data(), bytes.size());
            std::memset(input.get() + bytes.size(), 0, simdjson::SIMDJSON_PADDING);
            return std::string_view(input.get(), bytes.size());
        }
    };

    static Result<Document, DecodingError> parse(std::string_view bytes, Scratch& scratch) {
        auto& parser = scratch.parser;
        if (!parser.implementation || parser.capacity() < bytes.size()) {
            if (auto error = parser.allocate(bytes.size())) {
                return Basalt::fail(detail::invalidDocument(simdjson::error_message(error)));
            }
        }
        const std::string_view input = scratch.pad(bytes);
        auto error =
            parser.implementation->stage1(reinterpret_cast<const std::uint8_t*>(input.data()),
                                          input.size(), simdjson::stage1_mode::regular);
        if (error == simdjson::EMPTY)
            return Basalt::fail(detail::invalidDocument("The document is empty."));
        if (error) return Basalt::fail(detail::invalidDocument(simdjson::error_message(error)));
        Document document;
        DocumentBuilder builder(document, input, scratch);
        if (auto failure = builder.build()) return Basalt::fail(std::move(*failure));
        return document;
    }

    DocumentBuilder(Document& document, std::string_view input, Scratch& scratch)
        : doc_(document),
          buffer_(reinterpret_cast<const std::uint8_t*>(input.data())),
          length_(input.size()),
          implementation_(*scratch.parser.implementation),
          structurals_(implementation_.structural_indexes.get()),
          count_(implementation_.n_structural_indexes),
          members_(scratch.members),
          elements_(scratch.elements),
          // Written text is rarely longer than the input: room for it up front spares regrowth.
          out_(length_ + 64) {
        doc_.takeSpare();
        // Unescaped text is never longer than the input; the string parser may write a block
        // past the end of what it unescapes.
        const std::size_t textNeeded = length_ + simdjson::SIMDJSON_PADDING;
        if (doc_.textCapacity_ < textNeeded) {
            doc_.text_ = std::make_unique_for_overwrite<char[]>(textNeeded);
            doc_.textCapacity_ = textNeeded;
        }
        // A value takes two structurals at least (itself, and the comma or bracket after it),
        // a member four: these bounds never need to grow. Only what is used is ever touched.
        doc_.nodes_.reserve(count_ / 2 + 1);
        doc_.writtenAt_.reserve(count_ / 2 + 1);
        doc_.members_.reserve(count_ / 4 + 1);
        doc_.elements_.reserve(count_ / 2 + 1);
        members_.clear();
        elements_.clear();
        members_.reserve(count_ / 4 + 1);
        elements_.reserve(count_ / 2 + 1);
    }

    std::optional<DecodingError> build() {
        if (count_ == 0) return detail::invalidDocument("The document is empty.");
        doc_.root_ = value(0);
        if (failed()) {
            CodingPath path(reversedPath_.rbegin(), reversedPath_.rend());
            return DecodingError::dataCorrupted({std::move(path), std::move(*error_), nullptr});
        }
        if (position_ != count_) {
            return detail::invalidDocument("Unexpected content after the document.");
        }
        doc_.written_ = out_.finish();
        return std::nullopt;
    }

private:
    struct Text {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        bool plain = false;  // no character that writing escapes
    };

    char current() const { return char(buffer_[structurals_[position_]]); }
    bool atEnd() const { return position_ >= count_; }

    bool failed() const { return error_.has_value(); }
    std::uint32_t failWith(std::string description) {
        if (!error_) error_ = std::move(description);
        return 0;
    }
    std::uint32_t fail(const char* what) {
        return failWith(std::string(detail::invalidJSON) + " " + what);
    }

    // A node whose text was written from `writtenFrom` up to here.
    std::uint32_t add(Document::Node node, std::size_t writtenFrom) {
        doc_.nodes_.push_back(node);
        doc_.writtenAt_.push_back({writtenFrom, out_.size() - writtenFrom});
        return std::uint32_t(doc_.nodes_.size() - 1);
    }

    void write(const Text& text) {
        Document::writeString(doc_.text(text.offset, text.length), text.plain, out_);
    }

    std::uint32_t value(int depth) {
        if (atEnd()) return fail("The document ends too early.");
        switch (current()) {
            case '{':
                return object(depth);
            case '[':
                return array(depth);
            case '"': {
                const Text text = string();
                if (failed()) return 0;
                const std::size_t from = out_.size();
                write(text);
                return add({JSON::Kind::string, text.offset, text.length,
                            text.plain ? Document::plainText : 0},
                           from);
            }
            case 't':
                return literal("true", {JSON::Kind::boolean, 1});
            case 'f':
                return literal("false", {JSON::Kind::boolean, 0});
            case 'n':
                return literal("null", {JSON::Kind::null});
            default:
                return number();
        }
    }

    // The text of the scalar at the current position: up to the next structural, trimmed.
    std::string_view token() const {
        const std::uint32_t start = structurals_[position_];
        const std::size_t end = position_ + 1 < count_ ? structurals_[position_ + 1] : length_;
        std::string_view text(reinterpret_cast<const char*>(buffer_) + start, end - start);
        return detail::trimTrailingWhitespace(text);
    }

    template <std::size_t N>
    std::uint32_t literal(const char (&expected)[N], Document::Node node) {
        const std::string_view word(expected, N - 1);
        if (!isToken(word)) return fail("Invalid literal.");
        ++position_;
        const std::size_t from = out_.size();
        out_.put(word);
        return add(node, from);
    }

    // Whether the scalar at the current position is `word`, whitespace at most after it. The
    // padding after the input makes the comparison safe near its end.
    bool isToken(std::string_view word) const {
        const std::uint8_t* start = buffer_ + structurals_[position_];
        if (std::memcmp(start, word.data(), word.size()) != 0) return false;
        // No structural lies inside a matching word: the next one is after it.
        const std::uint8_t* end =
            buffer_ + (position_ + 1 < count_ ? structurals_[position_ + 1] : length_);
        for (const std::uint8_t* at = start + word.size(); at < end; ++at) {
            if (!detail::isJSONWhitespace(char(*at))) return false;
        }
        return true;
    }

    std::uint32_t number() {
        std::string_view text = token();
        auto parsed = Decimal::parse(text);
        if (!parsed && parsed.error() == DecimalError::outOfRange) return numberToken(text);
        if (!parsed) {
            return failWith(std::string(detail::invalidJSON) + " Invalid number '" +
                            std::string(text) + "'.");
        }
        ++position_;
        doc_.numbers_.push_back(parsed.value());
        const std::size_t from = out_.size();
        if (writtenAsItStands(text)) {
            out_.put(text);
        } else {
            std::string& written = out_.numberScratch();
            written.clear();
            parsed.value().appendTo(written);
            out_.put(written);
        }
        return add({JSON::Kind::number, std::uint32_t(doc_.numbers_.size() - 1)}, from);
    }

    // An integer of a few digits, as most of the service's numbers are, is written as it
    // stands; "-0" is written "0".
    static bool writtenAsItStands(std::string_view number) {
        const std::size_t sign = number.front() == '-' ? 1 : 0;
        const std::size_t digits = number.size() - sign;
        if (digits == 0 || digits > 18) return false;
        if (number[sign] == '0') return number.size() == 1;
        return std::all_of(number.begin() + std::ptrdiff_t(sign), number.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    }

    // A number the decimal type cannot hold fails only the reader that asks for its value: its
    // text is kept beside the strings.
    std::uint32_t numberToken(std::string_view text) {
        ++position_;
        auto offset = std::uint32_t(textEnd_);
        std::memcpy(doc_.text_.get() + textEnd_, text.data(), text.size());
        textEnd_ += text.size();
        const std::size_t from = out_.size();
        out_.put(text);
        return add({JSON::Kind::number, offset, std::uint32_t(text.size()), Document::heldAsToken},
                   from);
    }

    const char* sourceOfString() const {
        return reinterpret_cast<const char*>(buffer_) + structurals_[position_] + 1;
    }

    // A key without escapes is read where it stands in the input, whose padding makes eight
    // bytes safe to load: its unescaped copy was just written in wide stores, which a narrower
    // load would wait for.
    std::uint64_t prefixOf(const Text& key, const char* source) const {
        if (key.plain) return Document::firstEightOf(source, key.length);
        return Document::prefixOf(doc_.text(key.offset, key.length));
    }

    // Unescapes the string at the current position into the document's text.
    Text string() {
        auto* destination = reinterpret_cast<std::uint8_t*>(doc_.text_.get()) + textEnd_;
        const std::uint8_t* source = buffer_ + structurals_[position_] + 1;
        std::uint8_t* end = implementation_.parse_string(source, destination);
        // simdjson refuses a lone surrogate escape; it reads as U+FFFD instead.
        if (!end) end = detail::unescapeReplacingLoneSurrogates(source, destination);
        if (!end) {
            fail("Invalid escape in a string.");
            return {};
        }
        const auto length = std::uint32_t(end - destination);
        const bool plain = copiedAsItStands(source, length);
        ++position_;
        const Text text{std::uint32_t(textEnd_), length, plain};
        textEnd_ += length;
        return text;
    }

    // True when the string at source had no escape: the first stage admits no control character
    // either, so writing it back escapes nothing. An escape makes the text shorter than its
    // source, so without one the text ends at the closing quote, which only whitespace separates
    // from the next structural.
    bool copiedAsItStands(const std::uint8_t* source, std::uint32_t length) const {
        const std::uint8_t* quote = source + length;
        if (*quote != '"') return false;
        const std::size_t next = position_ + 1 < count_ ? structurals_[position_ + 1] : length_;
        for (const std::uint8_t* at = quote + 1; at < buffer_ + next; ++at) {
            if (!detail::isJSONWhitespace(char(*at))) return false;
        }
        return true;
    }

    bool enter(int depth) {
        if (depth < maxJSONDepth) return true;
        failWith(std::string(detail::invalidJSON) + " Nesting is deeper than " +
                 std::to_string(maxJSONDepth) + " levels.");
        return false;
    }

    std::uint32_t object(int depth) {
        if (!enter(depth)) return 0;
        const std::size_t from = out_.size();
        const auto firstNode = std::uint32_t(doc_.nodes_.size());
        out_.put('{');
        ++position_;  // {
        const std::size_t base = members_.size();
        if (!atEnd() && current() == '}') {
            ++position_;
        } else {
            while (true) {
                if (atEnd() || current() != '"') return fail("Expected a member name.");
                const char* source = sourceOfString();
                const Text key = string();
                if (failed()) return 0;
                if (atEnd() || current() != ':') return fail("Expected ':' after a member name.");
                ++position_;
                if (members_.size() != base) out_.put(',');
                write(key);
                out_.put(':');
                std::uint32_t node = value(depth + 1);
                if (failed()) {
                    // The path is gathered as the failure unwinds: nothing to keep on success.
                    reversedPath_.push_back(CodingKey::member(doc_.text(key.offset, key.length)));
                    return 0;
                }
                members_.push_back(
                    {prefixOf(key, source), key.offset, key.length, node, false, key.plain});
                if (atEnd()) return fail("The document ends inside an object.");
                const char next = current();
                ++position_;
                if (next == '}') break;
                if (next != ',') return fail("Expected ',' or '}' after an object member.");
            }
        }
        out_.put('}');
        auto first = std::uint32_t(doc_.members_.size());
        auto count = std::uint32_t(members_.size() - base);
        doc_.members_.insert(doc_.members_.end(), members_.begin() + std::ptrdiff_t(base),
                             members_.end());
        members_.resize(base);
        const Index index = indexMembers(first, count);
        const std::uint32_t node = add({JSON::Kind::object, first, count, index.offset}, from);
        if (index.shadows) writeAgain(node, firstNode, from);
        return node;
    }

    // An object with a duplicate key is written again without the earlier member. Nodes of
    // the object that the written text no longer holds keep no span.
    void writeAgain(std::uint32_t object, std::uint32_t firstNode, std::size_t from) {
        std::fill(doc_.writtenAt_.begin() + firstNode, doc_.writtenAt_.end(), Document::Span{0, 0});
        out_.rewind(from);
        doc_.write(object, out_);
    }

    std::uint32_t array(int depth) {
        if (!enter(depth)) return 0;
        const std::size_t from = out_.size();
        out_.put('[');
        ++position_;  // [
        const std::size_t base = elements_.size();
        if (!atEnd() && current() == ']') {
            ++position_;
        } else {
            int index = 0;
            while (true) {
                if (index != 0) out_.put(',');
                std::uint32_t node = value(depth + 1);
                if (failed()) {
                    reversedPath_.push_back(CodingKey::index(index));
                    return 0;
                }
                ++index;
                elements_.push_back(node);
                if (atEnd()) return fail("The document ends inside an array.");
                const char next = current();
                ++position_;
                if (next == ']') break;
                if (next != ',') return fail("Expected ',' or ']' after an array element.");
            }
        }
        out_.put(']');
        auto first = std::uint32_t(doc_.elements_.size());
        auto count = std::uint32_t(elements_.size() - base);
        doc_.elements_.insert(doc_.elements_.end(), elements_.begin() + std::ptrdiff_t(base),
                              elements_.end());
        elements_.resize(base);
        return add({JSON::Kind::array, first, count, 0}, from);
    }

    struct Index {
        std::uint32_t offset = 0;  // of the hash index + 1, or 0 without one
        bool shadows = false;      // some member has a later duplicate
    };

    // Marks members shadowed by a later one of the same key; objects with many members also get
    // a hash index for lookups.
    Index indexMembers(std::uint32_t first, std::uint32_t count) {
        Document::Member* members = doc_.members_.data() + first;
        Index result;
        if (count <= smallObject) {
            for (std::uint32_t i = 0; i < count; ++i) {
                for (std::uint32_t j = i + 1; j < count; ++j) {
                    if (doc_.sameKey(members[i], members[j])) {
                        members[i].shadowed = true;
                        result.shadows = true;
                        break;
                    }
                }
            }
            return result;
        }
        // Layout: the slot count (a power of two, at least twice the members), then the slotCount,
        // each a member position + 1 or 0 when empty. Probing is linear.
        std::uint32_t slotCount = 32;
        while (slotCount < 2 * count) slotCount *= 2;
        const auto start = std::uint32_t(doc_.index_.size());
        doc_.index_.resize(start + 1 + slotCount, 0);
        doc_.index_[start] = slotCount;
        std::uint32_t* table = doc_.index_.data() + start + 1;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t slot = doc_.hashOf(members[i]) & (slotCount - 1);
            while (table[slot] != 0 && !doc_.sameKey(members[table[slot] - 1], members[i])) {
                slot = (slot + 1) & (slotCount - 1);
            }
            // A later duplicate takes the earlier one's place.
            if (table[slot] != 0) {
                members[table[slot] - 1].shadowed = true;
                result.shadows = true;
            }
            table[slot] = i + 1;
        }
        result.offset = start + 1;
        return result;
    }

    static constexpr std::uint32_t smallObject = 12;

    Document& doc_;
    const std::uint8_t* buffer_;
    std::size_t length_;
    simdjson::internal::dom_parser_implementation& implementation_;
    const std::uint32_t* structurals_;
    std::uint32_t count_;
    std::uint32_t position_ = 0;
    std::size_t textEnd_ = 0;
    // The first error, and the steps to it gathered innermost first.
    std::optional<std::string> error_;
    std::vector<CodingKey> reversedPath_;
    // Members and elements of the objects and arrays still open.
    std::vector<Document::Member>& members_;
    std::vector<std::uint32_t>& elements_;
    Document::Writer out_;
};

Result<Document, DecodingError> Document::parse(std::string_view bytes) {
    if (std::all_of(bytes.begin(), bytes.end(), detail::isJSONWhitespace)) {
        return fail(detail::invalidDocument("The document is empty."));
    }
    using Scratch = DocumentBuilder::Scratch;
    auto scratch = detail::ThreadSpare<Scratch>::take();
    if (!scratch) scratch = std::make_unique<Scratch>();
    auto result = DocumentBuilder::parse(bytes, *scratch);
    if (bytes.size() <= retainedInputBytes) detail::ThreadSpare<Scratch>::keep(std::move(scratch));
    return result;
}

Document Document::fromJSON(const JSON& value) {
    return parse(writeJSON(value)).value();
}

std::uint32_t Document::hashOf(std::uint64_t prefix, std::string_view key) {
    // The first eight bytes, the last eight and the length tell the service's keys apart.
    std::uint64_t suffix = 0;
    if (key.size() > 8) std::memcpy(&suffix, key.data() + key.size() - 8, 8);
    std::uint64_t h = (prefix ^ (suffix * 0x9E3779B97F4A7C15ULL)) + key.size();
    h *= 0xFF51AFD7ED558CCDULL;
    return std::uint32_t(h >> 32);
}

std::uint64_t Document::prefixOf(std::string_view key) {
    // Zero-filled past a short key; read as big-endian, the first byte is the most significant.
    // Built in a register: bytes stored one by one and read back as a word would stall.
    if (key.size() >= 8) return firstEightOf(key.data(), 8);
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < key.size(); ++i) {
        prefix |= std::uint64_t(static_cast<unsigned char>(key[i])) << (56 - 8 * i);
    }
    return prefix;
}

std::uint64_t Document::firstEightOf(const char* text, std::size_t length) {
    std::uint64_t word = 0;
    std::memcpy(&word, text, 8);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    if (length >= 8) return word;
    return length == 0 ? 0 : word & ~std::uint64_t(0) << (64 - 8 * length);
}

RawData Document::rawData(std::uint32_t node) const {
    const Span& span = writtenAt_[node];
    return RawData(written_, std::string_view(written_.get() + span.offset, span.length));
}

std::optional<TextRange> Document::memberValueRange(std::uint32_t node,
                                                    std::string_view key) const {
    const Node& object = nodes_[node];
    if (object.kind != JSON::Kind::object) return std::nullopt;
    const Span& whole = writtenAt_[node];
    for (std::uint32_t i = 0; i < object.count; ++i) {
        const Member& member = members_[object.first + i];
        // A shadowed member is not written; the later one of its key is.
        if (member.shadowed || this->key(member) != key) continue;
        const Span& value = writtenAt_[member.node];
        if (value.length == 0) return std::nullopt;
        return TextRange{value.offset - whole.offset, value.length};
    }
    return std::nullopt;
}

void Document::write(std::uint32_t index, Writer& out) {
    const std::size_t start = out.size();
    writeValue(index, out);
    writtenAt_[index] = {start, out.size() - start};
}

void Document::writeString(std::string_view text, bool plain, Writer& out) {
    if (!plain) {
        // An escape is six bytes at most.
        out.wrote(writeJSONString(text, out.room(6 * text.size() + 2)));
        return;
    }
    char* at = out.room(text.size() + 2);
    *at++ = '"';
    std::memcpy(at, text.data(), text.size());
    at += text.size();
    *at++ = '"';
    out.wrote(at);
}

void Document::writeValue(std::uint32_t index, Writer& out) {
    const Node& node = nodes_[index];
    switch (node.kind) {
        case JSON::Kind::string:
            writeString(text(node.first, node.count), node.extra == plainText, out);
            return;
        case JSON::Kind::number:
            if (node.extra == heldAsToken) {
                out.put(text(node.first, node.count));
            } else {
                std::string& number = out.numberScratch();
                number.clear();
                numbers_[node.first].appendTo(number);
                out.put(number);
            }
            return;
        case JSON::Kind::boolean:
            out.put(node.first ? std::string_view("true") : std::string_view("false"));
            return;
        case JSON::Kind::null:
            out.put(std::string_view("null"));
            return;
        case JSON::Kind::array: {
            out.put('[');
            for (std::uint32_t i = 0; i < node.count; ++i) {
                if (i) out.put(',');
                write(elements_[node.first + i], out);
            }
            out.put(']');
            return;
        }
        case JSON::Kind::object: {
            out.put('{');
            bool first = true;
            for (std::uint32_t i = 0; i < node.count; ++i) {
                const Member& member = members_[node.first + i];
                if (member.shadowed) continue;
                if (!first) out.put(',');
                first = false;
                writeString(key(member), member.plainKey, out);
                out.put(':');
                write(member.node, out);
            }
            out.put('}');
            return;
        }
    }
}

JSON::Kind NodeRef::kind() const {
    return document_->nodes_[index_].kind;
}

std::optional<std::string_view> NodeRef::asString() const {
    const auto& node = document_->nodes_[index_];
    if (node.kind != JSON::Kind::string) return std::nullopt;
    return document_->text(node.first, node.count);
}

std::optional<Decimal> NodeRef::asNumber() const {
    const auto& node = document_->nodes_[index_];
    if (node.kind != JSON::Kind::number || node.extra == Document::heldAsToken) return std::nullopt;
    return document_->numbers_[node.first];
}

std::optional<std::string_view> NodeRef::numberBeyondDecimal() const {
    const auto& node = document_->nodes_[index_];
    if (node.kind != JSON::Kind::number || node.extra != Document::heldAsToken) return std::nullopt;
    return document_->text(node.first, node.count);
}

std::optional<bool> NodeRef::asBool() const {
    const auto& node = document_->nodes_[index_];
    if (node.kind != JSON::Kind::boolean) return std::nullopt;
    return node.first != 0;
}

std::uint32_t NodeRef::size() const {
    const auto& node = document_->nodes_[index_];
    return node.kind == JSON::Kind::array || node.kind == JSON::Kind::object ? node.count : 0;
}

NodeRef NodeRef::element(std::uint32_t position) const {
    const auto& node = document_->nodes_[index_];
    return NodeRef(document_, document_->elements_[node.first + position]);
}

std::optional<NodeRef> NodeRef::find(std::string_view key) const {
    const auto& node = document_->nodes_[index_];
    if (node.kind != JSON::Kind::object) return std::nullopt;
    const Document::Member* members = document_->members_.data() + node.first;
    const std::uint64_t prefix = Document::prefixOf(key);
    if (node.extra == 0) {
        // The last match is the one that counts.
        for (std::uint32_t i = node.count; i-- > 0;) {
            if (members[i].keyPrefix == prefix && members[i].keyLength == key.size() &&
                Document::sameAfterPrefix(document_->key(members[i]), key)) {
                return NodeRef(document_, members[i].node);
            }
        }
        return std::nullopt;
    }
    const std::uint32_t* index = document_->index_.data() + node.extra - 1;
    const std::uint32_t slotCount = index[0];
    const std::uint32_t* table = index + 1;
    std::uint32_t slot = Document::hashOf(prefix, key) & (slotCount - 1);
    while (table[slot] != 0) {
        const auto& member = members[table[slot] - 1];
        if (member.keyPrefix == prefix && member.keyLength == key.size() &&
            Document::sameAfterPrefix(document_->key(member), key)) {
            return NodeRef(document_, member.node);
        }
        slot = (slot + 1) & (slotCount - 1);
    }
    return std::nullopt;
}

}  // namespace Basalt
