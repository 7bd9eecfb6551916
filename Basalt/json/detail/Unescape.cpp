#include "Basalt/json/detail/Unescape.h"

namespace Basalt::detail {
namespace {

constexpr std::uint32_t replacementCharacter = 0xFFFD;

bool isHighSurrogate(std::uint32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(std::uint32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

int hexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four hex digits at p; stops at the first that is not one (the closing quote at the latest).
bool readHex4(const std::uint8_t* p, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(p[i]);
        if (digit < 0) return false;
        value = value << 4 | std::uint32_t(digit);
    }
    return true;
}

// UTF-8 in one to four bytes, chosen by range: 0xFFFD becomes EF BF BD.
std::uint8_t* appendUtf8(std::uint32_t c, std::uint8_t* out) {
    if (c < 0x80) {
        *out++ = std::uint8_t(c);
    } else if (c < 0x800) {
        *out++ = std::uint8_t(0xC0 | c >> 6);
        *out++ = std::uint8_t(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = std::uint8_t(0xE0 | c >> 12);
        *out++ = std::uint8_t(0x80 | (c >> 6 & 0x3F));
        *out++ = std::uint8_t(0x80 | (c & 0x3F));
    } else {
        *out++ = std::uint8_t(0xF0 | c >> 18);
        *out++ = std::uint8_t(0x80 | (c >> 12 & 0x3F));
        *out++ = std::uint8_t(0x80 | (c >> 6 & 0x3F));
        *out++ = std::uint8_t(0x80 | (c & 0x3F));
    }
    return out;
}

// A \u escape at p (p[0] is 'u'), and a low surrogate escape after a high one; advances p.
bool readUnicodeEscape(const std::uint8_t*& p, std::uint32_t& c) {
    if (!readHex4(p + 1, c)) return false;
    // Past the u and its four digits.
    p += 5;
    if (isHighSurrogate(c)) {
        std::uint32_t low = 0;
        if (p[0] == '\\' && p[1] == 'u' && readHex4(p + 2, low) && isLowSurrogate(low)) {
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            p += 6;
        } else {
            // The escape after an unpaired high surrogate is not consumed; the caller's loop reads
            // it next.
            c = replacementCharacter;
        }
    } else if (isLowSurrogate(c)) {
        c = replacementCharacter;
    }
    return true;
}

}  // namespace

std::uint8_t* unescapeReplacingLoneSurrogates(const std::uint8_t* source,
                                              std::uint8_t* destination) {
    const std::uint8_t* p = source;
    std::uint8_t* out = destination;
    // The closing quote ends the string; an escaped quote is consumed in the switch and never
    // reaches this test.
    while (*p != '"') {
        if (*p != '\\') {
            *out++ = *p++;
            continue;
        }
        ++p;
        switch (*p) {
            case '"':
            case '\\':
            case '/':
                *out++ = *p++;
                break;
            case 'b':
                *out++ = '\b';
                ++p;
                break;
            case 'f':
                *out++ = '\f';
                ++p;
                break;
            case 'n':
                *out++ = '\n';
                ++p;
                break;
            case 'r':
                *out++ = '\r';
                ++p;
                break;
            case 't':
                *out++ = '\t';
                ++p;
                break;
            case 'u': {
                std::uint32_t c = 0;
                if (!readUnicodeEscape(p, c)) return nullptr;
                // Six escape bytes yield at most three UTF-8 bytes, and a pair's twelve yield
                // four, so the output never outgrows the input.
                out = appendUtf8(c, out);
                break;
            }
            // Any other escape letter fails the whole string.
            default:
                return nullptr;
        }
    }
    return out;
}

std::size_t escapedStringLength(const std::uint8_t* source) {
    const std::uint8_t* p = source;
    while (*p != '"') p += *p == '\\' ? 2 : 1;
    return std::size_t(p - source);
}

}  // namespace Basalt::detail
