#pragma once

#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "Basalt/Result.h"
#include "Tavrin/store/graph/StoreError.h"
#include "Tavrin/store/graph/detail/TurnEnd.h"

namespace Tavrin::Graph {
class ContextStore;
class StoreConnection;
}  // namespace Tavrin::Graph

namespace Tavrin::Graph::detail {

// A context's connection to the store: its prepared statements, the read snapshot of the current
// turn, and the reads that failed.
class StoreAccess {
public:
    // A turn's first query takes a read snapshot, which the turn's end lets go.
    StoreAccess(std::weak_ptr<ContextStore> store, std::unique_ptr<StoreConnection> connection,
                TurnEnd& turnEnd);
    ~StoreAccess();
    StoreAccess(const StoreAccess&) = delete;
    StoreAccess& operator=(const StoreAccess&) = delete;

    // The statement of that SQL, prepared once and reused, reset and unbound.
    SQLite::Statement& statement(const std::string& sql);
    // The commits made before this turn's snapshot was taken: every row read in the turn has
    // at least those.
    std::uint64_t snapshotFloor() const { return snapshotFloor_; }
    void releaseSnapshot();

    // Runs a read of the store. A failed one is reported to the store and answers fallback: a
    // damaged file or an I/O error must not take the program down.
    template <typename T, typename Read>
    T readOrReport(const Read& read, T fallback) {
        try {
            return read();
        } catch (const std::exception& error) {
            reportReadFailure(error.what());
            return fallback;
        }
    }
    // Failed reads so far, and the last one's description.
    std::uint64_t readFailures() const { return readFailures_; }
    const std::string& lastReadFailure() const { return lastReadFailure_; }

    // Runs work in one write transaction, committed when it returns true; its statements need
    // no read snapshot.
    Basalt::Result<Basalt::Unit, StoreError> write(const std::function<bool()>& work);

private:
    void reportReadFailure(const std::string& what);

    std::weak_ptr<ContextStore> store_;
    std::unique_ptr<StoreConnection> connection_;
    TurnEnd& turnEnd_;
    // By their SQL; declared after the connection, so that they go before it.
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> statements_;
    std::uint64_t snapshotFloor_ = 0;
    bool writing_ = false;
    std::uint64_t readFailures_ = 0;
    std::string lastReadFailure_;
};

}  // namespace Tavrin::Graph::detail
