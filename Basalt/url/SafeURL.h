#pragma once

#include <QString>
#include <QUrl>
#include <atomic>
#include <optional>
#include <string>

#include "Basalt/json/Coding.h"

namespace Basalt {

// The tolerant parse: the text as a URL if it parses strictly, else its percent-encoded form
// (query-allowed set) if that parses strictly, else nothing.
std::optional<QUrl> unsafeString(const QString& text);

// URL text as received, with the address it yields under the tolerant parse.
class SafeURL {
public:
    static constexpr const char* typeName = "SafeURL";

    SafeURL() : SafeURL(QString()) {}
    explicit SafeURL(QString rawValue) : rawValue_(std::move(rawValue)) {}
    // Never fails; optional only as raw-value constructors are.
    static std::optional<SafeURL> fromRawValue(const QString& rawValue) {
        return SafeURL(rawValue);
    }

    SafeURL(const SafeURL& other);
    SafeURL(SafeURL&& other) noexcept;
    SafeURL& operator=(const SafeURL& other);
    SafeURL& operator=(SafeURL&& other) noexcept;
    ~SafeURL() = default;

    const QString& rawValue() const { return rawValue_; }
    // unsafeString(rawValue()). Worked out on first use and kept: a response carries hundreds of
    // addresses, and most are never opened. Safe to call from several threads.
    const std::optional<QUrl>& url() const;

    static SafeURL decode(Decoder& decoder);
    JSON encode() const;

private:
    enum State : int { unparsed, parsing, parsed };

    void takeParsed(const SafeURL& other);

    QString rawValue_;
    mutable std::optional<QUrl> url_;
    mutable std::atomic<int> state_{unparsed};
};

}  // namespace Basalt
