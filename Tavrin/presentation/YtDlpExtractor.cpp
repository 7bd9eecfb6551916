#include "Tavrin/presentation/YtDlpExtractor.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "Basalt/json/JSONReader.h"

namespace Tavrin {
namespace {

using Emitter = Basalt::SingleEmitter<VideoInformation, YoutubeExtractionError>;
using Kind = YoutubeExtractionError::Kind;

// A video's information runs to a few megabytes; more than this is no answer of the program.
constexpr qint64 maxAnswerBytes = 64 * 1024 * 1024;
// Enough of the error output to carry the program's last message.
constexpr std::size_t keptErrorBytes = 4096;

YoutubeExtractionError errorOf(Kind kind, std::string detail) {
    return {kind, std::move(detail)};
}

std::string lastLine(const std::string& text) {
    const auto end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return {};
    const auto newline = text.find_last_of('\n', end);
    const auto start = newline == std::string::npos ? 0 : newline + 1;
    return text.substr(start, end - start + 1);
}

// One run of the program. Lives on the home thread: every member is touched there only.
class YtDlpRun : public std::enable_shared_from_this<YtDlpRun> {
public:
    YtDlpRun(const YtDlpConfiguration& configuration, QUrl pageUrl, Emitter out)
        : configuration_(configuration), pageUrl_(std::move(pageUrl)), out_(std::move(out)) {}

    ~YtDlpRun() {
        // Only when the home loop never ran the stop: let that loop destroy the process.
        if (process_) process_.release()->deleteLater();
    }

    void start() {
        if (out_.isCancelled()) return;
        // A configuration file in the folder Tavrin was started from would be read as the
        // program's own: it runs in an empty folder of its own, and is told to read none.
        workingDirectory_ = std::make_unique<QTemporaryDir>();
        if (!workingDirectory_->isValid()) {
            out_.fail(errorOf(
                Kind::unavailable,
                "no working folder for yt-dlp: " + workingDirectory_->errorString().toStdString()));
            workingDirectory_.reset();
            return;
        }
        process_ = std::make_unique<QProcess>();
        QProcess* process = process_.get();
        process->setProgram(configuration_.program);
        process->setWorkingDirectory(workingDirectory_->path());
        process->setArguments({QStringLiteral("--ignore-config"), QStringLiteral("-J"),
                               QStringLiteral("--"),
                               QString::fromUtf8(pageUrl_.toEncoded(QUrl::FullyEncoded))});
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->setStandardInputFile(QProcess::nullDevice());
        // A group of its own, so that killing it reaches whatever it started; and it dies
        // with this program.
        process->setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        std::weak_ptr<YtDlpRun> weak = weak_from_this();
        QObject::connect(process, &QProcess::errorOccurred, process,
                         [weak](QProcess::ProcessError error) {
                             if (auto run = weak.lock()) run->errorOccurred(error);
                         });
        QObject::connect(process, &QProcess::finished, process,
                         [weak](int code, QProcess::ExitStatus status) {
                             if (auto run = weak.lock()) run->finished(code, status);
                         });
        QObject::connect(process, &QProcess::readyReadStandardOutput, process, [weak] {
            if (auto run = weak.lock()) run->checkAnswerSize();
        });
        QObject::connect(process, &QProcess::readyReadStandardError, process, [weak] {
            if (auto run = weak.lock()) run->keepErrorOutput();
        });
        QTimer::singleShot(configuration_.timeLimit, process, [weak] {
            if (auto run = weak.lock()) run->timedOut();
        });
        process->start(QIODevice::ReadOnly);
    }

    // The subscriber went away: the program goes too, and nothing is delivered.
    void stop() { release(); }

private:
    void errorOccurred(QProcess::ProcessError error) {
        // Crashes and exits are reported by finished; only a program that never ran ends here.
        if (error != QProcess::FailedToStart) return;
        finish(Basalt::fail(errorOf(Kind::unavailable, configuration_.program.toStdString() +
                                                           " could not be started: " +
                                                           process_->errorString().toStdString())));
    }

    void finished(int exitCode, QProcess::ExitStatus status) {
        keepErrorOutput();
        const std::string said = lastLine(errorOutput_);
        if (status == QProcess::CrashExit) {
            finish(Basalt::fail(
                errorOf(Kind::failed, "yt-dlp crashed" + (said.empty() ? "" : ": " + said))));
            return;
        }
        if (exitCode != 0) {
            finish(Basalt::fail(errorOf(Kind::failed, "yt-dlp exited with status " +
                                                          std::to_string(exitCode) +
                                                          (said.empty() ? "" : ": " + said))));
            return;
        }
        read(process_->readAllStandardOutput());
    }

    // Up to the size limit of JSON: parsed on the thread pool, never on the home thread.
    void read(QByteArray answer) {
        if (!process_) return;
        release();
        Basalt::Scheduler::global()->schedule([out = out_, answer = std::move(answer)] {
            if (out.isCancelled()) return;
            out.deliver(YtDlpExtractor::readInformation(
                std::string_view(answer.constData(), std::size_t(answer.size()))));
        });
    }

