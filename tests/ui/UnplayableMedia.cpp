/*
 * Builds media that the player cannot play, for tests of video failure paths. One function returns
 * plain bytes that match no format. Another returns a real Matroska file whose codec name has been
 * changed to one no decoder knows. A third returns a loopback URL where no server is listening.
 */
#include "UnplayableMedia.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

namespace MediaTesting {

QByteArray bytesThatAreNoVideo() {
    QByteArray bytes;
    bytes.reserve(4096);
    // Neither text nor any container's signature.
    for (int i = 0; i < 4096; ++i) bytes.append(char((i * 37 + 11) % 251));
    return bytes;
}

// On failure this writes through `problem`, so callers must pass a valid pointer. The temporary
// directory and its clip are deleted on return, after the bytes have been read into memory.
QByteArray matroskaOfAnUnknownCodec(QString* problem) {
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("clip.mkv"));
    QProcess gst;
    gst.start(
        QStringLiteral("gst-launch-1.0"),
        {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=10"),
         QStringLiteral("!"), QStringLiteral("video/x-raw,width=64,height=48"), QStringLiteral("!"),
         QStringLiteral("vp8enc"), QStringLiteral("!"), QStringLiteral("matroskamux"),
         QStringLiteral("!"), QStringLiteral("filesink"), QStringLiteral("location=") + path});
    // Fails if the pipeline does not finish within 60 seconds, crashes, or exits with a nonzero
    // code.
    if (!gst.waitForFinished(60000) || gst.exitStatus() != QProcess::NormalExit ||
        gst.exitCode() != 0) {
        *problem = QStringLiteral("gst-launch-1.0 could not make a Matroska clip: ") +
                   QString::fromLocal8Bit(gst.readAllStandardError());
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("the Matroska clip was not written");
        return {};
    }
    QByteArray bytes = file.readAll();
    // The codec's name is a string of the track's header: one of the same length keeps every
    // size in the file right.
    const QByteArray codec("V_VP8");
    // Requiring exactly one match ensures the replacement below changes only the codec field and
    // no other bytes.
    if (bytes.count(codec) != 1) {
        *problem = QStringLiteral("the Matroska clip does not name its codec once");
        return {};
    }
    bytes.replace(codec, QByteArray("V_QQ9"));
    return bytes;
}

QUrl refusedAddress(const QString& path) {
    QTcpServer probe;
    // Port 0 makes the system pick a free port. After the probe closes, nothing listens on it.
    // `path` is appended right after the port, so it should start with "/".
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

}  // namespace MediaTesting
