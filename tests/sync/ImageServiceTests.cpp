/*
 * Exercises the image service against a local fake HTTP service: fetching and decoding, delivery
 * on the main thread, following redirects, the disk cache and its size, refusing pictures or files
 * beyond a memory limit, cancelling when the subscription is dropped, and drawing placeholders for
 * test-data addresses without any request. Test pictures are made either by encoding a QImage as
 * PNG or by assembling PNG chunks by hand with zlib, so that a small file can declare a large
 * picture. Most tests go through load, which subscribes, runs the event loop for up to ten seconds
 * and records whether the callback ran on the main thread.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include "Tavrin/sync/ImageService.h"
#include "Tavrin/sync/TestImagePlaceholder.h"
#include "support/EventLoop.h"
#include "support/FakeService.h"

using Tavrin::ImageError;
using Tavrin::ImageService;
using TestSupport::onMainThread;
using TestSupport::Reply;

namespace {

using namespace std::chrono_literals;

// Encodes the image as PNG into memory through a QBuffer over the returned byte array.
QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// 3 by 2 red pixels with one blue pixel at (1, 1), so a decoded result can be checked for both its
// size and where its pixels landed.
QImage smallPicture() {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setPixel(1, 1, qRgb(0, 0, 255));
    return image;
}

// A PNG chunk is a big-endian length of the data alone, the 4-byte type, the data, then a CRC-32
// over type and data, computed here by zlib's crc32 started from 0.
void appendChunk(QByteArray& png, const char* type, const QByteArray& data) {
    char length[4];
    qToBigEndian(quint32(data.size()), length);
    png.append(length, 4);
    const QByteArray typed = QByteArray(type, 4) + data;
    png.append(typed);
    char crc[4];
    qToBigEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))),
        crc);
    png.append(crc, 4);
}

// A complete, valid PNG of black RGB pixels: a few hundred kilobytes that decode to
// width * height * 4 bytes, and `padding` bytes more in a private chunk the decoder skips.
QByteArray blackPng(quint32 width, quint32 height, int padding = 0) {
    // The fixed 8-byte PNG signature.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Width, height, bit depth and colour type; compression, filter and interlace stay zero.
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8;  // bits per channel
    header[9] = 2;  // RGB
    appendChunk(png, "IHDR", header);
    // The lower-case first letter of the type marks the chunk ancillary, which is what lets a
    // decoder skip it.
    if (padding > 0) appendChunk(png, "prVt", QByteArray(padding, '\0'));

    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    // For example, a width of 3000 gives rows of 9001 zero bytes: a filter byte of 0 and black
    // pixels, which compress very well.
    const QByteArray row(int(1 + 3 * width), '\0');  // filter byte, then the pixels
    QByteArray compressed;
    char out[65536];
    for (quint32 y = 0; y < height; ++y) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        stream.avail_in = uInt(row.size());
        // Only the last row asks for Z_FINISH, which ends the stream; earlier rows just feed
        // input.
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        // Output is drained 64 KiB at a time; a buffer left partly empty means deflate has nothing
        // more to give for this input.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            compressed.append(out, int(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    // The whole compressed stream goes into a single IDAT chunk.
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}

class Images : public ::testing::Test {
protected:
    QUrl address(const QString& path) const {
        return QUrl(QString::fromStdString(service.baseUrl()) + path);
    }
    // Cache settings: the test's temporary folder, with a size of 8 MiB.
    Tavrin::ImageCacheSettings cache() const { return {cacheDir.path(), 8 * 1024 * 1024}; }

    struct Outcome {
        Basalt::Result<QImage, ImageError> result;
        bool onMainThread;
    };
    // The handle must live until the result arrives, since dropping it cancels the load; on
    // timeout an invalid error and false come back, so later checks fail instead of reading an
    // empty optional.
    Outcome load(ImageService& images, const QUrl& url) {
        std::optional<Outcome> outcome;
        auto handle =
            images.loadImage(url).subscribeResult([&](Basalt::Result<QImage, ImageError> r) {
                outcome = Outcome{r, onMainThread()};
            });
        EXPECT_TRUE(TestSupport::waitUntil([&] { return outcome.has_value(); }, 10s));
        if (!outcome) return {Basalt::fail(ImageError::invalid()), false};
        return std::move(*outcome);
    }
    Outcome load(const QUrl& url) { return load(images, url); }

    // By default the reply forbids caching, so a load is only cached when a test passes a
    // cache-control that allows it.
    static Reply image(QByteArray bytes, QByteArray cacheControl = "no-store") {
        return {200,
                {{"Content-Type", "image/png"}, {"Cache-Control", cacheControl}},
                std::move(bytes),
                Reply::Mode::complete};
    }

    // Declaration order matters: images is built from cache(), which reads cacheDir, so cacheDir
    // must be constructed first.
    QTemporaryDir cacheDir;
    TestSupport::FakeService service;
    ImageService images{cache()};
};

TEST_F(Images, ImageBytesBecomeTheImageOnTheMainThread) {
    service.on("/a.png", image(pngOf(smallPicture())));
    auto outcome = load(address("/a.png"));
    ASSERT_TRUE(outcome.result.ok()) << outcome.result.error().description();
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_EQ(outcome.result->size(), QSize(3, 2));
    EXPECT_EQ(outcome.result->pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(outcome.result->pixel(0, 0), qRgb(255, 0, 0));
}

// A 404 whose body is a valid PNG still yields the picture.
TEST_F(Images, WhateverTheStatusTheBytesDecide) {
    service.on("/gone.png", Reply{404, {{"Content-Type", "image/png"}}, pngOf(smallPicture())});
    auto picture = load(address("/gone.png"));
    ASSERT_TRUE(picture.result.ok());
    EXPECT_EQ(picture.result->size(), QSize(3, 2));
}

TEST_F(Images, RedirectsToAnotherHostAreFollowed) {
    TestSupport::FakeService otherHost;
    otherHost.on("/moved.png", image(pngOf(smallPicture())));
    // The 302 points at a second fake server, and the picture is expected from there.
    service.on("/a.png",
               Reply{302,
                     {{"Location", QByteArray::fromStdString(otherHost.baseUrl()) + "/moved.png"}},
                     {}});
    auto outcome = load(address("/a.png"));
    ASSERT_TRUE(outcome.result.ok()) << outcome.result.error().description();
    EXPECT_EQ(outcome.result->size(), QSize(3, 2));
    EXPECT_EQ(otherHost.requests("/moved.png").size(), 1u);
}

TEST_F(Images, BytesThatAreNoImageAreInvalid) {
    // An HTML page, a JSON error, an empty body and the first 40 bytes of a valid PNG: none
    // decodes, whatever the status or declared type.
    const Reply pages[] = {
        Reply{200, {{"Content-Type", "text/html"}}, "<html><body>Not here</body></html>"},
        Reply{404, {{"Content-Type", "application/json"}}, R"({"message": "Not Found"})"},
        Reply{200, {{"Content-Type", "image/png"}}, ""},
        Reply{200, {{"Content-Type", "image/png"}}, pngOf(smallPicture()).left(40)},
    };
    for (const auto& page : pages) {
        service.on("/page", page);
        auto outcome = load(address("/page"));
        ASSERT_FALSE(outcome.result.ok()) << page.body.toStdString();
        EXPECT_EQ(outcome.result.error().kind, ImageError::Kind::invalid);
        EXPECT_TRUE(outcome.onMainThread);
    }
}

TEST_F(Images, AnUnreachableHostIsANetworkError) {
    // Binding to port 0 picks a free port; closing the server at once leaves a port where
    // connections are refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const auto port = closed.serverPort();
    closed.close();
    auto outcome = load(QUrl(QString("http://127.0.0.1:%1/a.png").arg(port)));
    ASSERT_FALSE(outcome.result.ok());
    EXPECT_EQ(outcome.result.error().kind, ImageError::Kind::network);
    EXPECT_FALSE(outcome.result.error().transportError.empty());
    EXPECT_TRUE(outcome.onMainThread);
}

// With no-store replies nothing is cached, so two loads make two requests.
TEST_F(Images, EveryLoadIsARequestOfItsOwn) {
    service.on("/a.png", image(pngOf(smallPicture())));
    ASSERT_TRUE(load(address("/a.png")).result.ok());
    ASSERT_TRUE(load(address("/a.png")).result.ok());
    EXPECT_EQ(service.requests("/a.png").size(), 2u);
}

TEST_F(Images, CacheableBytesComeFromTheDiskCacheWithoutATransfer) {
    // max-age=3600 lets the bytes be cached: the second load and a new service on the same folder
    // are served without another request, leaving one request in all.
    service.on("/cached.png", image(pngOf(smallPicture()), "max-age=3600"));
    ASSERT_TRUE(load(address("/cached.png")).result.ok());
    auto again = load(address("/cached.png"));
    ASSERT_TRUE(again.result.ok());
    EXPECT_EQ(again.result->size(), QSize(3, 2));
    EXPECT_TRUE(again.onMainThread);
    // The next run of the program, with the same cache folder: the bytes are on disk.
    ImageService nextRun(cache());
    auto fromDisk = load(nextRun, address("/cached.png"));
    ASSERT_TRUE(fromDisk.result.ok());
    EXPECT_EQ(fromDisk.result->pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(service.requests("/cached.png").size(), 1u);
}

// A small file that declares a large picture: 3000 x 3000 pixels take 34 MiB decoded, above a
// limit of 16 MiB (and far below the image reader's own default, which would let it through).
TEST_F(Images, APictureNeedingMoreMemoryThanTheLimitIsInvalid) {
    // The second argument is the memory limit; 3000 × 3000 × 4 = 36,000,000 bytes decoded, about
    // 34 MiB.
    ImageService strict(cache(), 16 * 1024 * 1024);
    const QByteArray bomb = blackPng(3000, 3000);
    // All-zero rows compress so well that the whole file stays under 256 KiB.
    ASSERT_LT(bomb.size(), 256 * 1024);
    service.on("/bomb.png", image(bomb));
    auto outcome = load(strict, address("/bomb.png"));
    ASSERT_FALSE(outcome.result.ok());
    EXPECT_EQ(outcome.result.error().kind, ImageError::Kind::invalid);

    // The same kind of file within the limit decodes.
    service.on("/fine.png", image(blackPng(1000, 1000)));
    auto fine = load(strict, address("/fine.png"));
    ASSERT_TRUE(fine.result.ok());
    EXPECT_EQ(fine.result->size(), QSize(1000, 1000));
}

// A file larger than the limit is refused as it arrives, though what it holds would decode: 17 MiB
// of padding around a small picture, against a limit of 16 MiB.
TEST_F(Images, AFileLargerThanTheLimitIsRefusedAsItArrives) {
    // About 17 MiB on the wire, served once with its length and once chunked, so both ways of
    // arriving must be cut off at 16 MiB.
    const QByteArray padded = blackPng(10, 10, 17 * 1024 * 1024);
    service.on("/padded.png", image(padded));
    service.on("/padded-chunked.png", image(padded).chunked());
    ImageService strict(cache(), 16 * 1024 * 1024);
    for (const char* path : {"/padded.png", "/padded-chunked.png"}) {
        SCOPED_TRACE(path);
        auto outcome = load(strict, address(path));
        ASSERT_FALSE(outcome.result.ok());
        EXPECT_EQ(outcome.result.error().kind, ImageError::Kind::invalid);
    }
    // With 64 MiB the same file loads; it decodes to 10 × 10 × 4 = 400 bytes.
    ImageService roomy(cache(), 64 * 1024 * 1024);
    auto fine = load(roomy, address("/padded.png"));
    ASSERT_TRUE(fine.result.ok()) << fine.result.error().description();
    EXPECT_EQ(fine.result->size(), QSize(10, 10));
}

TEST_F(Images, DroppingTheSubscriptionAbortsTheTransfer) {
    // A parked reply is held unanswered until released, so the transfer is still open when the
    // handle goes out of scope below.
    service.on("/slow.png", image(pngOf(smallPicture())).parked());
    bool heard = false;
    {
        auto handle =
            images.loadImage(address("/slow.png"))
                .subscribeResult([&](Basalt::Result<QImage, ImageError>) { heard = true; });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return service.parkedCount() == 1; }));
    }
    // Leaving the inner scope destroyed the handle; the server must see the parked connection
    // closed, and the callback must not run even once the reply is released.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return service.disconnectedParkedCount() == 1; }));
    service.releaseParked();
    TestSupport::spin(50ms);
    EXPECT_FALSE(heard);
}

// Noise does not compress: each of these takes about 20 KiB in the cache.
QByteArray noisePng(int seed) {
    QImage noise(90, 75, QImage::Format_RGB32);
    // The multiplication spreads the seed, and the + 1 keeps seed 0 from starting at state 0.
    std::uint32_t state = 2654435761u * std::uint32_t(seed + 1);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            // A linear congruential step per pixel; shifting by 8 leaves 24 bits, one byte for
            // each colour channel.
            state = state * 1664525u + 1013904223u;
            noise.setPixel(x, y, state >> 8);
        }
    }
    return pngOf(noise);
}

// Adds up the sizes of all files under the folder, subfolders included.
qint64 bytesUnder(const QString& directory) {
    qint64 total = 0;
    QDirIterator files(directory, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) total += QFileInfo(files.next()).size();
    return total;
}

TEST_F(Images, TheDiskCacheKeepsToItsSize) {
    // Twelve pictures of about 20 KiB each, some 240 KiB in all, go into a cache of 100 KiB; the
    // check allows 32 KiB above the size.
    constexpr qint64 cap = 100 * 1024;
    ImageService small({cacheDir.path(), cap});
    for (int i = 0; i < 12; ++i) {
        const QString path = QString("/noise%1.png").arg(i);
        service.on(path, image(noisePng(i), "max-age=3600"));
        ASSERT_TRUE(load(small, address(path)).result.ok());
    }
    EXPECT_LE(bytesUnder(cacheDir.path()), cap + 32 * 1024);
    // The oldest went to make room: asked again, it is fetched again.
    ASSERT_TRUE(load(small, address("/noise0.png")).result.ok());
    EXPECT_EQ(service.requests("/noise0.png").size(), 2u);
}

TEST_F(Images, TestDataAddressesAreDrawnAtOnceWithoutARequest) {
    // A test-data host, whose w and h query items give the picture's size.
    const QUrl url("https://images.tavrin.test/tpost1.jpg?w=640&h=480");
    std::optional<Basalt::Result<QImage, ImageError>> drawn;
    auto handle = images.loadImage(url).subscribeResult(
        [&](Basalt::Result<QImage, ImageError> r) { drawn = std::move(r); });
    // The result is checked right after subscribing, with no waiting, so it must have been
    // delivered inside the call.
    ASSERT_TRUE(drawn && drawn->ok());
    const QImage& image = drawn->value();
    EXPECT_EQ(image.size(), QSize(640, 480));
    const QColor colour = Tavrin::testImageColor(url);
    // (320, 100) lies off both diagonals; (0, 0), (320, 240) and (160, 120) lie on the one from
    // the top-left, and (160, 360) on the other, since 480 − 0.75 × 160 = 360.
    EXPECT_EQ(image.pixelColor(320, 100), colour);
    // The black X: both diagonals.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(320, 240), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(160, 120), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(160, 360), QColor(Qt::black));
    // The colour depends on the path alone.
    EXPECT_EQ(Tavrin::testImageColor(QUrl("https://images.tavrin.test/tpost1.jpg?w=1&h=1")),
              colour);
    EXPECT_TRUE(service.requests().empty());
}

TEST(TestImagePlaceholder, HashesThePathBytesWithoutOverflow) {
    // The expected values trace the fold: start at 5381, then for each byte multiply by 127 and
    // add the byte.
    EXPECT_EQ(Tavrin::testImagePathHash(""), 5381u);
    EXPECT_EQ(Tavrin::testImagePathHash("/"), 5381u * 127 + '/');
    EXPECT_EQ(Tavrin::testImagePathHash("/a"), (5381u * 127 + '/') * 127 + 'a');
    // A long path keeps folding below 2^63.
    const QByteArray longPath(10000, '\xff');
    // 10000 bytes of 0xFF would run far past 64 bits if folded without bound; the result must
    // still come out below 2^63.
    EXPECT_LT(Tavrin::testImagePathHash(longPath), std::uint64_t(1) << 63);
}

TEST(TestImagePlaceholder, MissingOrUnreadableSizesAreZero) {
    // An unreadable w and a missing h both count as zero: a 0 × 0 image, not a failure.
    const auto image = Tavrin::drawTestImagePlaceholder(
        QUrl("https://images.tavrin.test/x.jpg?w=abc"), Tavrin::imageAllocationLimitBytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(0, 0));
    // A size no memory should be spent on is refused.
    EXPECT_FALSE(
        Tavrin::drawTestImagePlaceholder(QUrl("https://images.tavrin.test/x.jpg?w=100000&h=100000"),
                                         Tavrin::imageAllocationLimitBytes));
}

}  // namespace
