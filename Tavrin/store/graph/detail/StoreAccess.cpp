/*
 * Wraps one context's connection and its cached prepared statements. A read snapshot opens lazily
 * with the first statement of a turn and closes in releaseSnapshot. Inside write, the writing flag
 * keeps statements from starting a read of their own. Failed reads are counted and passed to the
 * store while it still exists.
 */
#include "Tavrin/store/graph/detail/StoreAccess.h"

#include <utility>

#include "Tavrin/store/graph/ContextStore.h"
#include "Tavrin/store/graph/StoreConnection.h"

namespace Tavrin::Graph::detail {

StoreAccess::StoreAccess(std::weak_ptr<ContextStore> store,
                         std::unique_ptr<StoreConnection> connection, TurnEnd& turnEnd)
    : store_(std::move(store)), connection_(std::move(connection)), turnEnd_(turnEnd) {}

StoreAccess::~StoreAccess() = default;

SQLite::Statement& StoreAccess::statement(const std::string& sql) {
    if (!connection_->isReading() && !writing_) {
        // The commit count is taken before the read begins, so the floor never exceeds what the
        // snapshot sees. The turn end is required only when a read really began, so that it
        // releases the snapshot.
        if (auto store = store_.lock()) snapshotFloor_ = store->commits();
        connection_->beginRead();
        if (connection_->isReading()) turnEnd_.require();
    }
    auto& cached = statements_[sql];
    if (!cached) cached = std::make_unique<SQLite::Statement>(connection_->database(), sql);
    // tryReset: reset() would throw the error of the statement's last, failed run again.
    cached->tryReset();
    cached->clearBindings();
    return *cached;
}

void StoreAccess::releaseSnapshot() {
    if (!connection_->isReading()) return;
    // Every statement is reset before ending the read, since an SQLite statement left mid-step
    // keeps its read open.
    for (auto& [_, cached] : statements_) cached->tryReset();
    connection_->endRead();
}

Basalt::Result<Basalt::Unit, StoreError> StoreAccess::write(const std::function<bool()>& work) {
    writing_ = true;
    auto written = connection_->transaction([&](SQLite::Database&) { return work(); });
    writing_ = false;
    return written;
}

void StoreAccess::reportReadFailure(const std::string& what) {
    ++readFailures_;
    lastReadFailure_ = what;
    if (auto store = store_.lock())
        store->readFailed(StoreError{"reading the store failed: " + what});
}

}  // namespace Tavrin::Graph::detail
