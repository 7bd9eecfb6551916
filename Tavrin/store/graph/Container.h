#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Basalt/Result.h"
#include "Basalt/stream/Scheduler.h"
#include "Basalt/stream/Stream.h"
#include "Tavrin/store/graph/ChangeSet.h"
#include "Tavrin/store/graph/Context.h"
#include "Tavrin/store/graph/ContextStore.h"
#include "Tavrin/store/graph/Schema.h"
#include "Tavrin/store/graph/StoreError.h"

namespace Tavrin::Graph {

// One store file, its schema, and the contexts working on it.
class Container : public ContextStore, public std::enable_shared_from_this<Container> {
public:
    static Basalt::Result<std::shared_ptr<Container>, StoreError> open(std::string path,
                                                                       Schema schema);

    const Schema& schema() const { return *schema_; }
    const std::string& path() const { return path_; }

    // The context of the GUI thread; merges other contexts' saves by itself.
    std::shared_ptr<Context> viewContext();
    // A context with a serial queue of its own; it does not merge others' saves.
    Basalt::Result<std::shared_ptr<Context>, StoreError> newBackgroundContext();

    // The objects-did-change reports of every context of the store, the view context and each
    // background context alike: their own changes and the saves they merged. Each arrives on
    // the reporting context's thread.
    Basalt::Stream<ChangeSet> objectsDidChange() const { return anyContextDidChange_.stream(); }

    std::int64_t nextKey(int entity) override;
    std::uint64_t nextCommit() override { return ++commits_; }
    std::uint64_t commits() const override { return commits_.load(); }
    void didSave(const Context* saver, ChangeSet changes) override;

    // Reads that fail (a file damaged under the program, an I/O error) answer as if nothing
    // were there; the handler hears of each, on the reading context's thread.
    void setReadFailureHandler(std::function<void(const StoreError&)> handler);
    void readFailed(const StoreError& error) override;

private:
    Container(std::string path, Schema schema)
        : path_(std::move(path)), schema_(std::make_shared<const Schema>(std::move(schema))) {}
    // Passes the context's reports on to objectsDidChange; call with mutex_ held.
    void relayChanges(Context& context);

    std::string path_;
    std::shared_ptr<const Schema> schema_;
    std::mutex mutex_;
    std::vector<std::int64_t> lastKeys_;
    std::atomic<std::uint64_t> commits_{0};
    std::shared_ptr<Context> viewContext_;
    std::vector<std::weak_ptr<Context>> contexts_;
    std::function<void(const StoreError&)> readFailureHandler_;
    Basalt::PassthroughSubject<ChangeSet> anyContextDidChange_;
    std::vector<Basalt::Cancellable> relays_;
};

}  // namespace Tavrin::Graph
