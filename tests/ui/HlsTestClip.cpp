/*
 * Makes the demo clip in the temporary folder and waits up to two minutes for it to become ready
 * or fail. It then serves the clip's files from a loopback HTTP server on a port the system picks.
 * Any failure ends setup early and is kept in problem_, with port_ left at zero.
 */
#include "HlsTestClip.h"

#include <QFile>

#include "support/EventLoop.h"

namespace MediaTesting {

HlsTestClip::HlsTestClip() : clip_(directory_.filePath(QStringLiteral("video"))) {
    problem_ = make();
    if (!problem_.isEmpty()) return;
    server_.route("/clip/<arg>", [this](const QString& name) {
        const QString path = clip_.file(name);  // empty for a name not of the clip's own
        QFile file(path);
        // Unknown names and files that cannot be opened both get 404.
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        // Playlists are served with the HLS playlist type, and every other file as an MPEG
        // transport stream segment.
        const QByteArray type = name.endsWith(QLatin1String(".m3u8"))
                                    ? QByteArray("application/vnd.apple.mpegurl")
                                    : QByteArray("video/MP2T");
        return QHttpServerResponse(type, file.readAll());
    });
    // Port 0 asks the system for a free port; listen returns 0 when it cannot bind.
    port_ = server_.listen(QHostAddress::LocalHost, 0);
    if (port_ == 0) problem_ = QStringLiteral("the clip cannot be served on loopback");
}

QString HlsTestClip::make() {
    if (!directory_.isValid()) return QStringLiteral("no temporary directory");
    using State = Tavrin::Demo::DemoVideoClip::State;
    clip_.prepare();
    const bool done = TestSupport::waitUntil(
        [this] { return clip_.state() == State::ready || clip_.state() == State::failed; },
        std::chrono::minutes(2));
    // A clip that is still being made after two minutes counts as a failure.
    if (!done) return QStringLiteral("gst-launch-1.0 did not finish making the clip");
    return clip_.problem();
}

QUrl HlsTestClip::playlistUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/clip/%2")
                    .arg(port_)
                    .arg(QLatin1String(Tavrin::Demo::DemoVideoClip::playlistName)));
}

}  // namespace MediaTesting
