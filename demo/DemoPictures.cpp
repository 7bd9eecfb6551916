/*
 * Parses picture addresses, tags them and draws them. draw seeds DemoRandom with the request's
 * seed alone and takes values in a fixed order: hue, sun, then each hill layer. So the same
 * address always gives the same picture, and reordering or adding a random call changes every
 * existing one. The etag depends only on the parsed request, which lets the service answer a
 * repeat request without drawing.
 */
#include "demo/DemoPictures.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include "demo/DemoRandom.h"

namespace Tavrin::Demo {

std::optional<DemoPictures::Request> DemoPictures::parse(const QString& path) {
    // Up to 16 hex digits, so any matched seed fits in 64 bits. For example "1f/640x480.jpg" gives
    // seed 0x1f, 640 by 480, JPEG.
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9a-f]{1,16})/([0-9]{1,5})x([0-9]{1,5})\\.(jpg|png)$"));
    const auto match = pattern.match(path);
    if (!match.hasMatch()) return std::nullopt;
    Request request;
    bool ok = false;
    request.seed = match.captured(1).toULongLong(&ok, 16);
    if (!ok) return std::nullopt;
    request.width = match.captured(2).toInt();
    request.height = match.captured(3).toInt();
    request.png = match.captured(4) == QLatin1String("png");
    // The pattern still allows 0 and sides up to 99999, so this keeps each side within 1 to
    // maxSide.
    if (request.width < 1 || request.height < 1 || request.width > maxSide ||
        request.height > maxSide)
        return std::nullopt;
    return request;
}

// For the example above this gives "1f-640x480-j" with surrounding quotes, which belong to the
// header value.
QByteArray DemoPictures::etag(const Request& request) {
    return '"' + QByteArray::number(quint64(request.seed), 16) + '-' +
           QByteArray::number(request.width) + 'x' + QByteArray::number(request.height) +
           (request.png ? "-p" : "-j") + '"';
}

EncodedPicture DemoPictures::draw(const Request& request) {
    DemoRandom random(request.seed);
    const int w = request.width;
    const int h = request.height;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const int hue = int(random.between(0, 359));
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor::fromHsv(hue, 90, 250));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 60, 200));
    painter.fillRect(image.rect(), sky);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((hue + 180) % 360, 40, 255, 200));
    // The sun's radius is 8% to 18% of the shorter side.
    const double sun = std::min(w, h) * (0.08 + random.unit() * 0.1);
    painter.drawEllipse(QPointF(w * (0.2 + random.unit() * 0.6), h * (0.15 + random.unit() * 0.2)),
                        sun, sun);

    // Hills, farther ones paler.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hill;
        // Layer bases sit at 55%, 68% and 81% of the height. Each of 2 to 4 bumps is a curve from
        // one base point to the next, peaking 5% to 25% of the height above the base.
        const double base = h * (0.55 + 0.13 * layer);
        hill.moveTo(0, h);
        hill.lineTo(0, base);
        const int bumps = int(random.between(2, 4));
        for (int b = 0; b < bumps; ++b) {
            const double x1 = w * (b + 0.5) / bumps;
            const double x2 = w * double(b + 1) / bumps;
            hill.quadTo(x1, base - h * (0.05 + random.unit() * 0.2), x2, base);
        }
        hill.lineTo(w, h);
        hill.closeSubpath();
        painter.setBrush(
            QColor::fromHsv((hue + 100 + layer * 15) % 360, 80 + layer * 40, 200 - layer * 50));
        painter.drawPath(hill);
    }

    const QString label = QString::number(w) + QStringLiteral(" × ") + QString::number(h);
    QFont font = painter.font();
    // One twelfth of the shorter side, at least 8 pixels: 640 by 480 gives 40.
    font.setPixelSize(std::max(8, std::min(w, h) / 12));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 230));
    painter.drawText(image.rect().adjusted(0, 0, 0, -h / 20), Qt::AlignHCenter | Qt::AlignBottom,
                     label);
    painter.end();

    EncodedPicture out;
    QBuffer buffer(&out.bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG is saved at quality 85, and -1 leaves PNG at Qt's default.
    image.save(&buffer, request.png ? "PNG" : "JPEG", request.png ? -1 : 85);
    out.contentType = request.png ? "image/png" : "image/jpeg";
    out.etag = etag(request);
    return out;
}

}  // namespace Tavrin::Demo
