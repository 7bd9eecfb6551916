#include "Tavrin/ui/media/VideoPlaybackFailure.h"

#include <libintl.h>
#include <QCoreApplication>

namespace Tavrin {
namespace {

QString uiText(const char* text) {
    return QCoreApplication::translate("VideoPlaybackFailure", text);
}

// The backend's messages end with or without a full stop; the reason ends with one.
QString sentence(QString text) {
    text = text.trimmed();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    return text;
}

// The media backend reports every failure as a resource error in its own words. These are
// its words for bytes that arrived but that nothing here can decode: a codec or container
// without a decoder, or no known media type at all. It says them in the user's language when
// it has a translation, from its own message catalogue.
bool namesUndecodableContent(const QString& message) {
    static const char* const undecodable[] = {
        "Your GStreamer installation is missing a plug-in.",
        "Could not determine type of stream.",
    };
    for (const char* english : undecodable) {
        if (message == QLatin1String(english) ||
            message == QString::fromUtf8(dgettext("gstreamer-1.0", english)))
            return true;
    }
    return false;
}

}  // namespace

std::optional<VideoPlaybackFailure> VideoPlaybackFailure::of(QMediaPlayer::Error error,
                                                             const QString& errorString) {
    switch (error) {
        case QMediaPlayer::NoError:
            return std::nullopt;
        case QMediaPlayer::FormatError:
            return VideoPlaybackFailure{Kind::unsupportedFormat, errorString};
        case QMediaPlayer::ResourceError:
            if (namesUndecodableContent(errorString))
                return VideoPlaybackFailure{Kind::unsupportedFormat, errorString};
            break;
        case QMediaPlayer::NetworkError:
        case QMediaPlayer::AccessDeniedError:
            break;
    }
    return VideoPlaybackFailure{Kind::streamFailed, errorString};
}

VideoPlaybackFailure VideoPlaybackFailure::invalidMedia() {
    return {Kind::unsupportedFormat, {}};
}

QString VideoPlaybackFailure::headline() {
    return uiText("This video can't be played here.");
}

QString VideoPlaybackFailure::reason() const {
    if (kind == Kind::unsupportedFormat)
        return uiText("The video format isn't supported on this system.");
    const QString said = sentence(detail);
    if (said.isEmpty()) return uiText("The video stream failed.");
    return uiText("The video stream failed: %1").arg(said);
}

}  // namespace Tavrin
