/*
 * Turns x-ratelimit-* response headers into a RateLimitInfo, and renders that info and each
 * RedditError case as log text. fromHeaders parses through parseNumber, which rejects any failed
 * or partial parse, so one bad header yields no reading at all. The rateLimit case of
 * localizedDescription embeds the info's own description.
 */
#include "Threadwork/client/RedditError.h"

#include <charconv>

namespace Threadwork {
namespace {

template <typename T>
std::optional<T> parseNumber(const QByteArray& text) {
    T value{};
    const char* begin = text.constData();
    const char* end = begin + text.size();
    auto [ptr, error] = std::from_chars(begin, end, value);
    // A number followed by anything else, such as "12s", fails here rather than parsing as 12.
    if (error != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<RateLimitInfo> RateLimitInfo::fromHeaders(const Http::HttpResponse& response) {
    auto remaining = response.header("x-ratelimit-remaining");
    auto used = response.header("x-ratelimit-used");
    auto reset = response.header("x-ratelimit-reset");
    if (!remaining || !used || !reset) return std::nullopt;
    auto r = parseNumber<float>(remaining->trimmed());
    auto u = parseNumber<std::int64_t>(used->trimmed());
    auto s = parseNumber<std::int64_t>(reset->trimmed());
    if (!r || !u || !s) return std::nullopt;
    return RateLimitInfo{*r, *u, *s};
}

std::string RateLimitInfo::description() const {
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, remaining).ptr;
    std::string text(buffer, end);
    // The shortest form may lack a decimal point: 598 prints as "598" and becomes "598.0", while
    // "1e+20", "inf" and "nan" are left as they are.
    if (text.find_first_of(".eE") == std::string::npos && text.find("inf") == std::string::npos &&
        text.find("nan") == std::string::npos) {
        text += ".0";
    }
    return "used " + std::to_string(used) + "; remaining " + text + "; reset in " +
           std::to_string(reset) + " seconds";
}

std::string RedditError::localizedDescription() const {
    switch (kind) {
        case Kind::decode:
            return "decode(" + (decodingError ? decodingError->description() : "") + ")";
        case Kind::network:
            return "network(" + (networkError ? networkError->description() : "") + ")";
        case Kind::rateLimit:
            return "rateLimit(endpoint: \"" + endpoint + "\", info: " +
                   (info ? "RateLimitInfo(" + info->description() + ")" : std::string("nil")) + ")";
        case Kind::redditIsOnFire:
            return "redditIsOnFire";
        case Kind::cancelled:
            return "cancelled";
        case Kind::emptyAnswer:
            return "emptyAnswer";
        case Kind::store:
            return "store(" + detail + ")";
    }
    // Reached only for a kind value outside the enumerators, since every listed case returns.
    return "unknown";
}

}  // namespace Threadwork
