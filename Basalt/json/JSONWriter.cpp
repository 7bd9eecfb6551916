/*
 * Turns JSON values into compact JSON text. String literals escape only quotes, backslashes and
 * bytes below 0x20; every other byte, UTF-8 included, passes through unchanged. Both string
 * writers test eight bytes at a time with anyNeedsEscape and drop to a byte loop only for a block
 * holding something to escape, or for a tail shorter than eight. writeJSON recurses through
 * objects and arrays and writes every key and string through appendJSONString.
 */
#include "Basalt/json/JSONWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Basalt {
namespace {

constexpr char hexDigits[] = "0123456789abcdef";
constexpr std::size_t maxEscapeLength = 6;

bool needsEscape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\';
}

// The escape sequence of a character that needs one, written at out; returns its end.
char* writeEscape(unsigned char c, char* out) {
    auto two = [&](char second) {
        out[0] = '\\';
        out[1] = second;
        return out + 2;
    };
    switch (c) {
        case '"':
            return two('"');
        case '\\':
            return two('\\');
        case '\n':
            return two('n');
        case '\r':
            return two('r');
        case '\t':
            return two('t');
        case '\b':
            return two('b');
        case '\f':
            return two('f');
        default: {
            const char escape[] = {'\\', 'u', '0', '0', hexDigits[c >> 4], hexDigits[c & 0xF]};
            std::memcpy(out, escape, sizeof escape);
            return out + sizeof escape;
        }
    }
}

void appendEscaped(unsigned char c, std::string& out) {
    char escape[maxEscapeLength];
    out.append(escape, std::size_t(writeEscape(c, escape) - escape));
}

// Eight bytes at a time: is any of them a control character, a quote or a backslash?
bool anyNeedsEscape(std::uint64_t bytes) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    auto hasZero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    // A lane's high bit is set where its byte is below 0x20, and ~bytes keeps bytes from 0x80 up
    // out. A borrow only spreads upward from a lane that already matched, so the result is exact
    // as a yes or no.
    const std::uint64_t below20 = (bytes - ones * 0x20) & ~bytes & highs;
    // XOR turns a byte equal to the quote or the backslash into zero, which the zero-byte test
    // then finds.
    return (below20 | hasZero(bytes ^ (ones * '"')) | hasZero(bytes ^ (ones * '\\'))) != 0;
}

}  // namespace

void appendJSONString(std::string_view text, std::string& out) {
    // Only a lower bound: each escape still grows the string.
    out.reserve(out.size() + text.size() + 2);
    out.push_back('"');
    const char* data = text.data();
    const std::size_t size = text.size();
    // The bytes from runStart to i need no escape and are appended in one call when an escape or
    // the end is reached.
    std::size_t runStart = 0;
    std::size_t i = 0;
    while (i < size) {
        if (i + 8 <= size) {
            std::uint64_t block;
            std::memcpy(&block, data + i, 8);
            if (!anyNeedsEscape(block)) {
                i += 8;
                continue;
            }
        }
        // Reached with a block that holds something to escape, or with a tail under eight bytes.
        // For the three bytes a, quote, b: the loop appends a and then the two-byte escape, and
        // the append after the loop adds b.
        const std::size_t blockEnd = std::min(size, i + 8);
        for (; i < blockEnd; ++i) {
            unsigned char c = static_cast<unsigned char>(data[i]);
            if (!needsEscape(c)) continue;
            out.append(data + runStart, i - runStart);
            runStart = i + 1;
            appendEscaped(c, out);
        }
    }
    out.append(data + runStart, size - runStart);
    out.push_back('"');
}

char* writeJSONString(std::string_view text, char* out) {
    *out++ = '"';
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        if (i + 8 <= size) {
            std::uint64_t block;
            std::memcpy(&block, data + i, 8);
            if (!anyNeedsEscape(block)) {
                std::memcpy(out, data + i, 8);
                out += 8;
                i += 8;
                continue;
            }
        }
        // Unlike appendJSONString, each byte is copied as it is read, so there is no pending run
        // to flush.
        const std::size_t blockEnd = std::min(size, i + 8);
        for (; i < blockEnd; ++i) {
            const auto c = static_cast<unsigned char>(data[i]);
            if (needsEscape(c)) {
                out = writeEscape(c, out);
            } else {
                *out++ = char(c);
            }
        }
    }
    *out++ = '"';
    return out;
}

void writeJSON(const JSON& value, std::string& out) {
    switch (value.kind()) {
        case JSON::Kind::string:
            appendJSONString(*value.asString(), out);
            return;
        case JSON::Kind::number:
            value.asNumber()->appendTo(out);
            return;
        case JSON::Kind::boolean:
            out.append(*value.asBool() ? "true" : "false");
            return;
        case JSON::Kind::null:
            out.append("null");
            return;
        // Members are written in the order the object yields them, comma-separated, with no
        // whitespace.
        case JSON::Kind::object: {
            out.push_back('{');
            bool first = true;
            for (const auto& [key, member] : *value.asObject()) {
                if (!first) out.push_back(',');
                first = false;
                appendJSONString(key, out);
                out.push_back(':');
                writeJSON(member, out);
            }
            out.push_back('}');
            return;
        }
        case JSON::Kind::array: {
            out.push_back('[');
            bool first = true;
            for (const auto& element : *value.asArray()) {
                if (!first) out.push_back(',');
                first = false;
                writeJSON(element, out);
            }
            out.push_back(']');
            return;
        }
    }
}

std::string writeJSON(const JSON& value) {
    std::string out;
    writeJSON(value, out);
    return out;
}

}  // namespace Basalt
