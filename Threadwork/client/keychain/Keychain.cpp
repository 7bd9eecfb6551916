/*
 * Two stores keep items by service and account: a map guarded by a mutex, and one that runs
 * QtKeychain jobs on a serial worker queue. Each Secret Service call creates an Outcome shared by
 * caller and worker and schedules a job. On the worker, runJob spins a local event loop until the
 * job finishes, records success and any data, then releases the semaphore. The caller waits on
 * that semaphore for at most timeLimit_ and treats a timeout as failure; because the worker lambda
 * holds its own shared_ptr, a job that finishes late still writes into a live Outcome.
 */
#include "Threadwork/client/keychain/Keychain.h"

#include <qt6keychain/keychain.h>
#include <QEventLoop>
#include <QSemaphore>

#include "Basalt/stream/Scheduler.h"

namespace Threadwork {

std::optional<QByteArray> InMemoryKeychain::read(const QString& service, const QString& account) {
    std::lock_guard lock(mutex_);
    auto it = items_.find({service, account});
    // A missing pair gives nullopt; a found item is returned by value, so the caller never holds a
    // reference into the map after the lock is released.
    if (it == items_.end()) return std::nullopt;
    return it->second;
}

bool InMemoryKeychain::write(const QString& service, const QString& account,
                             const QByteArray& data) {
    std::lock_guard lock(mutex_);
    // Overwrites any item already stored for the same pair, and never reports failure.
    items_[{service, account}] = data;
    return true;
}

bool InMemoryKeychain::remove(const QString& service, const QString& account) {
    std::lock_guard lock(mutex_);
    // Erasing a missing key does nothing, so true is returned whether or not an item existed, as
    // the Keychain contract asks.
    items_.erase({service, account});
    return true;
}

namespace {

// What a job left for its caller, who may have stopped waiting.
struct Outcome {
    // Released exactly once by runJob, after ok and data are set, so a caller that acquires it
    // reads finished values.
    QSemaphore done;
    bool ok = false;
    QByteArray data;
};

// Runs the job to its end in the worker's event loop.
void runJob(QKeychain::Job* job, const std::shared_ptr<Outcome>& outcome,
            const std::function<void(QKeychain::Job*)>& collect,
            QKeychain::Error alsoFine = QKeychain::NoError) {
    // The loop belongs to the worker thread, so the job's finished signal is delivered and handled
    // there.
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    // Keeps the job alive after it finishes, so its error and data can still be read; it is
    // deleted explicitly below.
    job->setAutoDelete(false);
    job->start();
    loop.exec();
    // alsoFine lets one extra error count as success: remove passes EntryNotFound, so deleting a
    // missing item succeeds.
    outcome->ok = job->error() == QKeychain::NoError || job->error() == alsoFine;
    if (outcome->ok && collect) collect(job);
    delete job;
    // Released last, so a caller that is still waiting sees ok and data only once both are
    // written.
    outcome->done.release();
}

}  // namespace

SecretServiceKeychain::SecretServiceKeychain(std::chrono::milliseconds timeLimit)
    : timeLimit_(timeLimit),
      worker_(std::make_shared<Basalt::SerialQueue>("Threadwork.keychain")) {}

SecretServiceKeychain::~SecretServiceKeychain() = default;

std::optional<QByteArray> SecretServiceKeychain::read(const QString& service,
                                                      const QString& account) {
    auto outcome = std::make_shared<Outcome>();
    worker_->schedule([service, account, outcome] {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(account);
        runJob(job, outcome, [outcome](QKeychain::Job* finished) {
            outcome->data = static_cast<QKeychain::ReadPasswordJob*>(finished)->binaryData();
        });
    });
    // The limit is in milliseconds, 3000 by default. After a timeout the job may still finish and
    // fill the Outcome, but nothing reads it any more.
    if (!outcome->done.tryAcquire(1, int(timeLimit_.count())) || !outcome->ok) return std::nullopt;
    return outcome->data;
}

bool SecretServiceKeychain::write(const QString& service, const QString& account,
                                  const QByteArray& data) {
    auto outcome = std::make_shared<Outcome>();
    worker_->schedule([service, account, data, outcome] {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(account);
        // Text is stored as it is; other bytes (the secret is a C string underneath, so a NUL
        // counts as binary) only as the Base64 text of the binary form.
        const QString text = QString::fromUtf8(data);
        // A round trip tells text from binary: "abc" decodes and re-encodes to the same bytes and
        // is stored as text, whereas bytes that are not valid UTF-8 come back changed and are
        // stored as binary.
        if (!data.contains('\0') && text.toUtf8() == data) {
            job->setTextData(text);
        } else {
            job->setBinaryData(data);
        }
        runJob(job, outcome, nullptr);
    });
    // True only when the job finished within the limit and without error.
    return outcome->done.tryAcquire(1, int(timeLimit_.count())) && outcome->ok;
}

bool SecretServiceKeychain::remove(const QString& service, const QString& account) {
    auto outcome = std::make_shared<Outcome>();
    worker_->schedule([service, account, outcome] {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(account);
        // No item to delete is what was asked for.
        runJob(job, outcome, nullptr, QKeychain::EntryNotFound);
    });
    return outcome->done.tryAcquire(1, int(timeLimit_.count())) && outcome->ok;
}

}  // namespace Threadwork
