/*
 * Checks that the program keeps its own data private: the store file with its WAL and
 * shared-memory files, the picture cache, and a settings file made through PrivateFiles::makeFile
 * must all end with no group or other permission bits. Each test runs under a umask of 022, so
 * anything left open shows that the program did not narrow it itself. The helpers read modes with
 * lstat and list every path under a root that is open to others. They also wait for the image
 * service to write a cached file of a picture served by the fake service. Folders the program does
 * not own must keep their mode.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <optional>

#include "Tavrin/store/PrivateFiles.h"
#include "Tavrin/store/RedditRecords.h"
#include "Tavrin/store/RedditStore.h"
#include "Tavrin/sync/ImageService.h"
#include "support/EventLoop.h"
#include "support/FakeService.h"

using namespace Tavrin;
using TestSupport::Reply;

namespace {

using namespace std::chrono_literals;

// Returns only the permission bits: set-id, sticky, and read/write/execute for user, group and
// others. When lstat fails it returns all of them, so a missing path counts as open rather than
// passing. lstat is used instead of stat, so a symbolic link is judged by its own mode and not by
// its target's.
mode_t modeOf(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return 07777;
    return status.st_mode & 07777;
}

// Every folder and file under the root (the root too) that the group or others may use, one a
// line.
std::string openToOthers(const QString& root) {
    // Each hit is the path with its mode in octal, such as "…/data (755)", so a failing comparison
    // with "" names each open path.
    QStringList found;
    if (modeOf(root) & 077) found << QStringLiteral("%1 (%2)").arg(root).arg(modeOf(root), 0, 8);
    // Hidden and System are included so that dot files and special entries are checked too. The
    // root is checked on its own above because the iterator does not yield the root.
    QDirIterator entries(root,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (modeOf(path) & 077)
            found << QStringLiteral("%1 (%2)").arg(path).arg(modeOf(path), 0, 8);
    }
    return found.join('\n').toStdString();
}

QStringList filesUnder(const QString& root) {
    QStringList found;
    // Lists files only, not folders, so an empty cache folder still counts as nothing cached.
    QDirIterator entries(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (entries.hasNext()) found << entries.next();
    return found;
}

// Encodes a small valid PNG in memory for the fake service to serve, so no fixture file is needed.
QByteArray png() {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The usual umask, which leaves new files readable by everyone unless the program says otherwise.
class PrivateFiles_ : public ::testing::Test {
protected:
    // The umask is process-wide, so the old value is kept and put back in TearDown; otherwise 022
    // would carry into later tests.
    void SetUp() override { previous = ::umask(022); }
    void TearDown() override { ::umask(previous); }

    QString path(const QString& relative) const { return root.filePath(relative); }

    // Opens a store at the given file, inserts one subreddit and saves. Any message sent to the
    // store's stop callback fails the check.
    void openStoreAndSave(const QString& file) {
        std::vector<std::string> stops;
        RedditStore store(file.toStdString(),
                          [&](const std::string& message) { stops.push_back(message); });
        auto container = store.persistentContainer();
        ASSERT_TRUE(container);
        insertRecord<RedditSubreddit>(container->viewContext()).setName("AskScience");
        store.save();
        EXPECT_TRUE(stops.empty());
        // Still open: the WAL and shared-memory files exist now.
        EXPECT_TRUE(QFile::exists(file + "-wal"));
        EXPECT_TRUE(QFile::exists(file + "-shm"));
        // Only the store's own folder is checked here, while the store is still open.
        EXPECT_EQ(openToOthers(QFileInfo(file).path()), "");
    }

    // The Cache-Control max-age makes the picture cacheable. The test waits for a file after the
    // load succeeds because the cached file can appear later than the result.
    void cacheAPicture(const QString& folder) {
        service.on("/picture.png",
                   Reply{200,
                         {{"Content-Type", "image/png"}, {"Cache-Control", "max-age=3600"}},
                         png(),
                         Reply::Mode::complete});
        ImageService images(ImageCacheSettings{folder, 8 * 1024 * 1024});
        std::optional<bool> loaded;
        auto handle =
            images.loadImage(QUrl(QString::fromStdString(service.baseUrl()) + "/picture.png"))
                .subscribeResult(
                    [&](const Basalt::Result<QImage, ImageError>& r) { loaded = r.ok(); });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return loaded.has_value(); }, 10s));
        ASSERT_TRUE(*loaded);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !filesUnder(folder).isEmpty(); }, 10s))
            << "nothing cached";
    }

    mode_t previous = 0;
    // Every path the tests make lies under this temporary folder, which is removed when the
    // fixture ends.
    QTemporaryDir root;
    TestSupport::FakeService service;
};

// Folders the program makes must be 0700 and the store file 0600, with nothing open anywhere under
// the root.
TEST_F(PrivateFiles_, TheStoreAndThePictureCacheAreReadableByTheUserOnly) {
    openStoreAndSave(path("data/Tavrin/RedditStore.sqlite"));
    cacheAPicture(path("cache/Tavrin/images"));
    EXPECT_EQ(openToOthers(root.path()), "");
    EXPECT_EQ(modeOf(path("data/Tavrin")), 0700);
    EXPECT_EQ(modeOf(path("data/Tavrin/RedditStore.sqlite")), 0600);
    EXPECT_EQ(modeOf(path("cache/Tavrin/images")), 0700);
}

TEST_F(PrivateFiles_, FoldersAndFilesAnEarlierRunLeftOpenAreNarrowedAtStart) {
    // Under umask 022 these folders get 0755 and the files 0644. The two ASSERT_NE lines confirm
    // they are open before the program runs.
    ASSERT_TRUE(QDir().mkpath(path("data")));
    ASSERT_TRUE(QDir().mkpath(path("cache/images/data8/a")));
    // Empty WAL and shared-memory files are taken as none.
    for (const char* name : {"data/RedditStore.sqlite", "data/RedditStore.sqlite-wal",
                             "data/RedditStore.sqlite-shm", "cache/images/data8/a/entry.d"}) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_NE(openToOthers(path("data")), "");
    ASSERT_NE(openToOthers(path("cache/images")), "");
    openStoreAndSave(path("data/RedditStore.sqlite"));
    cacheAPicture(path("cache/images"));
    EXPECT_EQ(openToOthers(path("data")), "");
    EXPECT_EQ(openToOthers(path("cache/images")), "");
    // The folder around the cache is not the program's own.
    EXPECT_EQ(modeOf(path("cache")), 0755);
}

TEST_F(PrivateFiles_, ASettingsFileMadeBeforeItsFirstWriteStaysPrivate) {
    // A folder the program does not own keeps its mode.
    ASSERT_TRUE(QDir().mkpath(path("config")));
    // Records the starting mode, so the later check proves the folder was left alone.
    ASSERT_EQ(modeOf(path("config")), 0755);
    struct Case {
        const char* file;
        mode_t folderMode;
    };
    // The first case puts the file in the existing folder, which stays 0755. The second case needs
    // a new folder, which makeFile creates as the program's own, with mode 0700.
    for (const Case& c : {Case{"config/Tavrin.conf", 0755}, Case{"config/org/Tavrin.conf", 0700}}) {
        const QString file = path(c.file);
        ASSERT_TRUE(PrivateFiles::makeFile(file).ok()) << c.file;
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue("frame", QByteArray(64, 'x'));
        // Forces the write now, so the mode check below sees the file after QSettings wrote it and
        // not only as makeFile left it.
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError) << c.file;
        EXPECT_EQ(modeOf(file), 0600) << c.file;
        EXPECT_EQ(modeOf(QFileInfo(file).path()), c.folderMode) << c.file;
        // Reading the value back through a new QSettings shows the private file is still a working
        // settings file.
        EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("frame").toByteArray(),
                  QByteArray(64, 'x'));
    }
}

}  // namespace
