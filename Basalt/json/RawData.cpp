/*
 * Holds a record's JSON text and copies it into a QByteArray, optionally with one range replaced.
 */
#include "Basalt/json/RawData.h"

#include <cstring>

namespace Basalt {

RawData::RawData(std::string text) {
    auto buffer = std::make_shared<const std::string>(std::move(text));
    // Taken before buffer moves into owner_; the move leaves the string in place, so text_ stays
    // valid.
    text_ = *buffer;
    owner_ = std::move(buffer);
}

QByteArray RawData::toByteArray() const {
    return QByteArray(text_.data(), qsizetype(text_.size()));
}

QByteArray RawData::toByteArrayReplacing(TextRange range, std::string_view replacement) const {
    // Compared against the remaining size, so offset plus length cannot overflow.
    if (range.offset > text_.size() || range.length > text_.size() - range.offset)
        return toByteArray();
    const std::size_t rest = range.offset + range.length;
    // Ten bytes, range {2, 3}, replacement xy: nine bytes, being bytes 0–1, xy, then 5–9.
    QByteArray bytes(qsizetype(text_.size() - range.length + replacement.size()),
                     Qt::Uninitialized);
    char* out = bytes.data();
    std::memcpy(out, text_.data(), range.offset);
    std::memcpy(out + range.offset, replacement.data(), replacement.size());
    std::memcpy(out + range.offset + replacement.size(), text_.data() + rest, text_.size() - rest);
    return bytes;
}

}  // namespace Basalt
