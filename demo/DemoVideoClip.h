#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <memory>

namespace Tavrin::Demo {

// The hosted video: a five-second clip with sound as an HLS playlist, made once with
// GStreamer into a cache directory and kept there for later runs. While it is being made, or
// when it cannot be made, the service answers its addresses with an error and goes on serving
// everything else.
class DemoVideoClip : public QObject {
    Q_OBJECT
public:
    enum class State { missing, making, ready, failed };

    explicit DemoVideoClip(QString directory, QObject* parent = nullptr);
    ~DemoVideoClip() override;

    // Uses what an earlier run made, else starts making it in the background.
    void prepare();
    State state() const { return state_; }
    // Why the clip is not there, for logs and error answers.
    QString problem() const { return problem_; }
    // The file's path when the clip is ready and the name is one of its own; empty otherwise.
    QString file(const QString& name) const;

    // "<XDG cache>/tavrin-demo/video".
    static QString standardDirectory();
    static constexpr const char* playlistName = "playlist.m3u8";

signals:
    void finished();

private:
    void processFinished(int exitCode, QProcess::ExitStatus status);
    void fail(const QString& why);

    QString directory_;
    QString workDirectory_;
    State state_ = State::missing;
    QString problem_;
    std::unique_ptr<QProcess> process_;
};

}  // namespace Tavrin::Demo
