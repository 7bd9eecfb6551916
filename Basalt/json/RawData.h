#pragma once

#include <QByteArray>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Basalt {

// A record's JSON text. Records of one response share one immutable buffer and each holds a
// slice of it, so a record nested in another costs no copy of its text. Cheap to copy.
class RawData {
public:
    RawData() = default;
    // A buffer of its own.
    explicit RawData(std::string text);
    // The slice [offset, offset + length) of a shared buffer.
    RawData(std::shared_ptr<const std::string> buffer, std::size_t offset, std::size_t length);

    std::string_view view() const { return text_; }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }

    std::string toString() const { return std::string(text_); }
    QByteArray toByteArray() const;

    friend bool operator==(const RawData& a, const RawData& b) { return a.text_ == b.text_; }
    friend bool operator==(const RawData& a, std::string_view b) { return a.text_ == b; }

private:
    std::shared_ptr<const std::string> buffer_;
    std::string_view text_;
};

}  // namespace Basalt
