#pragma once

#include <QByteArray>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Threadwork::Http {

// An HTTP request as a value.
struct HttpRequest {
    using Header = std::pair<QByteArray, QByteArray>;
    // A page of the API is a few hundred kilobytes; this leaves room and bounds the memory.
    static constexpr std::int64_t defaultMaxBodyBytes = 64LL * 1024 * 1024;

    QUrl url;
    QByteArray method = "GET";
    std::vector<Header> headers;
    std::optional<QByteArray> body;
    // How long the transfer may go without a byte moving.
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
    // How long the whole request may take, however steadily bytes arrive.
    std::chrono::milliseconds deadline = std::chrono::seconds(60);
    // The most body bytes accepted: an answer that declares or sends more is refused as it
    // arrives (bodyTooLarge), never read whole.
    std::int64_t maxBodyBytes = defaultMaxBodyBytes;
    // Redirects keep every header and the body, so by default only those within the origin are
    // followed. A request that carries nothing private (a picture) may ask to follow any redirect
    // that does not drop from https to http; see redirectsMayLeaveOrigin.
    bool followsRedirectsAcrossOrigins = false;

    // Replaces any header of the same name (compared without regard to case).
    void setHeader(const QByteArray& name, const QByteArray& value);
    std::optional<QByteArray> header(const QByteArray& name) const;
    // A credential header or a body: what must never reach another origin.
    bool carriesPrivateData() const;
    // Whether a redirect may take the request to another origin: only when it asks to and
    // carries nothing private, whatever the flag says.
    bool redirectsMayLeaveOrigin() const {
        return followsRedirectsAcrossOrigins && !carriesPrivateData();
    }
};

// Percent-encodes text for a URL query component: "&", "=", "+" and "#" are encoded, ":" and "/"
// stay as they are.
QByteArray encodeQueryComponent(const QString& text);
// name=value pairs, encoded as above and joined with "&", in the given order.
QByteArray encodeQuery(const std::vector<std::pair<QString, QString>>& items);

}  // namespace Threadwork::Http
