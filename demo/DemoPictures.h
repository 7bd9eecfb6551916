#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace Tavrin::Demo {

// A picture as the service sends it: encoded bytes, their type and a validator.
struct EncodedPicture {
    QByteArray bytes;
    QByteArray contentType;
    QByteArray etag;
};

// Draws the demo's pictures on request: a landscape of soft hills under a sky, in colours the
// seed picks, with its size written on it. The same address always gives the same bytes.
class DemoPictures {
public:
    // Larger requests are refused, so that no address can make the service draw for long.
    static constexpr int maxSide = 4096;

    // "<seed hex>/<width>x<height>.<jpg|png>", as DemoJson writes picture addresses; nothing
    // for anything else.
    struct Request {
        std::uint64_t seed = 0;
        int width = 0;
        int height = 0;
        bool png = false;
    };
    static std::optional<Request> parse(const QString& path);
    static QByteArray etag(const Request& request);
    static EncodedPicture draw(const Request& request);
};

}  // namespace Tavrin::Demo
