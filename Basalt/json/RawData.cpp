#include "Basalt/json/RawData.h"

namespace Basalt {

RawData::RawData(std::string text) {
    auto buffer = std::make_shared<const std::string>(std::move(text));
    text_ = *buffer;
    owner_ = std::move(buffer);
}

QByteArray RawData::toByteArray() const {
    return QByteArray(text_.data(), qsizetype(text_.size()));
}

}  // namespace Basalt