    void timedOut() {
        finish(Basalt::fail(
            errorOf(Kind::timedOut, "yt-dlp gave no answer within " +
                                        std::to_string(configuration_.timeLimit.count()) + " ms")));
    }

    void checkAnswerSize() {
        if (process_->bytesAvailable() <= maxAnswerBytes) return;
        finish(
            Basalt::fail(errorOf(Kind::unreadable, "yt-dlp printed more than " +
                                                       std::to_string(maxAnswerBytes) + " bytes")));
    }

    void keepErrorOutput() {
        errorOutput_ += process_->readAllStandardError().toStdString();
        if (errorOutput_.size() > keptErrorBytes)
            errorOutput_.erase(0, errorOutput_.size() - keptErrorBytes);
    }

    void finish(Basalt::Result<VideoInformation, YoutubeExtractionError> outcome) {
        if (!process_) return;
        release();
        out_.deliver(std::move(outcome));
    }

    void release() {
        if (!process_) return;
        QProcess* process = process_.get();
        process->disconnect();
        if (process->state() != QProcess::NotRunning) {
            const qint64 pid = process->processId();
            if (pid > 0) ::kill(-pid_t(pid), SIGKILL);
            process->kill();
        }
        // Destroyed by the event loop, which also collects the killed child.
        process_.release()->deleteLater();
        workingDirectory_.reset();
    }

    YtDlpConfiguration configuration_;
    QUrl pageUrl_;
    Emitter out_;
    std::unique_ptr<QTemporaryDir> workingDirectory_;
    std::unique_ptr<QProcess> process_;
    std::string errorOutput_;
};

std::string textOf(const Basalt::JSON& value) {
    if (const auto* text = value.asString()) return *text;
    if (auto number = value.asNumber()) return number->toString();
    return {};
}

VideoInformation::StreamEntry entryOf(const Basalt::JSON::Object& format) {
    VideoInformation::StreamEntry entry;
    for (const auto& [key, value] : format) {
        if (value.isString() || value.isNumber()) entry.emplace(key, textOf(value));
    }
    return entry;
}

bool isPlayableHere(const VideoInformation::StreamEntry& entry) {
    auto field = [&](const char* key) -> std::string {
        auto found = entry.find(key);
        return found == entry.end() ? std::string() : found->second;
    };
    const std::string protocol = field("protocol");
    if (protocol == "m3u8" || protocol == "m3u8_native") return true;
    auto carries = [&](const char* codec) {
        const std::string value = field(codec);
        return !value.empty() && value != "none";
    };
    return protocol == "https" && carries("acodec") && carries("vcodec");
}

}  // namespace

YtDlpExtractor::YtDlpExtractor(YtDlpConfiguration configuration)
    : configuration_(std::move(configuration)) {
    if (!configuration_.home) configuration_.home = Basalt::Scheduler::main();
}

Basalt::Single<VideoInformation, YoutubeExtractionError> YtDlpExtractor::extractInformation(
    const QUrl& pageUrl) const {
    using Outcome = Basalt::Single<VideoInformation, YoutubeExtractionError>;
    // The program takes many kinds of address, local files among them: it is given web pages
    // fetched over TLS only. Older posts link video pages over http: those go as https.
    QUrl page = pageUrl;
    if (page.scheme() == QLatin1String("http")) page.setScheme(QStringLiteral("https"));
    if (!page.isValid() || page.scheme() != QLatin1String("https") || page.host().isEmpty())
        return Outcome::failure(errorOf(
            Kind::refused, "yt-dlp is run on https addresses only, not \"" +
                               pageUrl.toString(QUrl::FullyEncoded).left(200).toStdString() +
                               "\""));
    const YtDlpConfiguration configuration = configuration_;
    return Outcome([configuration, page](Emitter out) {
        auto run = std::make_shared<YtDlpRun>(configuration, page, out);
        const auto home = configuration.home;
        home->schedule([run] { run->start(); });
        out.onCancel([run, home] { home->schedule([run] { run->stop(); }); });
    });
}

std::optional<std::string> YtDlpExtractor::bestPlayableLink(
    const VideoInformation& information) const {
    for (const auto& entry : information.streams) {
        const auto url = entry.find("url");
        if (url == entry.end()) continue;
        const QUrl address(QString::fromStdString(url->second), QUrl::TolerantMode);
        if (!address.isValid() || address.scheme().isEmpty()) continue;
        if (isPlayableHere(entry)) return url->second;
    }
    return std::nullopt;
}

Basalt::Result<VideoInformation, YoutubeExtractionError> YtDlpExtractor::readInformation(
    std::string_view json) {
    auto document = Basalt::readJSON(json);
    if (!document) return Basalt::fail(errorOf(Kind::unreadable, document.error().description()));
    const auto* root = document->asObject();
    if (!root) return Basalt::fail(errorOf(Kind::unreadable, "the answer is not an object"));
    VideoInformation information;
    const auto* formats = root->find("formats");
    if (!formats || !formats->isArray()) return information;
    for (const auto& format : *formats->asArray()) {
        if (const auto* object = format.asObject()) information.streams.push_back(entryOf(*object));
    }
    return information;
}

}  // namespace Tavrin
