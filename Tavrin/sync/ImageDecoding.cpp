#include "Tavrin/sync/ImageDecoding.h"

#include <QBuffer>
#include <QImageReader>

namespace Tavrin {

std::optional<QImage> decodeImage(const QByteArray& data, std::int64_t allocationLimitBytes) {
    if (data.isEmpty()) return std::nullopt;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Checked from the header, before the decoder allocates: four bytes a pixel is the most any
    // format here decodes to. The reader's own limit covers what the header does not tell.
    const QSize declared = reader.size();
    if (declared.isValid() &&
        std::int64_t(declared.width()) * declared.height() * 4 > allocationLimitBytes) {
        return std::nullopt;
    }
    reader.setAllocationLimit(int(std::max<std::int64_t>(1, allocationLimitBytes >> 20)));
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

}  // namespace Tavrin
