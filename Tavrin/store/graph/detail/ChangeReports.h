#pragma once

#include <memory>
#include <string_view>

#include "Basalt/stream/Stream.h"
#include "Tavrin/store/graph/ChangeSet.h"
#include "Tavrin/store/graph/PropertyObservers.h"
#include "Tavrin/store/graph/Value.h"
#include "Tavrin/store/graph/detail/TurnEnd.h"

namespace Tavrin::Graph::detail {

// What a context tells of its changes: to the observers of single properties, and as
// objects-did-change reports, its own changes gathered until they are processed, and each save
// it merges.
class ChangeReports {
public:
    // The turn's end processes the reports left waiting.
    explicit ChangeReports(TurnEnd& turnEnd) : turnEnd_(turnEnd) {}

    // Shared: an observation's cancellation may outlive the context.
    const std::shared_ptr<PropertyObservers>& observers() const { return observers_; }
    Basalt::Stream<ChangeSet> stream() const { return didChange_.stream(); }

    void noteInserted(ObjectID object);
    void noteUpdated(ObjectID object, std::string_view property);
    void noteDeleted(ObjectID object);
    // A local change of a property: noted, and told to its observers at once.
    void noteChanged(ObjectID object, std::string_view property) {
        noteUpdated(object, property);
        observers_->notify(object, property);
    }
    // Sends the changes noted since the last report.
    void processPending();
    // Tells another context's save, merged here.
    void reportMerged(const ChangeSet& changes);

private:
    TurnEnd& turnEnd_;
    std::shared_ptr<PropertyObservers> observers_ = std::make_shared<PropertyObservers>();
    ChangeSet unprocessed_;
    Basalt::PassthroughSubject<ChangeSet> didChange_;
};

}  // namespace Tavrin::Graph::detail
