/*
 * Makes the hosted clip by running gst-launch-1.0 as a child process and tracks it through the
 * states missing, making, ready and failed. prepare either finds a finished playlist and becomes
 * ready at once, or starts a build in a sibling work directory. processFinished moves that
 * directory into place on success, and fail records the reason and removes the work. finished is
 * emitted when the clip becomes ready and when it fails, and file hands out paths only in the
 * ready state.
 */
#include "demo/DemoVideoClip.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace Tavrin::Demo {
namespace {

// A test picture with a tone: three two-second segments of H.264 and AAC in MPEG-TS.
QStringList pipeline() {
    // The command line is split at spaces, so no pipeline argument may contain one. 150 frames at
    // 30 per second make the five seconds, with a key frame at most every 30 frames.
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

DemoVideoClip::DemoVideoClip(QString directory, QObject* parent)
    : QObject(parent), directory_(std::move(directory)) {}

// Kills a process that is still running and waits up to two seconds, so it does not go on writing
// into the work directory after the object is gone.
DemoVideoClip::~DemoVideoClip() {
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(2000);
    }
}

QString DemoVideoClip::standardDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/tavrin-demo/video");
}

void DemoVideoClip::prepare() {
    // A playlist already in place means an earlier run finished. finished is then emitted before
    // prepare returns, so listeners must be connected before the call.
    if (QFileInfo::exists(directory_ + QLatin1Char('/') + playlistName)) {
        state_ = State::ready;
        emit finished();
        return;
    }
    // Made beside the final place and moved there whole, so that a half-made clip from an
    // interrupted run is never served.
    workDirectory_ = directory_ + QStringLiteral(".making");
    // Clears whatever an interrupted run left in the work directory.
    QDir(workDirectory_).removeRecursively();
    if (!QDir().mkpath(workDirectory_)) {
        fail(QStringLiteral("cannot create %1").arg(workDirectory_));
        return;
    }
    state_ = State::making;
    process_ = std::make_unique<QProcess>();
    process_->setWorkingDirectory(workDirectory_);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    connect(process_.get(), &QProcess::finished, this, &DemoVideoClip::processFinished);
    // Only a failed start is handled here; crashes and non-zero exits arrive through finished and
    // processFinished.
    connect(process_.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(
                QStringLiteral("gst-launch-1.0 could not be started (install gstreamer1.0-tools)"));
    });
    process_->start(QStringLiteral("gst-launch-1.0"), pipeline());
}

void DemoVideoClip::processFinished(int exitCode, QProcess::ExitStatus status) {
    // Ignores a finish that comes after fail has already run.
    if (state_ != State::making) return;
    if (status != QProcess::NormalExit || exitCode != 0) {
        const QString output = QString::fromLocal8Bit(process_->readAll()).trimmed();
        fail(QStringLiteral("gst-launch-1.0 failed (exit %1): %2").arg(exitCode).arg(output));
        return;
    }
    // The old directory is removed and its parent created, so that renaming the work directory
    // onto it can succeed.
    QDir(directory_).removeRecursively();
    QDir().mkpath(QFileInfo(directory_).absolutePath());
    if (!QFileInfo::exists(workDirectory_ + QLatin1Char('/') + playlistName) ||
        !QDir().rename(workDirectory_, directory_)) {
        fail(QStringLiteral("the clip was not written to %1").arg(directory_));
        return;
    }
    state_ = State::ready;
    qInfo().noquote() << "demo: the video clip is ready in" << directory_;
    emit finished();
}

void DemoVideoClip::fail(const QString& why) {
    if (state_ == State::failed) return;
    state_ = State::failed;
    problem_ = why;
    QDir(workDirectory_).removeRecursively();
    qWarning().noquote() << "demo: no hosted video:" << why;
    emit finished();
}

QString DemoVideoClip::file(const QString& name) const {
    // Admits only a bare name of letters, digits, underscores and hyphens ending in .m3u8 or .ts.
    // For example, "seg000.ts" passes, but "../seg000.ts" and "sub/seg000.ts" do not.
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_-]+\\.(m3u8|ts)$"));
    if (state_ != State::ready || !safeName.match(name).hasMatch()) return {};
    const QString path = directory_ + QLatin1Char('/') + name;
    return QFileInfo::exists(path) ? path : QString();
}

}  // namespace Tavrin::Demo
