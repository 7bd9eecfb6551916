#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <optional>

namespace Tavrin {

// The most memory one decoded image may take. A small file can declare an enormous picture; one
// that would need more than this is refused before any pixel memory is taken. Stated here rather
// than left to the image reader, whose default differs between Qt releases.
inline constexpr std::int64_t imageAllocationLimitBytes = 128LL * 1024 * 1024;

// The image the bytes hold, or nothing when they hold none (or one beyond the limit).
std::optional<QImage> decodeImage(const QByteArray& data,
                                  std::int64_t allocationLimitBytes = imageAllocationLimitBytes);

}  // namespace Tavrin
