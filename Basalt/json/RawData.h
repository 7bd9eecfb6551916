#pragma once

#include <QByteArray>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Basalt {

// A stretch of a text, by byte offset.
struct TextRange {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// A record's JSON text. Records of one response share one immutable buffer and each holds a
// slice of it, so a record nested in another costs no copy of its text. Cheap to copy.
class RawData {
public:
    RawData() = default;
    // A buffer of its own.
    explicit RawData(std::string text);
    // Text inside a shared buffer that the owner keeps alive.
    RawData(std::shared_ptr<const void> owner, std::string_view text)
        : owner_(std::move(owner)), text_(text) {}

    std::string_view view() const { return text_; }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }

    std::string toString() const { return std::string(text_); }
    QByteArray toByteArray() const;
    // The text with `range` replaced, in one copy. A range beyond the text leaves it whole.
    QByteArray toByteArrayReplacing(TextRange range, std::string_view replacement) const;

    friend bool operator==(const RawData& a, const RawData& b) { return a.text_ == b.text_; }
    friend bool operator==(const RawData& a, std::string_view b) { return a.text_ == b; }

private:
    std::shared_ptr<const void> owner_;
    std::string_view text_;
};

}  // namespace Basalt
