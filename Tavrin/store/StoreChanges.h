#pragma once

#include <memory>

#include "Basalt/stream/Stream.h"
#include "Tavrin/store/RedditStore.h"

namespace Tavrin {

// What every context of the store reports as changed (inserted, updated, deleted objects),
// delivered on the main thread. The store is opened when the stream is first subscribed to.
Basalt::Stream<Graph::ChangeSet> storeObjectsDidChange(std::shared_ptr<RedditStoreType> store);

}  // namespace Tavrin
