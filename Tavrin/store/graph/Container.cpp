/*
 * Opens one store file and keeps the contexts that work on it. open first opens a connection,
 * reads each entity's highest key so new keys follow on from it, then makes the view context on
 * the main scheduler. Each background context gets its own connection and serial queue. Every
 * context is listed weakly and its reports are relayed to one shared subject. After a save,
 * didSave queues a merge of the change set on every other live context.
 */
#include "Tavrin/store/graph/Container.h"

#include "Tavrin/store/graph/StoreConnection.h"

namespace Tavrin::Graph {

Basalt::Result<std::shared_ptr<Container>, StoreError> Container::open(std::string path,
                                                                       Schema schema) {
    // The connection comes first, so a file that cannot be opened gives an error and no container.
    auto connection = StoreConnection::open(path, schema);
    if (!connection) return Basalt::fail(std::move(connection).error());
    std::shared_ptr<Container> container(new Container(std::move(path), std::move(schema)));
    try {
        // One entry per entity, in schema order, so lastKeys_ is indexed by entity number. An
        // empty table gives 0 through coalesce, so its first nextKey is 1.
        for (const auto& entity : container->schema_->entities) {
            container->lastKeys_.push_back(
                connection.value()
                    ->database()
                    .execAndGet("SELECT coalesce(max(Z_PK), 0) FROM " + tableName(entity))
                    .getInt64());
        }
    } catch (const std::exception& error) {
        // Any exception from these queries fails the whole open.
        return Basalt::fail(StoreError{std::string("the store file is damaged: ") + error.what()});
    }
    container->viewContext_ =
        std::make_shared<Context>(container, container->schema_, std::move(connection).value(),
                                  Basalt::Scheduler::main(), true);
    // relayChanges must be called with mutex_ held.
    std::lock_guard lock(container->mutex_);
    container->contexts_.push_back(container->viewContext_);
    container->relayChanges(*container->viewContext_);
    return container;
}

std::shared_ptr<Context> Container::viewContext() {
    return viewContext_;
}

Basalt::Result<std::shared_ptr<Context>, StoreError> Container::newBackgroundContext() {
    auto connection = StoreConnection::open(path_, *schema_);
    if (!connection) return Basalt::fail(std::move(connection).error());
    // Each background context gets a queue of its own, so its work runs in order and apart from
    // other contexts.
    auto queue = std::make_shared<Basalt::SerialQueue>("Tavrin.store.background");
    // mergesAutomatically is false here, so merges that didSave queues for this context do
    // nothing.
    auto context = std::make_shared<Context>(weak_from_this(), schema_,
                                             std::move(connection).value(), queue, false);
    std::lock_guard lock(mutex_);
    // The list holds contexts weakly: a background context that its owner drops simply stops being
    // a didSave target.
    contexts_.push_back(context);
    relayChanges(*context);
    return context;
}

void Container::relayChanges(Context& context) {
    // Holds the subject, not the container: a report may outlive neither.
    relays_.push_back(context.objectsDidChange().subscribe(
        [subject = anyContextDidChange_](const ChangeSet& changes) mutable {
            subject.send(changes);
        }));
}

// Locked because contexts on several threads draw keys. Example: a table whose highest Z_PK was 41
// at open gives 42, then 43.
std::int64_t Container::nextKey(int entity) {
    std::lock_guard lock(mutex_);
    return ++lastKeys_[std::size_t(entity)];
}

void Container::didSave(const Context* saver, ChangeSet changes) {
    std::vector<std::shared_ptr<Context>> targets;
    {
        std::lock_guard lock(mutex_);
        // The lock covers only this walk over the list. The merges are queued outside it.
        for (auto& weak : contexts_) {
            auto context = weak.lock();
            // The saver is skipped because it already holds the changes it saved.
            if (context && context.get() != saver) targets.push_back(context);
        }
    }
    if (targets.empty()) return;
    // One copy for all: a save that renumbers a long thread names thousands of objects.
    auto shared = std::make_shared<const ChangeSet>(std::move(changes));
    for (auto& context : targets) {
        std::weak_ptr<Context> weak = context;
        // The task holds the context weakly, so a queued merge does not keep a dropped context
        // alive. It merges only if the context still exists when the task runs.
        context->perform([weak, shared]() mutable {
            if (auto c = weak.lock()) c->merge(*shared);
            // Freeing a change set that names thousands of rows takes a millisecond: a merging
            // context (the GUI thread's, say) hands its share to the pool.
            Basalt::Scheduler::global()->schedule([done = std::move(shared)] {});
        });
    }
}

void Container::setReadFailureHandler(std::function<void(const StoreError&)> handler) {
    std::lock_guard lock(mutex_);
    readFailureHandler_ = std::move(handler);
}

// The handler is copied under the lock and called outside it. A handler that calls
// setReadFailureHandler therefore does not deadlock on mutex_.
void Container::readFailed(const StoreError& error) {
    std::function<void(const StoreError&)> handler;
    {
        std::lock_guard lock(mutex_);
        handler = readFailureHandler_;
    }
    if (handler) handler(error);
}

}  // namespace Tavrin::Graph
