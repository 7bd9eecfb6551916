#include "Basalt/json/RawData.h"

#include <cstring>

namespace Basalt {

RawData::RawData(std::string text) {
    auto buffer = std::make_shared<const std::string>(std::move(text));
    text_ = *buffer;
    owner_ = std::move(buffer);
}

QByteArray RawData::toByteArray() const {
    return QByteArray(text_.data(), qsizetype(text_.size()));
}

QByteArray RawData::toByteArrayLeavingOut(TextRange range) const {
    if (range.offset > text_.size() || range.length > text_.size() - range.offset)
        return toByteArray();
    QByteArray bytes(qsizetype(text_.size() - range.length), Qt::Uninitialized);
    char* out = bytes.data();
    std::memcpy(out, text_.data(), range.offset);
    const std::size_t rest = range.offset + range.length;
    std::memcpy(out + range.offset, text_.data() + rest, text_.size() - rest);
    return bytes;
}

}  // namespace Basalt
