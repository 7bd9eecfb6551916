#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace MediaTesting {

// Bytes served as a video that are none: no media type can be told from them.
QByteArray bytesThatAreNoVideo();

// A real Matroska file whose one video track names a codec nobody decodes: the container
// reads, the picture has no decoder on any system. Made with gst-launch-1.0; empty, with the
// reason in `problem`, when it could not be made.
QByteArray matroskaOfAnUnknownCodec(QString* problem);

// An address on loopback where nothing listens: every connection is refused.
QUrl refusedAddress(const QString& path);

}  // namespace MediaTesting
