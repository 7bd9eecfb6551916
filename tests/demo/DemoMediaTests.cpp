/*
 * Checks the demo's pictures and video over HTTP. DemoPictures loads images through the real
 * ImageService, which caches into a temporary directory. Its tests check that the sizes stated in
 * a post's JSON match the decoded pictures, that pictures carry caching headers and honour
 * If-None-Match, that bad picture paths give 404, and that every kind of answer reports rate-limit
 * headers. DemoVideo gives every instance one static video directory, so the HLS clip made there
 * is reused. The video test is skipped when the GStreamer pipeline cannot run. A separate test
 * makes the clip impossible to create and checks that the rest is still served.
 */
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "DemoFixture.h"
#include "Tavrin/sync/ImageService.h"

using namespace DemoTesting;
using Showcase = DemoWorld::Showcase;

namespace {

class DemoPictures : public DemoTest {
protected:
    // Returns a null QImage when loading fails or times out, after recording the failure, so the
    // caller's size comparison fails as well.
    QImage load(const QUrl& address) {
        std::optional<Basalt::Result<QImage, Tavrin::ImageError>> outcome;
        auto handle =
            images.loadImage(address).subscribeResult([&](auto r) { outcome = std::move(r); });
        EXPECT_TRUE(TestSupport::waitUntil([&] { return outcome.has_value(); }, 30s));
        EXPECT_TRUE(outcome && outcome->ok()) << address.toString().toStdString();
        return outcome && outcome->ok() ? outcome->value() : QImage();
    }

    QTemporaryDir cache;
    // The cache is limited to 16 × 1024 × 1024 bytes, i.e. 16 MiB.
    Tavrin::ImageService images{Tavrin::ImageCacheSettings{cache.path(), 16 * 1024 * 1024}};
};

// Each post's stated pictures are gathered as (address, width, height): preview resolutions and
// source, gallery entries, and the thumbnail. Every one must decode to exactly that size.
TEST_F(DemoPictures, EveryPictureOfAPostDecodesAtItsStatedSize) {
    const auto& json = service.json();
    for (auto which : {Showcase::tallImage, Showcase::wideImage, Showcase::gallery}) {
        const QJsonObject data = json.link(showcase(which))["data"].toObject();
        std::vector<std::tuple<QString, int, int>> stated;
        // A gallery may have no preview; then only media_metadata and the thumbnail contribute.
        if (data.contains("preview")) {
            const QJsonObject image =
                data["preview"].toObject()["images"].toArray().first().toObject();
            for (const auto& r : image["resolutions"].toArray())
                stated.emplace_back(r.toObject()["url"].toString(), r.toObject()["width"].toInt(),
                                    r.toObject()["height"].toInt());
            const QJsonObject source = image["source"].toObject();
            stated.emplace_back(source["url"].toString(), source["width"].toInt(),
                                source["height"].toInt());
        }
        // When media_metadata is absent, toObject() yields an empty object and this loop does
        // nothing.
        for (const auto& item : data["media_metadata"].toObject()) {
            const QJsonObject source = item.toObject()["s"].toObject();
            stated.emplace_back(source["u"].toString(), source["x"].toInt(), source["y"].toInt());
        }
        stated.emplace_back(data["thumbnail"].toString(), data["thumbnail_width"].toInt(),
                            data["thumbnail_height"].toInt());
        // More than two entries are required, so besides the thumbnail each post must state at
        // least two more pictures.
        ASSERT_GT(stated.size(), 2u);
        for (const auto& [address, width, height] : stated) {
            const QImage picture = load(QUrl(address));
            EXPECT_EQ(picture.size(), QSize(width, height)) << address.toStdString();
        }
    }
}

TEST_F(DemoPictures, PicturesCarryCacheHeadersAndAnswerAValidatorWithNotModified) {
    const auto& tall = showcase(Showcase::tallImage).pictures.front();
    // A 108 × 192 PNG drawn from the tall image's first picture.
    const QUrl address(service.json().pictureUrl(tall, 108, 192, "png"));
    const HttpAnswer first = fetch(address);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.header("content-type"), "image/png");
    EXPECT_TRUE(first.header("cache-control").contains("max-age"));
    ASSERT_FALSE(first.header("etag").isEmpty());
    EXPECT_EQ(fetch(address).body, first.body) << "the same address draws the same bytes";

    // Sending back the ETag as a validator must give 304 with no body.
    const HttpAnswer again = fetch(address, {{"If-None-Match", first.header("etag")}});
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.isEmpty());
}

// Each path breaks one rule of an address like /img/abc/10x10.png: zero width, an oversized width,
// an unsupported extension, another id, a trailing path after the file, or no file at all.
TEST_F(DemoPictures, AddressesThatAreNoPictureOrTooLargeAreNotFound) {
    for (const char* path : {"/img/abc/0x10.jpg", "/img/abc/5000x10.jpg", "/img/abc/10x10.gif",
                             "/img/xyz/10x10.jpg", "/img/abc/10x10.jpg/../x", "/img/"})
        EXPECT_EQ(fetch(url(path)).status, 404) << path;
}

