/*
 * Gathers a context's own inserts, updates and deletes into one pending ChangeSet and asks the
 * turn end to run once something is noted; processPending sends it on the objects-did-change
 * stream. A save merged from another context skips the pending set: it goes straight to the
 * property observers and the stream.
 */
#include "Tavrin/store/graph/detail/ChangeReports.h"

#include <utility>

namespace Tavrin::Graph::detail {

void ChangeReports::noteInserted(ObjectID object) {
    unprocessed_.inserted.insert(object);
    turnEnd_.require();
}

void ChangeReports::noteUpdated(ObjectID object, std::string_view property) {
    // While an object is pending as inserted or deleted, its property updates add nothing to the
    // report.
    if (unprocessed_.inserted.count(object) || unprocessed_.deleted.count(object)) return;
    unprocessed_.updated.insert(object);
    unprocessed_.changedProperties[object].emplace(property);
    turnEnd_.require();
}

void ChangeReports::noteDeleted(ObjectID object) {
    unprocessed_.updated.erase(object);
    unprocessed_.changedProperties.erase(object);
    // Inserted and deleted within one report: nobody has heard of it.
    if (!unprocessed_.inserted.erase(object)) unprocessed_.deleted.insert(object);
    turnEnd_.require();
}

void ChangeReports::processPending() {
    // Exchanging first leaves a fresh pending set, so changes made by a receiver during send are
    // gathered there and sent in another round before this returns.
    while (!unprocessed_.empty()) {
        ChangeSet changes = std::exchange(unprocessed_, {});
        didChange_.send(changes);
    }
}

void ChangeReports::reportMerged(const ChangeSet& changes) {
    observers_->notify(changes.changedProperties);
    didChange_.send(changes);
}

}  // namespace Tavrin::Graph::detail
