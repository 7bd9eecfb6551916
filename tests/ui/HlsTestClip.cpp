#include "HlsTestClip.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace MediaTesting {
namespace {

QStringList pipeline() {
    return QStringLiteral(
               "-q videotestsrc num-buffers=150 pattern=smpte ! "
               "video/x-raw,width=640,height=360,framerate=30/1 ! "
               "x264enc tune=zerolatency key-int-max=30 ! h264parse ! queue ! mux. "
               "audiotestsrc num-buffers=220 freq=440 ! audioconvert ! avenc_aac ! aacparse ! "
               "queue ! mux. mpegtsmux name=mux ! hlssink playlist-location=playlist.m3u8 "
               "location=seg%03d.ts target-duration=2 max-files=0 playlist-length=0")
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace

HlsTestClip::HlsTestClip() {
    problem_ = make();
    if (!problem_.isEmpty()) return;
    const QString folder = directory_.path();
    server_.route("/clip/<arg>", [folder](const QString& name) {
        static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_-]+\\.(m3u8|ts)$"));
        QFile file(folder + QLatin1Char('/') + name);
        if (!safeName.match(name).hasMatch() || !file.open(QIODevice::ReadOnly))
            return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        const QByteArray type = name.endsWith(QLatin1String(".m3u8"))
                                    ? QByteArray("application/vnd.apple.mpegurl")
                                    : QByteArray("video/MP2T");
        return QHttpServerResponse(type, file.readAll());
    });
    port_ = server_.listen(QHostAddress::LocalHost, 0);
    if (port_ == 0) problem_ = QStringLiteral("the clip cannot be served on loopback");
}

QString HlsTestClip::make() {
    if (!directory_.isValid()) return QStringLiteral("no temporary directory");
    QProcess gst;
    gst.setWorkingDirectory(directory_.path());
    gst.setProcessChannelMode(QProcess::MergedChannels);
    gst.start(QStringLiteral("gst-launch-1.0"), pipeline());
    if (!gst.waitForStarted(10000))
        return QStringLiteral("gst-launch-1.0 could not be started (scripts/setup installs it)");
    if (!gst.waitForFinished(120000) || gst.exitStatus() != QProcess::NormalExit ||
        gst.exitCode() != 0)
        return QStringLiteral("gst-launch-1.0 failed: ") + QString::fromLocal8Bit(gst.readAll());
    if (!QFile::exists(directory_.filePath(QStringLiteral("playlist.m3u8"))))
        return QStringLiteral("gst-launch-1.0 wrote no playlist");
    return {};
}

QUrl HlsTestClip::playlistUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/clip/playlist.m3u8").arg(port_));
}

}  // namespace MediaTesting
