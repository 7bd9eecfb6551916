#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Basalt/stream/Cancellable.h"
#include "Tavrin/store/graph/Context.h"
#include "Tavrin/store/graph/ObjectPositions.h"

namespace Tavrin::Graph {

// What a live query reports after each change of its context, in this order: willChange, then
// the deletes (old indexes), inserts (new indexes), moves and updates, then didChange. An update
// names the properties that changed, so that a row showing none of them may stay as it is.
struct LiveQueryDelegate {
    std::function<void()> willChange;
    std::function<void(ObjectID, int oldIndex)> didDelete;
    std::function<void(ObjectID, int newIndex)> didInsert;
    std::function<void(ObjectID, int oldIndex, int newIndex)> didMove;
    std::function<void(ObjectID, int index, const std::set<std::string>& properties)> didUpdate;
    std::function<void()> didChange;
    // A fetch the store could not answer: the results stay as they were, and the next change
    // fetches again.
    std::function<void(const StoreError&)> didFail;
};

// The sorted results of a request on one context, kept current after every save and merge of
// that context; each change is reported as a diff. Use it on the context's thread.
class LiveQuery {
public:
    LiveQuery(std::shared_ptr<Context> context, FetchRequest request);
    // Its subscription calls back into this object, which therefore stays where it was made.
    LiveQuery(const LiveQuery&) = delete;
    LiveQuery(LiveQuery&&) = delete;
    LiveQuery& operator=(const LiveQuery&) = delete;
    LiveQuery& operator=(LiveQuery&&) = delete;

    void setDelegate(LiveQueryDelegate delegate) { delegate_ = std::move(delegate); }
    // Properties whose change alone is not reported as an update (a sort key the results do not
    // show): a save that renumbers a long thread then reports no update per row.
    void setPropertiesNotReported(std::set<std::string> properties) {
        notReported_ = std::move(properties);
    }
    // Fetches the results; changes are reported from then on. A failed read leaves no results
    // (didFail is told, and lastError holds it until a fetch succeeds).
    void performFetch();
    const std::optional<StoreError>& lastError() const { return lastError_; }
    const std::vector<ObjectID>& objects() const { return objects_; }

private:
    struct Updated {
        ObjectID object;
        int index;
        const std::set<std::string>* properties;
    };

    void refresh(const ChangeSet& changes);
    // Whether the change may add, remove or reorder results: a result's entity inserted or
    // deleted, or a property the predicate or the sort reads (along its key paths) changed.
    bool mayReorder(const ChangeSet& changes) const;
    bool touchesResultsEntity(const ChangeSet& changes) const;
    void noteReadProperties();
    void reportUpdatesInPlace(const ChangeSet& changes);
    void refetch(const ChangeSet& changes);
    bool reportsAnyOf(const std::set<std::string>& properties) const;
    // The updated results that kept their place (all of them without `stayingAt`), by index.
    std::vector<Updated> updatedInPlace(const ChangeSet& changes, const ObjectPositions& newIndex,
                                        const std::vector<char>* stayingAt) const;
    void index();

    std::shared_ptr<Context> context_;
    FetchRequest request_;
    int entity_ = 0;
    // (entity, property) pairs the predicate and the sort read.
    std::set<std::pair<int, std::string>> read_;
    std::set<std::string> notReported_;
    LiveQueryDelegate delegate_;
    std::vector<ObjectID> objects_;
    ObjectPositions positions_;
    std::optional<StoreError> lastError_;
    Basalt::Cancellable subscription_;
};

}  // namespace Tavrin::Graph
