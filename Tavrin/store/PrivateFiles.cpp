/*
 * Creates files and folders, or narrows existing ones, so that only their owner can read them.
 * makeFolder and makeFile create what is missing with owner-only modes, then set the mode again
 * with chmod or fchmod, because the umask can cut the mode given at creation. Anything that
 * already exists goes through narrow, which clears only the group and other bits. Every step
 * returns a Result whose error names the action, the path and the system's error text.
 */
#include "Tavrin/store/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>

namespace Tavrin {
namespace {

using Outcome = Basalt::Result<Basalt::Unit, QString>;

// Folders get 0700 and files 0600. othersBits are the group and other bits (077) that narrow
// clears.
constexpr mode_t folderMode = S_IRWXU;
constexpr mode_t fileMode = S_IRUSR | S_IWUSR;
constexpr mode_t othersBits = S_IRWXG | S_IRWXO;

Outcome failure(const char* what, const QString& path, int error) {
    return Basalt::fail(
        QStringLiteral("%1 %2: %3")
            .arg(QString::fromLatin1(what), path, QString::fromLocal8Bit(std::strerror(error))));
}

// A component made here gets its mode by chmod: mkdir's is cut by the umask.
Outcome makeOneFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), folderMode) != 0) {
        // EEXIST means the component appeared after makeFolder saw it missing, so it is narrowed
        // instead of created.
        if (errno == EEXIST) return PrivateFiles::narrow(path);
        return failure("Cannot create the folder", path, errno);
    }
    if (::chmod(native.constData(), folderMode) != 0)
        return failure("Cannot restrict the folder", path, errno);
    return Basalt::Unit{};
}

}  // namespace

Outcome PrivateFiles::narrow(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0) {
        // A path that is not there is not an error: narrow changes only what exists.
        if (errno == ENOENT) return Basalt::Unit{};
        return failure("Cannot read the permissions of", path, errno);
    }
    // Symbolic links are left alone, and an entry with no group or other bits needs no chmod.
    if (S_ISLNK(status.st_mode) || (status.st_mode & othersBits) == 0) return Basalt::Unit{};
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits. For example, 0644 becomes 0600 and 0755 becomes 0700.
    if (::chmod(native.constData(), status.st_mode & 07777 & ~othersBits) != 0)
        return failure("Cannot restrict", path, errno);
    return Basalt::Unit{};
}

Outcome PrivateFiles::makeFolder(const QString& path) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The missing components, innermost first.
    QStringList missing;
    // Walks up from the path to the first existing ancestor, prepending each missing folder, so
    // the list starts with the outermost one. For /a/b/c with only /a present, it holds /a/b, then
    // /a/b/c.
    for (QString folder = absolute; !QFileInfo::exists(folder); folder = QFileInfo(folder).path()) {
        missing.prepend(folder);
        // The root's parent is the root itself, so the walk stops there even when nothing exists.
        if (QFileInfo(folder).path() == folder) break;
    }
    for (const QString& folder : missing) {
        if (auto made = makeOneFolder(folder); !made) return made;
    }
    // Folders made just now already have their mode. Only a folder that was already there is
    // checked and narrowed.
    if (!missing.isEmpty()) return Basalt::Unit{};
    if (!QFileInfo(absolute).isDir())
        return Basalt::fail(QStringLiteral("Not a folder: %1").arg(absolute));
    return narrow(absolute);
}

Outcome PrivateFiles::makeFile(const QString& path) {
    // A folder that exists is left as it is: it may be a shared one such as ~/.config.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (auto made = makeFolder(folder); !made) return made;
    }
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL joins the existence test and the creation in one call, and O_NOFOLLOW refuses a
    // symbolic link as the last component.
    const int descriptor =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, fileMode);
    if (descriptor < 0) {
        if (errno == EEXIST) return narrow(path);
        return failure("Cannot create", path, errno);
    }
    const bool restricted = ::fchmod(descriptor, fileMode) == 0;
    // errno is saved before close, which can overwrite it.
    const int error = errno;
    ::close(descriptor);
    if (!restricted) return failure("Cannot restrict", path, error);
    return Basalt::Unit{};
}

Outcome PrivateFiles::narrowTree(const QString& path) {
    if (auto top = narrow(path); !top) return top;
    // Hidden and system entries are included so that nothing below the folder is skipped. The
    // iterator is not asked to follow links, and narrow leaves links unchanged.
    QDirIterator entries(path,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        // The first failure stops the walk, and entries already narrowed stay narrowed.
        if (auto narrowed = narrow(entries.next()); !narrowed) return narrowed;
    }
    return Basalt::Unit{};
}

}  // namespace Tavrin
