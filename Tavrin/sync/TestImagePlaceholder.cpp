#include "Tavrin/sync/TestImagePlaceholder.h"

#include <QPainter>
#include <QUrlQuery>
#include <array>

#include "Threadwork/client/testdata/TestData.h"

namespace Tavrin {
namespace {

// brown, cyan, gray, light gray, green, magenta, orange, purple, red, yellow, blue, pink
const std::array<QColor, 12> palette{
    QColor(162, 132, 94), QColor(50, 173, 230), QColor(142, 142, 147), QColor(199, 199, 204),
    QColor(52, 199, 89),  QColor(255, 0, 255),  QColor(255, 149, 0),   QColor(175, 82, 222),
    QColor(255, 59, 48),  QColor(255, 204, 0),  QColor(0, 122, 255),   QColor(255, 45, 85),
};

// A missing item, or one that is not a base-10 integer, leaves the dimension 0.
int dimension(const QUrlQuery& query, const QString& name) {
    bool ok = false;
    const int value = query.queryItemValue(name).toInt(&ok, 10);
    // toInt accepts a negative number as valid, so this clamps it to 0 as well.
    return ok && value > 0 ? value : 0;
}

}  // namespace

bool isTestImageAddress(const QUrl& url) {
    return url.host() == QLatin1String(Threadwork::testImageHost);
}

std::uint64_t testImagePathHash(const QByteArray& pathBytes) {
    // Masking to 56 bits before multiplying by 127 keeps each step under 2^63, because 127 is
    // below 2^7 and a byte adds at most 255.
    constexpr std::uint64_t below56 = (std::uint64_t(1) << 56) - 1;
    std::uint64_t hash = 5381;
    for (const char byte : pathBytes) hash = (hash & below56) * 127 + std::uint8_t(byte);
    return hash;
}

QColor testImageColor(const QUrl& url) {
    // The empty path keeps 5381 and picks index 5381 % 12 = 5. "/" gives 5381 * 127 + 47 = 683434,
    // which picks index 10.
    const auto hash = testImagePathHash(url.path(QUrl::FullyDecoded).toUtf8());
    return palette[hash % palette.size()];
}

std::optional<QImage> drawTestImagePlaceholder(const QUrl& url, std::int64_t allocationLimitBytes) {
    const QUrlQuery query(url);
    const int width = dimension(query, QStringLiteral("w"));
    const int height = dimension(query, QStringLiteral("h"));
    // The image needs four bytes per pixel, so w=100, h=50 asks for 20000 bytes. A zero dimension
    // passes this test and comes back as a null image rather than as nothing.
    if (std::int64_t(width) * height * 4 > allocationLimitBytes) return std::nullopt;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.fill(testImageColor(url));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(0, 0), QPointF(width, height));
    painter.drawLine(QPointF(0, height), QPointF(width, 0));
    return image;
}

}  // namespace Tavrin