TEST_F(DemoPictures, EveryAnswerCarriesTheRateLimitHeaders) {
    // Sign-in gives the bearer the feed routes need; its own requests also raise the used count
    // before the loop starts.
    signIn(api);
    const QByteArray bearer = "Bearer " + QByteArray::fromStdString(api->credential()->accessToken);
    struct Case {
        const char* what;
        QString path;
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        std::optional<QByteArray> post;
        int status;
    };
    const std::vector<Case> cases{
        {"a feed", "/r/Showcase/new", {{"Authorization", bearer}}, {}, 200},
        {"no bearer", "/best", {}, {}, 401},
        {"not found", "/r/NoSuchPlace/hot", {{"Authorization", bearer}}, {}, 404},
        {"a picture", "/img/abc/10x10.png", {}, {}, 200},
        {"a refused token request",
         "/api/v1/access_token",
         {},
         QByteArray("grant_type=password"),
         401},
        {"the authorisation page", "/api/v1/authorize?client_id=tavrin-demo", {}, {}, 400},
    };
    // The cases run in order, and each answer must report a strictly higher used count than the
    // last, whatever route or status it had.
    int lastUsed = 0;
    for (const auto& c : cases) {
        const HttpAnswer answer = fetch(url(c.path), c.headers, c.post);
        EXPECT_EQ(answer.status, c.status) << c.what;
        bool ok = false;
        // The remaining count is parsed as a double, so a fractional value also passes.
        const double remaining = answer.header("x-ratelimit-remaining").toDouble(&ok);
        EXPECT_TRUE(ok && remaining >= 0) << c.what;
        const int used = answer.header("x-ratelimit-used").toInt(&ok);
        EXPECT_TRUE(ok && used > lastUsed) << c.what << ": each answer counts";
        lastUsed = used;
        const int reset = answer.header("x-ratelimit-reset").toInt(&ok);
        EXPECT_TRUE(ok && reset >= 0 && reset <= 600) << c.what;
    }
}

// Whether this machine can make the clip: the program and every element of its pipeline.
bool gstreamerCanMakeTheClip() {
    const QString inspect = QStandardPaths::findExecutable("gst-inspect-1.0");
    if (QStandardPaths::findExecutable("gst-launch-1.0").isEmpty() || inspect.isEmpty())
        return false;
    for (const char* element : {"videotestsrc", "x264enc", "h264parse", "audiotestsrc", "avenc_aac",
                                "aacparse", "mpegtsmux", "hlssink"}) {
        QProcess probe;
        probe.start(inspect, {"--exists", element});
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0) return false;
    }
    return true;
}

class DemoVideo : public DemoTest {
protected:
    // Static, because it is called in the base-class initialiser before this object's own members
    // exist.
    static Tavrin::Demo::DemoServiceOptions inDirectory(const QString& directory) {
        Tavrin::Demo::DemoServiceOptions options;
        options.videoDirectory = directory;
        return options;
    }
    DemoVideo() : DemoTest(inDirectory(directory.filePath("video"))) {}
    // One directory shared by every DemoVideo instance for the whole run, so a clip made once
    // stays on disk for later instances.
    static inline QTemporaryDir directory;
};

TEST_F(DemoVideo, TheClipIsMadeOnceAndServedAsAnHlsPlaylistWithItsSegments) {
    if (!gstreamerCanMakeTheClip())
        GTEST_SKIP() << "GStreamer cannot make the clip on this machine";
    using State = Tavrin::Demo::DemoVideoClip::State;
    // Waits up to 120 seconds for the clip to leave the making state; if it then is not ready, the
    // service's problem text explains why.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return service.video()->state() != State::making; }, 120s));
    ASSERT_EQ(service.video()->state(), State::ready) << service.video()->problem().toStdString();

    const HttpAnswer playlist = fetch(QUrl(service.json().hlsUrl()));
    ASSERT_EQ(playlist.status, 200);
    EXPECT_EQ(playlist.header("content-type"), "application/vnd.apple.mpegurl");
    ASSERT_TRUE(playlist.body.startsWith("#EXTM3U"));
    // Lines that are empty or start with '#' are playlist tags; every other line names a segment,
    // resolved relative to the playlist's address.
    const auto segments = playlist.body.split('\n');
    int served = 0;
    for (const auto& line : segments) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        const HttpAnswer segment =
            fetch(QUrl(service.json().hlsUrl()).resolved(QUrl(QString::fromUtf8(line))));
        EXPECT_EQ(segment.status, 200) << line.toStdString();
        EXPECT_EQ(segment.header("content-type"), "video/MP2T");
        EXPECT_GT(segment.body.size(), 1000);
        ++served;
    }
    EXPECT_GE(served, 2);

    // A second start finds it ready at once.
    Tavrin::Demo::DemoVideoClip again(directory.filePath("video"));
    again.prepare();
    EXPECT_EQ(again.state(), State::ready);
}

// An empty file is created so that a directory path beneath it cannot be created; the service must
// still start and report the clip as failed straight after listen.
TEST(DemoVideoClip, WhenTheClipCannotBeMadeTheRestIsStillServedAndTheAnswerSaysWhy) {
    QTemporaryDir directory;
    QFile blocker(directory.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Tavrin::Demo::DemoServiceOptions options;
    options.videoDirectory = directory.filePath("file/video");  // under a file: cannot be made
    DemoService service(options);
    ASSERT_TRUE(service.listen(0));
    ASSERT_EQ(service.video()->state(), Tavrin::Demo::DemoVideoClip::State::failed);

    const HttpAnswer playlist = fetch(QUrl(service.json().hlsUrl()));
    EXPECT_EQ(playlist.status, 404);
    // The 404 body carries a readable reason, while pictures and the root page are still answered
    // with 200.
    EXPECT_TRUE(playlist.body.contains("No clip")) << playlist.body.toStdString();
    EXPECT_EQ(fetch(QUrl(service.baseUrl() + "/img/abc/10x10.png")).status, 200);
    EXPECT_EQ(fetch(QUrl(service.baseUrl() + "/")).status, 200);
}

}  // namespace
