#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "Basalt/stream/Stream.h"
#include "Tavrin/store/graph/ChangeSet.h"
#include "Tavrin/store/graph/PropertyObservers.h"
#include "Tavrin/store/graph/Value.h"

namespace Tavrin::Graph::detail {

// What a context tells of its changes: to the observers of single properties, and as
// objects-did-change reports, its own changes gathered until they are processed, and each save
// it merges.
class ChangeReports {
public:
    // pending: a report waits to be processed (at the latest when the turn ends).
    explicit ChangeReports(std::function<void()> pending) : pending_(std::move(pending)) {}

    // Shared: an observation's cancellation may outlive the context.
    const std::shared_ptr<PropertyObservers>& observers() const { return observers_; }
    Basalt::Stream<ChangeSet> stream() const { return didChange_.stream(); }

    void noteInserted(ObjectID object);
    void noteUpdated(ObjectID object, std::string_view property);
    void noteDeleted(ObjectID object);
    // A local change of a property: noted, and told to its observers at once.
    void noteChanged(ObjectID object, std::string_view property);
    // Sends the changes noted since the last report.
    void processPending();
    // Tells another context's save, merged here.
    void reportMerged(const ChangeSet& changes);

private:
    std::function<void()> pending_;
    std::shared_ptr<PropertyObservers> observers_ = std::make_shared<PropertyObservers>();
    ChangeSet unprocessed_;
    Basalt::PassthroughSubject<ChangeSet> didChange_;
};

}  // namespace Tavrin::Graph::detail
