#include "Basalt/json/RawData.h"

#include <cassert>

namespace Basalt {

RawData::RawData(std::string text)
    : buffer_(std::make_shared<const std::string>(std::move(text))), text_(*buffer_) {}

RawData::RawData(std::shared_ptr<const std::string> buffer, std::size_t offset, std::size_t length)
    : buffer_(std::move(buffer)) {
    assert(buffer_ && offset + length <= buffer_->size());
    text_ = std::string_view(buffer_->data() + offset, length);
}

QByteArray RawData::toByteArray() const {
    return QByteArray(text_.data(), qsizetype(text_.size()));
}

}  // namespace Basalt
