#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QUrl>
#include <cstdint>
#include <optional>

namespace Tavrin {

// Pictures of the test-data host are drawn here instead of fetched, so that the test-data mode
// shows images without a network: the size its "w" and "h" query items ask for, in a colour the
// path picks, crossed out in black.
bool isTestImageAddress(const QUrl& url);

// 5381, then for each byte: (hash mod 2^56) * 127 + byte. Never overflows.
std::uint64_t testImagePathHash(const QByteArray& pathBytes);
QColor testImageColor(const QUrl& url);

// Nothing when the size asked for would need more than the limit.
std::optional<QImage> drawTestImagePlaceholder(const QUrl& url, std::int64_t allocationLimitBytes);

}  // namespace Tavrin
