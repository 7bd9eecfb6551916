#pragma once

#include <QHttpServer>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include "demo/DemoVideoClip.h"

namespace MediaTesting {

// The demo world's hosted clip (a five-second test picture with a tone, as an HLS playlist of
// H.264 and AAC segments), made at run time into a folder of the test's own and served from
// loopback over HTTP as a hosted video would be.
class HlsTestClip {
public:
    HlsTestClip();

    // Empty when the clip was made and is being served; otherwise why not.
    const QString& problem() const { return problem_; }
    // "http://127.0.0.1:<port>/clip/playlist.m3u8"
    QUrl playlistUrl() const;

private:
    QString make();

    QTemporaryDir directory_;
    Tavrin::Demo::DemoVideoClip clip_;
    QHttpServer server_;
    quint16 port_ = 0;
    QString problem_;
};

}  // namespace MediaTesting
