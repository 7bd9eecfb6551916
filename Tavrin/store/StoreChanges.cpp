/*
 * Gives a stream of every change the store's contexts report, delivered on the main scheduler.
 * Subscribing opens the store; a null container sends nothing.
 */
#include "Tavrin/store/StoreChanges.h"

namespace Tavrin {

Basalt::Stream<Graph::ChangeSet> storeObjectsDidChange(std::shared_ptr<RedditStoreType> store) {
    return Basalt::Stream<Graph::ChangeSet>([store](Basalt::StreamEmitter<Graph::ChangeSet> out) {
        auto container = store->persistentContainer();
        if (!container) return;
        out.hold(container->objectsDidChange()
                     .receiveOn(Basalt::Scheduler::main())
                     .subscribe([out](const Graph::ChangeSet& changes) { out.send(changes); }));
    });
}

}  // namespace Tavrin
