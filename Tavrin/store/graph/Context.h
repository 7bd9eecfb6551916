#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Basalt/Result.h"
#include "Basalt/stream/Scheduler.h"
#include "Basalt/stream/Stream.h"
#include "Tavrin/store/graph/ChangeSet.h"
#include "Tavrin/store/graph/FetchRequest.h"
#include "Tavrin/store/graph/Schema.h"
#include "Tavrin/store/graph/StoreError.h"
#include "Tavrin/store/graph/Value.h"

namespace Tavrin::Graph {

class ContextStore;
class StoreConnection;

// A working copy of the graph, bound to one thread: its registered objects with their unsaved
// changes, over a connection of its own. Use it only on its scheduler (perform / performAndWait),
// which must run work queued, in order: the end of each turn is a queued task. Within one turn
// the context reads one snapshot of the store; another context's save is seen from the next
// turn that starts after it.
//
// Rows read from the store are a cache: an unchanged, unobserved row may be let go and is read
// again when next touched. A context that merges others' saves keeps the most recently used ones
// (rowCacheLimit); one that does not lets them all go at the end of each turn, so that its next
// turn reads current values. Byte attributes (raw data) are never read with the row, only when
// asked for, and are not kept. Unsaved changes and observed rows are always kept.
// Naming an entity, attribute or relationship the schema does not have is a programming error:
// the process stops with a message naming it, in every build.
class Context : public std::enable_shared_from_this<Context> {
public:
    static constexpr std::size_t defaultRowCacheLimit = 4096;

    // The store (the container) must outlive its contexts; they hold it weakly, so the view
    // context it keeps does not keep it alive.
    Context(std::weak_ptr<ContextStore> store, std::shared_ptr<const Schema> schema,
            std::unique_ptr<StoreConnection> connection, Basalt::SchedulerPtr scheduler,
            bool mergesAutomatically);
    ~Context();

    // Runs work on the context's thread: later, or now and waiting (inline when already there).
    void perform(std::function<void()> work);
    void performAndWait(const std::function<void()>& work);
    bool isCurrent() const;

    // Once the container (the store) is gone, an inserted object stays in this context: it can
    // never be saved, as save() then fails.
    ObjectID insert(const std::string& entity);
    void remove(ObjectID object);
    // False for a deleted object or one the store does not have.
    bool exists(ObjectID object);

    Value value(ObjectID object, std::string_view attribute);
    void setValue(ObjectID object, std::string_view attribute, Value value);
    std::optional<ObjectID> toOne(ObjectID object, std::string_view relationship);
    void setToOne(ObjectID object, std::string_view relationship, std::optional<ObjectID> target);

    // The objects matching the request, as this context sees them: the store with this
    // context's unsaved inserts, changes and deletes applied.
    std::vector<ObjectID> fetch(const FetchRequest& request);
    std::size_t count(const FetchRequest& request);
    // The same, with a failed read of the store as an error rather than "nothing found": for
    // a writer that must not insert a second record because a lookup failed.
    Basalt::Result<std::vector<ObjectID>, StoreError> tryFetch(const FetchRequest& request);
    // How many reads of the store have failed so far: a writer compares it across its lookups.
    std::uint64_t readFailures() const;

    // Members of a to-many relationship; adding and removing keeps the inverse side in step.
    std::vector<ObjectID> toMany(ObjectID object, const std::string& relationship);
    void addToMany(ObjectID object, const std::string& relationship, ObjectID member);
    void removeFromMany(ObjectID object, const std::string& relationship, ObjectID member);

    bool hasChanges() const;
    // One transaction; on failure the changes stay pending. Deleting a record empties the
    // relationships that pointed at it.
    Basalt::Result<Basalt::Unit, StoreError> save();

    // Inserted, updated and deleted objects: this context's own changes once per turn of its
    // thread (and before a save), and each merge of another context's save. Delivered on this
    // context's thread.
    Basalt::Stream<ChangeSet> objectsDidChange() const;
    // Reports the local changes made since the last report now instead of at the turn's end.
    void processPendingChanges();

    // The current value of an attribute, then each change of it, by a local write or a merge.
    Basalt::Stream<Value> observe(ObjectID object, const std::string& attribute);
    // The same for a to-one relationship.
    Basalt::Stream<std::optional<ObjectID>> observeRelationship(ObjectID object,
                                                                const std::string& relationship);
    // The members of a to-many relationship, then the members after each change of them.
    Basalt::Stream<std::vector<ObjectID>> observeMembers(ObjectID object,
                                                         const std::string& relationship);

    const Schema& schema() const;

    // Rows held in memory: unsaved, observed and cached ones.
    std::size_t registeredCount() const;
    void setRowCacheLimit(std::size_t rows);

    // Called by the container after another context saved; its report is the change set itself.
    void merge(const ChangeSet& changes);

private:
    class Impl;

    // A property's value as read, then again after each change of that property.
    template <typename T, typename Read>
    Basalt::Stream<T> observeProperty(ObjectID object, const std::string& property, Read read);

    std::unique_ptr<Impl> impl_;
};

}  // namespace Tavrin::Graph
