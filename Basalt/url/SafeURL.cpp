#include "Basalt/url/SafeURL.h"

#include <thread>

namespace Basalt {
namespace {

// QUrl's strict mode accepts characters outside ASCII, which may not stand in a URL.
std::optional<QUrl> parseStrictly(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() > 0x7F) return std::nullopt;
    }
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

}  // namespace

std::optional<QUrl> unsafeString(const QString& text) {
    if (auto url = parseStrictly(text)) return url;
    // A lone surrogate has no UTF-8 form: the text cannot be encoded.
    if (!text.isValidUtf16()) return std::nullopt;
    const QByteArray encoded = QUrl::toPercentEncoding(text, "!$&'()*+,;=:@/?");
    return parseStrictly(QString::fromLatin1(encoded));
}

SafeURL::SafeURL(const SafeURL& other) : rawValue_(other.rawValue_) {
    takeParsed(other);
}

SafeURL::SafeURL(SafeURL&& other) noexcept : rawValue_(std::move(other.rawValue_)) {
    takeParsed(other);
    other.url_.reset();
    other.state_.store(unparsed, std::memory_order_relaxed);
}

SafeURL& SafeURL::operator=(const SafeURL& other) {
    if (this == &other) return *this;
    rawValue_ = other.rawValue_;
    url_.reset();
    state_.store(unparsed, std::memory_order_relaxed);
    takeParsed(other);
    return *this;
}

SafeURL& SafeURL::operator=(SafeURL&& other) noexcept {
    if (this == &other) return *this;
    rawValue_ = std::move(other.rawValue_);
    url_.reset();
    state_.store(unparsed, std::memory_order_relaxed);
    takeParsed(other);
    other.url_.reset();
    other.state_.store(unparsed, std::memory_order_relaxed);
    return *this;
}

// An address the other value has worked out is kept; one still being worked out is left.
void SafeURL::takeParsed(const SafeURL& other) {
    if (other.state_.load(std::memory_order_acquire) != parsed) return;
    url_ = other.url_;
    state_.store(parsed, std::memory_order_release);
}

const std::optional<QUrl>& SafeURL::url() const {
    if (state_.load(std::memory_order_acquire) == parsed) return url_;
    int expected = unparsed;
    if (state_.compare_exchange_strong(expected, parsing, std::memory_order_acquire)) {
        url_ = unsafeString(rawValue_);
        state_.store(parsed, std::memory_order_release);
        return url_;
    }
    // Another thread is parsing this very value: a matter of microseconds.
    while (state_.load(std::memory_order_acquire) != parsed) std::this_thread::yield();
    return url_;
}

SafeURL SafeURL::decode(Decoder& decoder) {
    // Straight from the document's text, without a std::string in between.
    if (auto text = decoder.value().asString()) {
        return SafeURL(QString::fromUtf8(text->data(), qsizetype(text->size())));
    }
    decoder.failExpecting("String");
    return SafeURL();
}

JSON SafeURL::encode() const {
    return JSON(rawValue_.toStdString());
}

}  // namespace Basalt
