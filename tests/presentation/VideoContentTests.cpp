/*
 * Runs VideoContentViewModel and YtDlpExtractor against a shell script in a temporary folder. The
 * script records each run, its process id, arguments, working folder and folder listing into files
 * beside it, then runs lines each test supplies. Tests read those files back to check how the
 * program is started, what it is handed, where it runs, and that it ends along with its children
 * on a timeout or cancel. playableUrl subscribes to the model and spins the event loop until one
 * result arrives, also checking that it comes on the main thread. isRunning reads /proc, so these
 * tests need Linux.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <fstream>
#include <optional>
#include <sstream>

#include "Tavrin/presentation/VideoContentViewModel.h"
#include "Tavrin/presentation/YtDlpExtractor.h"
#include "support/EventLoop.h"

using namespace Tavrin;
using namespace std::chrono_literals;

namespace {

// The page carries a query of two parameters, so a test can see it handed over whole as a single
// argument.
const QUrl watchPage("https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42");

// A stand-in for the extracting program: a shell script that notes each run, its process id,
// its arguments, its working folder with what is in it, then runs the given lines.
class FakeYtDlp {
public:
    // The recording lines come before the test's own lines, so their files exist even when those
    // lines hang, fail or kill the shell. $$ is the shell's own process id, and each argument is
    // written on its own line.
    explicit FakeYtDlp(const std::string& lines) {
        const std::string script =
            "#!/bin/sh\n"
            "echo run >> '" +
            path("runs") +
            "'\n"
            "echo $$ > '" +
            path("pid") +
            "'\n"
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
            path("arguments") + "'\n" + "pwd > '" + path("cwd") + "'\n" + "ls -A > '" +
            path("listing") + "'\n" + lines + "\n";
        write("yt-dlp", script);
        // Owner-only read, write and execute, so the folder's script can be run directly.
        QFile::setPermissions(QString::fromStdString(path("yt-dlp")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    std::string path(const std::string& name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    void write(const std::string& name, const std::string& contents) const {
        std::ofstream(path(name), std::ios::binary) << contents;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    // True once any run has appended to "runs".
    bool started() const { return QFile::exists(QString::fromStdString(path("runs"))); }
    // std::stol throws if the pid file holds no number yet, so call this only after the script is
    // known to have started.
    pid_t pid() const { return pid_t(std::stol(read("pid"))); }

    std::shared_ptr<YtDlpExtractor> extractor(std::chrono::milliseconds limit = 20s,
                                              Basalt::SchedulerPtr home = nullptr) const {
        return std::make_shared<YtDlpExtractor>(
            YtDlpConfiguration{QString::fromStdString(path("yt-dlp")), limit, std::move(home)});
    }

private:
    // QTemporaryDir deletes the folder and everything in it when the object is destroyed.
    QTemporaryDir dir_;
};

// Running, as opposed to gone or a zombie waiting to be collected.
bool isRunning(pid_t pid) {
    // The stat line is "pid (name) state ...". The name may itself hold spaces or parentheses, so
    // the last ')' is found, and the state letter sits two characters after it. A missing entry
    // means the process is gone.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto afterName = line.rfind(')');
    return afterName != std::string::npos && afterName + 2 < line.size() &&
           line[afterName + 2] != 'Z';
}

std::string format(const std::string& url, const std::string& protocol,
                   const std::string& acodec = "mp4a.40.2",
                   const std::string& vcodec = "avc1.64001F") {
    // The default codecs name both audio and video, which makes the stream count as playable
    // unless a test overrides them.
    return R"({"format_id": "x", "url": ")" + url + R"(", "protocol": ")" + protocol +
           R"(", "acodec": ")" + acodec + R"(", "vcodec": ")" + vcodec +
           R"(", "width": 1280, "height": 720, "ext": "mp4"})";
}

std::string information(const std::vector<std::string>& formats) {
    std::string json = R"({"id": "dQw4w9WgXcQ", "title": "A video", "formats": [)";
    for (std::size_t i = 0; i < formats.size(); ++i) json += (i ? ", " : "") + formats[i];
    return json + "]}";
}

using Outcome = std::optional<Basalt::Result<QUrl, PlayableUrlError>>;

class VideoContent_ : public ::testing::Test {
protected:
    // Writes the answer beside the script and makes the script print it.
    std::unique_ptr<FakeYtDlp> printing(const std::string& answer) {
        // The script finds its answer through its own path, not the working folder, because the
        // program is run from somewhere else.
        auto fake = std::make_unique<FakeYtDlp>("cat \"$(dirname \"$0\")/answer.json\"");
        fake->write("answer.json", answer);
        return fake;
    }

    Outcome playableUrl(const VideoContentViewModel& model) {
        Outcome outcome;
        bool onMainThread = false;
        // The subscription must stay alive while waiting; the result arrives through the event
        // loop that waitUntil runs.
        auto subscription =
            model.playableUrl().subscribeResult([&](Basalt::Result<QUrl, PlayableUrlError> r) {
                onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
                outcome = std::move(r);
            });
        EXPECT_TRUE(TestSupport::waitUntil([&] { return outcome.has_value(); }, 30s));
        EXPECT_TRUE(onMainThread);
        // The outcome stays empty if nothing arrives within 30 seconds, so callers assert on it
        // before using it.
        return outcome;
    }

    static VideoContent youtube(const QUrl& page) {
        return {VideoContent::Youtube{page}, QUrl("https://www.reddit.com/r/videos/comments/x/")};
    }
};

PlayableUrlError videoError(VideoError error) {
    return {error};
}

// The hosted video's playlist arrives during subscribe itself, with no event loop run. The later
// spin gives a wrongly started script time to show up in "runs".
TEST_F(VideoContent_, AHostedVideoYieldsItsPlaylistAtOnceWithoutTheExtractor) {
    auto fake = printing(information({format("https://media.test/a.m3u8", "m3u8_native")}));
    const QUrl playlist("https://v.redd.it/abc/HLSPlaylist.m3u8?a=1");
    VideoContentViewModel model(
        {VideoContent::RedditVideo{playlist, QSizeF(1280, 720)}, QUrl("https://v.redd.it/abc")},
        fake->extractor());
    Outcome outcome;
    auto subscription = model.playableUrl().subscribeResult(
        [&](Basalt::Result<QUrl, PlayableUrlError> r) { outcome = std::move(r); });
    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(outcome->ok());
    EXPECT_EQ(outcome->value(), playlist);
    TestSupport::spin(100ms);
    EXPECT_FALSE(fake->started());
}

// Skipped in order: an empty address, audio only, video only, and segmented dash. The first
// accepted stream is the HLS playlist, so the later stream that has both never wins.
TEST_F(VideoContent_, TheFirstPlayableStreamOfTheProgramsAnswer) {
    auto fake = printing(information({
        format("", "m3u8_native"),
        format("https://media.test/audio.m4a", "https", "mp4a.40.2", "none"),
        format("https://media.test/video.mp4", "https", "none", "avc1.64001F"),
        format("https://media.test/dash.mpd", "http_dash_segments"),
        format("https://media.test/hls/index.m3u8", "m3u8_native"),
        format("https://media.test/both.mp4", "https"),
    }));
    // The program runs from a thread of its own; the address still arrives on the main thread.
    auto home = std::make_shared<Basalt::SerialQueue>("yt-dlp");
    // The extractor here gets a serial queue as its home, so the program runs from that queue's
    // thread.
    VideoContentViewModel model(youtube(watchPage), fake->extractor(20s, home));
    auto outcome = playableUrl(model);
    ASSERT_TRUE(outcome && outcome->ok()) << outcome->error().description();
    EXPECT_EQ(outcome->value(), QUrl("https://media.test/hls/index.m3u8"));
}

TEST_F(VideoContent_, TheProgramReadsNoConfigurationAndTakesThePageAsAnAddressOnly) {
    auto fake = printing(information({format("https://media.test/hls/index.m3u8", "m3u8")}));
    VideoContentViewModel model(youtube(watchPage), fake->extractor());
    ASSERT_TRUE(playableUrl(model).value().ok());
    // One argument for the page, whatever it contains, after the end of the options: no shell
    // in between, and no page read as an option.
    EXPECT_EQ(
        fake->read("arguments"),
        "--ignore-config\n-J\n--\n" + watchPage.toString(QUrl::FullyEncoded).toStdString() + "\n");
}

TEST_F(VideoContent_, TheProgramRunsInAnEmptyPrivateFolderOfItsOwn) {
    // Where Tavrin was started from holds a configuration file the program would obey.
    QTemporaryDir startedFrom;
    // The config file sits in the test process's current folder. The program would pick it up only
    // if it inherited that folder.
    std::ofstream(startedFrom.filePath("yt-dlp.conf").toStdString()) << "--exec 'touch pwned'\n";
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(startedFrom.path()));
    FakeYtDlp fake(
        "stat -c %a . > \"$(dirname \"$0\")/mode\"\n"
        "cat \"$(dirname \"$0\")/answer.json\"");
    fake.write("answer.json", information({format("https://media.test/hls/index.m3u8", "m3u8")}));
    VideoContentViewModel model(youtube(watchPage), fake.extractor());
    auto outcome = playableUrl(model);
    // The folder is restored before any assertion, so an early return cannot leave the process in
    // the temporary folder.
    QDir::setCurrent(previous);
    ASSERT_TRUE(outcome && outcome->ok());

    std::string cwd = fake.read("cwd");
    while (!cwd.empty() && cwd.back() == '\n') cwd.pop_back();
    ASSERT_FALSE(cwd.empty());
    EXPECT_NE(QDir(QString::fromStdString(cwd)).canonicalPath(),
              QDir(startedFrom.path()).canonicalPath());
    // An empty listing shows the program saw nothing but itself in its folder, and mode 700 shows
    // the folder is owner-only.
    EXPECT_EQ(fake.read("listing"), "");
    EXPECT_EQ(fake.read("mode"), "700\n");
    // Gone once the program has answered.
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return !QFile::exists(QString::fromStdString(cwd)); }, 5s));
}

TEST_F(VideoContent_, OnlyHttpsPagesAreHandedToTheProgram) {
    // Refused inputs: a local file, another scheme, a search pseudo-address, text that looks like
    // an option, https without a host, and an empty address.
    const std::vector<QUrl> refused{
        QUrl("file:///etc/passwd"),   QUrl("ftp://www.youtube.com/watch?v=dQw4w9WgXcQ"),
        QUrl("ytsearch:never gonna"), QUrl("--exec=touch pwned"),
        QUrl("https:///no-host"),     QUrl(),
    };
    for (const QUrl& page : refused) {
        auto fake = printing(information({format("https://media.test/hls/index.m3u8", "m3u8")}));
        VideoContentViewModel model(youtube(page), fake->extractor());
        auto outcome = playableUrl(model);
        ASSERT_TRUE(outcome && !outcome->ok()) << page.toString().toStdString();
        ASSERT_NE(outcome->error().extractionError(), nullptr) << page.toString().toStdString();
        EXPECT_EQ(outcome->error().extractionError()->kind, YoutubeExtractionError::Kind::refused)
            << page.toString().toStdString();
        EXPECT_NE(outcome->error().description().find("https"), std::string::npos);
        // The short spin lets a wrongly started script reach its "runs" file before started() is
        // checked.
        TestSupport::spin(50ms);
        EXPECT_FALSE(fake->started()) << page.toString().toStdString();
    }
}

TEST_F(VideoContent_, AnHttpPageIsHandedOverAsHttps) {
    auto fake = printing(information({format("https://media.test/hls/index.m3u8", "m3u8")}));
    VideoContentViewModel model(youtube(QUrl("http://www.youtube.com/watch?v=dQw4w9WgXcQ")),
                                fake->extractor());
    ASSERT_TRUE(playableUrl(model).value().ok());
    // The page is handed over with its scheme changed to https and everything else unchanged.
    EXPECT_EQ(fake->read("arguments"),
              "--ignore-config\n-J\n--\nhttps://www.youtube.com/watch?v=dQw4w9WgXcQ\n");
}

TEST_F(VideoContent_, TheAnswerIsParsedOffTheGuiThread) {
    // The program runs from the GUI thread's loop; its answer, up to 64 MB of JSON, is read on
    // the thread pool.
    auto fake = printing(information({format("https://media.test/hls/index.m3u8", "m3u8")}));
    auto extractor = fake->extractor();
    // Atomics, because the callback writes from another thread while this thread polls.
    std::atomic<QThread*> readOn{nullptr};
    std::atomic<bool> ok{false};
    auto subscription = extractor->extractInformation(watchPage).subscribeResult(
        [&](Basalt::Result<VideoInformation, YoutubeExtractionError> r) {
            ok = r.ok();
            readOn = QThread::currentThread();
        });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return readOn.load() != nullptr; }, 30s));
    EXPECT_TRUE(ok);
    EXPECT_NE(readOn.load(), QCoreApplication::instance()->thread());
}

TEST_F(VideoContent_, NoPlayableStreamOrAnUnreadableAddressAreTheModelsErrors) {
    struct Case {
        const char* what;
        std::string answer;
        PlayableUrlError expected;
    };
    // Plain http, audio-only, video-only and segmented streams leave nothing playable. An address
    // with a space gets past the stream choice but fails as malformed.
    const std::vector<Case> cases{
        {"only streams of one kind, plain http or segments",
         information({format("https://media.test/a.m4a", "https", "opus", "none"),
                      format("https://media.test/v.webm", "https", "none", "vp9"),
                      format("http://media.test/both.mp4", "http"),
                      format("https://media.test/d.mpd", "http_dash_segments")}),
         videoError(VideoError::youtubeNoPlayableUrl)},
        {"an empty list of streams", information({}), videoError(VideoError::youtubeNoPlayableUrl)},
        {"no list of streams", R"({"id": "x", "title": "t"})",
         videoError(VideoError::youtubeNoPlayableUrl)},
        {"a playable stream whose address is not strict",
         information({format("https://media.test/a b.m3u8", "m3u8")}),
         videoError(VideoError::malformedUrl)},
    };
    for (const auto& c : cases) {
        auto fake = printing(c.answer);
        VideoContentViewModel model(youtube(watchPage), fake->extractor());
        auto outcome = playableUrl(model);
        ASSERT_TRUE(outcome && !outcome->ok()) << c.what;
        EXPECT_EQ(outcome->error(), c.expected) << c.what << ": " << outcome->error().description();
    }
}

TEST_F(VideoContent_, TheProgramsFailuresAreExtractionErrors) {
    using Kind = YoutubeExtractionError::Kind;
    struct Case {
        const char* what;
        std::string lines;
        Kind kind;
        std::string inDescription;
    };
    // A status of 1 gives "failed", with the program's error output in the description, and a
    // crash by signal also gives "failed". Output that is null or truncated with status 0 gives
    // "unreadable".
    const std::vector<Case> cases{
        {"offline: status 1 and null",
         "echo 'ERROR: [youtube] dQw4w9WgXcQ: Unable to download webpage' >&2\necho null\nexit 1",
         Kind::failed, "status 1: ERROR: [youtube] dQw4w9WgXcQ: Unable to download webpage"},
        {"killed by a signal", "kill -SEGV $$", Kind::failed, "crashed"},
        {"null with status 0", "echo null", Kind::unreadable, "not an object"},
        {"half an answer", "printf '{\"formats\": ['", Kind::unreadable, "unreadable"},
    };
    for (const auto& c : cases) {
        FakeYtDlp fake(c.lines);
        VideoContentViewModel model(youtube(watchPage), fake.extractor());
        auto outcome = playableUrl(model);
        ASSERT_TRUE(outcome && !outcome->ok()) << c.what;
        const auto* error = outcome->error().extractionError();
        ASSERT_NE(error, nullptr) << c.what << ": " << outcome->error().description();
        EXPECT_EQ(error->kind, c.kind) << c.what;
        EXPECT_NE(outcome->error().description().find(c.inDescription), std::string::npos)
            << c.what << ": " << outcome->error().description();
    }
}

TEST_F(VideoContent_, AMissingProgramIsAnExtractionError) {
    // A program path that does not exist gives "unavailable", and the description names the path.
    auto extractor = std::make_shared<YtDlpExtractor>(
        YtDlpConfiguration{QStringLiteral("/nonexistent/bin/yt-dlp"), 20s, nullptr});
    VideoContentViewModel model(youtube(watchPage), extractor);
    auto outcome = playableUrl(model);
    ASSERT_TRUE(outcome && !outcome->ok());
    ASSERT_NE(outcome->error().extractionError(), nullptr);
    EXPECT_EQ(outcome->error().extractionError()->kind, YoutubeExtractionError::Kind::unavailable);
    EXPECT_NE(outcome->error().description().find("/nonexistent/bin/yt-dlp"), std::string::npos);
}

// The program hangs, and has started a helper of its own: both go.
// The helper's process id appears whole: written aside, then moved into place.
const char* const hangingWithAHelper =
    "sleep 600 &\n"
    "echo $! > \"$(dirname \"$0\")/helper.part\"\n"
    "mv \"$(dirname \"$0\")/helper.part\" \"$(dirname \"$0\")/helper\"\n"
    "wait";

TEST_F(VideoContent_, AHangPastTheLimitIsATimeoutAndTheProgramIsGone) {
    FakeYtDlp fake(hangingWithAHelper);
    // A 300 ms limit is far shorter than the script's 600-second sleep, so the timeout always
    // comes first.
    VideoContentViewModel model(youtube(watchPage), fake.extractor(300ms));
    auto outcome = playableUrl(model);
    ASSERT_TRUE(outcome && !outcome->ok());
    ASSERT_NE(outcome->error().extractionError(), nullptr) << outcome->error().description();
    EXPECT_EQ(outcome->error().extractionError()->kind, YoutubeExtractionError::Kind::timedOut);
    ASSERT_TRUE(fake.started());
    const pid_t program = fake.pid();
    const pid_t helper = pid_t(std::stol(fake.read("helper")));
    // Both must end: the script itself and the sleep it started in the background.
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return !isRunning(program) && !isRunning(helper); }, 20s));
}

TEST_F(VideoContent_, CancellingKillsTheProgramAndDeliversNothing) {
    FakeYtDlp fake(hangingWithAHelper);
    VideoContentViewModel model(youtube(watchPage), fake.extractor());
    bool delivered = false;
    auto subscription = model.playableUrl().subscribeResult(
        [&](Basalt::Result<QUrl, PlayableUrlError>) { delivered = true; });
    // The "helper" file appears only after its rename, so the script has reached its wait and the
    // helper's id reads whole.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return QFile::exists(QString::fromStdString(fake.path("helper"))); }, 20s));
    const pid_t program = fake.pid();
    const pid_t helper = pid_t(std::stol(fake.read("helper")));
    EXPECT_TRUE(isRunning(program));
    // After cancelling, both processes must end. A further spin lets any late delivery surface
    // before checking none came.
    subscription.cancel();
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return !isRunning(program) && !isRunning(helper); }, 20s));
    TestSupport::spin(100ms);
    EXPECT_FALSE(delivered);
}

TEST_F(VideoContent_, EachSubscriptionRunsTheProgramOnce) {
    auto fake = printing(information({format("https://media.test/hls/index.m3u8", "m3u8")}));
    VideoContentViewModel model(youtube(watchPage), fake->extractor());
    EXPECT_TRUE(playableUrl(model).value().ok());
    EXPECT_TRUE(playableUrl(model).value().ok());
    // Each subscription appends one "run", so two in a row must start the program twice; the
    // answer is not reused.
    EXPECT_EQ(fake->read("runs"), "run\nrun\n");
}

TEST(YtDlpAnswer, StreamsKeepTheirTextAndNumberMembersInOrder) {
    // A non-object entry such as 7 is skipped. An array member and a null member are left out, and
    // the number 1.5 is kept as the text "1.5".
    auto read = YtDlpExtractor::readInformation(
        R"({"formats": [{"url": "https://a.test/1", "tbr": 1.5, "fragments": [], "acodec": null},
                        7, {"url": "https://a.test/2"}]})");
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read->streams.size(), 2u);
    EXPECT_EQ(read->streams[0],
              (VideoInformation::StreamEntry{{"url", "https://a.test/1"}, {"tbr", "1.5"}}));
    EXPECT_EQ(read->streams[1].at("url"), "https://a.test/2");
}

}  // namespace
