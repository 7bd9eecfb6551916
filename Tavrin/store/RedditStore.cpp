/*
 * Opens the SQLite store once per RedditStore, lazily and under a mutex, after narrowing its
 * folder and files to owner-only access. Every later call to persistentContainer returns the same
 * container. Failures to open the store or to save the view context go to the stop callback along
 * with the path. Later read failures are only logged. saveBackgroundContext saves any context on
 * that context's own queue and hands back the error instead.
 */
#include "Tavrin/store/RedditStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>

#include "Tavrin/store/PrivateFiles.h"
#include "Tavrin/store/RedditSchema.h"
#include "TavrinConfig.h"

namespace Tavrin {

RedditStore::RedditStore(std::string path, Stop stop)
    : path_(std::move(path)), stop_(std::move(stop)), appLog_(TavrinConfig::bundleId, "App") {}

std::string RedditStore::defaultPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath("RedditStore.sqlite").toStdString();
}

void RedditStore::makePrivate() const {
    // SQLite gives its journal, WAL and shared-memory files the database file's mode, so a
    // private database file keeps the ones it creates private; older ones are narrowed here.
    const QString file = QString::fromStdString(path_);
    // Each step runs only if the one before it succeeded, so the log records the first failure.
    // Suffix files that already exist are narrowed too.
    auto outcome = PrivateFiles::makeFolder(QFileInfo(file).absolutePath());
    if (outcome) outcome = PrivateFiles::makeFile(file);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        if (!outcome) break;
        outcome = PrivateFiles::narrow(file + QLatin1String(suffix));
    }
    if (!outcome) appLog_.error("Failed to make the store private: %{public}@", outcome.error());
}

// qFatal does not return, so the process ends here.
void RedditStore::stopProcess(const std::string& message) {
    qFatal("%s", message.c_str());
}

void RedditStore::unresolved(const Graph::StoreError& error) {
    stop_("Unresolved error " + error.description + ", [\"path\": \"" + path_ + "\"]");
}

// The lock makes concurrent first callers open the container only once. If opening fails, nothing
// is cached, so a later call tries again.
std::shared_ptr<Graph::Container> RedditStore::persistentContainer() {
    std::lock_guard lock(mutex_);
    if (container_) return container_;
    makePrivate();
    auto container = Graph::Container::open(path_, redditSchema());
    if (!container) {
        unresolved(container.error());
        return nullptr;
    }
    std::printf("store: RedditStore, SQLite, %s\n", path_.c_str());
    std::fflush(stdout);
    container_ = std::move(container).value();
    // A read that fails later (the file damaged under the program) leaves the lists empty and
    // says why, instead of stopping.
    container_->setReadFailureHandler([log = appLog_](const Graph::StoreError& error) {
        log.error("Failed to read the store: %{public}@", error.description);
    });
    return container_;
}

// Nothing is written when the view context has no changes. A failed save is passed to the stop
// callback.
void RedditStore::save() {
    auto container = persistentContainer();
    if (!container) return;
    auto context = container->viewContext();
    if (!context->hasChanges()) return;
    if (auto saved = context->save(); !saved) unresolved(saved.error());
}

Basalt::Result<Basalt::Unit, Graph::StoreError> saveBackgroundContext(
    Graph::Context& context, const Basalt::Logger& serviceLog) {
    Basalt::Result<Basalt::Unit, Graph::StoreError> outcome = Basalt::Unit{};
    // performAndWait runs the save on the context's own queue and blocks the caller, so outcome is
    // set before it is returned.
    context.performAndWait([&] {
        if (!context.hasChanges()) return;
        if (auto saved = context.save(); !saved) {
            serviceLog.error("Failed to save context: %{public}@", saved.error().description);
            outcome = Basalt::fail(saved.error());
        }
    });
    return outcome;
}

}  // namespace Tavrin
