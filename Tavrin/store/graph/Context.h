#pragma once

#include <deque>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Basalt/Result.h"
#include "Basalt/stream/Scheduler.h"
#include "Basalt/stream/Stream.h"
#include "Tavrin/store/graph/FetchRequest.h"
#include "Tavrin/store/graph/ObjectPositions.h"
#include "Tavrin/store/graph/PropertyObservers.h"
#include "Tavrin/store/graph/StoreConnection.h"
#include "Tavrin/store/graph/Value.h"

namespace Tavrin::Graph {

class Container;

// A property's value as a save wrote it: an attribute's (by its index in the entity) or a to-one
// relationship's target.
struct SavedValue {
    bool toOne = false;
    std::size_t index = 0;
    Value value;
    // False for an attribute left in the store (raw data): read when asked for.
    bool read = true;
    std::optional<ObjectID> target;
};

// What a save or a merge changed, as object identifiers.
struct ChangeSet {
    std::set<ObjectID> inserted;
    std::set<ObjectID> updated;
    std::set<ObjectID> deleted;
    // Per updated object, the properties (attributes and to-one relationships) that changed.
    std::map<ObjectID, std::set<std::string>> changedProperties;
    // From a save: the values it wrote, by object in order, so that a merging context takes
    // them over without reading the rows again. Objects missing here are read from the store.
    std::vector<std::pair<ObjectID, SavedValue>> savedValues;
    // From a save: its place in the order of the store's commits (0: not a save).
    std::uint64_t commit = 0;

    bool empty() const { return inserted.empty() && updated.empty() && deleted.empty(); }
};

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

    // The container must outlive its contexts; they hold it weakly, so the view context it
    // keeps does not keep it alive.
    Context(std::weak_ptr<Container> container, std::shared_ptr<const Schema> schema,
            std::unique_ptr<StoreConnection> connection, Basalt::SchedulerPtr scheduler,
            bool mergesAutomatically);

    // Runs work on the context's thread: later, or now and waiting (inline when already there).
    void perform(std::function<void()> work);
    void performAndWait(const std::function<void()>& work);
    bool isCurrent() const { return scheduler_->isCurrent(); }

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
    std::uint64_t readFailures() const { return readFailures_; }

    // Members of a to-many relationship; adding and removing keeps the inverse side in step.
    std::vector<ObjectID> toMany(ObjectID object, const std::string& relationship);
    void addToMany(ObjectID object, const std::string& relationship, ObjectID member);
    void removeFromMany(ObjectID object, const std::string& relationship, ObjectID member);

    bool hasChanges() const {
        return !pendingInserted_.empty() || !pendingDeleted_.empty() || !changed_.empty() ||
               !joinChanges_.empty();
    }
    // One transaction; on failure the changes stay pending. Deleting a record empties the
    // relationships that pointed at it.
    Basalt::Result<Basalt::Unit, StoreError> save();

    // Inserted, updated and deleted objects: this context's own changes once per turn of its
    // thread (and before a save), and each merge of another context's save. Delivered on this
    // context's thread.
    Basalt::Stream<ChangeSet> objectsDidChange() const { return didChange_.stream(); }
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

    const Schema& schema() const { return *schema_; }

    // Rows held in memory: unsaved, observed and cached ones.
    std::size_t registeredCount() const { return objects_.size(); }
    void setRowCacheLimit(std::size_t rows);

    // Called by the container after another context saved; its report is the change set itself.
    void merge(const ChangeSet& changes);

private:
    struct Snapshot {
        std::vector<Value> attributes;
        std::vector<std::optional<ObjectID>> toOnes;  // per relationship; unused for to-many
        // Attributes left in the store (a bit per attribute): read when asked for.
        std::uint64_t unread = 0;

        bool isRead(std::size_t attribute) const { return !((unread >> attribute) & 1u); }
        void setRead(std::size_t attribute, bool read) {
            const std::uint64_t bit = std::uint64_t(1) << attribute;
            unread = read ? unread & ~bit : unread | bit;
        }
    };
    struct Registered {
        Snapshot values;
        bool fromStore = false;
        // The store's values this context's unsaved changes started from, to tell at save
        // whether another context changed a property meanwhile.
        std::optional<Snapshot> base;
        // Where the row sits among those that may be let go, most recently used first.
        std::optional<std::list<ObjectID>::iterator> cached;
        // The commits the store had made at least when the row was read.
        std::uint64_t readAfter = 0;
    };
    Registered storeRow(Snapshot values) const {
        Registered row;
        row.values = std::move(values);
        row.fromStore = true;
        row.readAfter = snapshotFloor_;
        return row;
    }
    // The commits made before this turn's snapshot was taken: every row read in the turn has
    // at least those.
    std::uint64_t snapshotFloor_ = 0;
    // This context's last commit and the last one it merged: a merge older than either must
    // read the store rather than take the saved values over.
    std::uint64_t lastOwnCommit_ = 0;
    std::uint64_t lastMergedCommit_ = 0;
    // The values the save wrote of each changed object, but those of detached ones.
    std::vector<std::pair<ObjectID, SavedValue>> savedValues(
        const ChangeSet& changes, const std::set<ObjectID>& detached) const;
    // Takes another context's change of a property over, with the store winning over an
    // unsaved change of ours.
    void takeOverAttribute(Registered& row, const Entity& entity, std::size_t attribute,
                           const Value& value, bool read, std::set<std::string>* local);
    void takeOverToOne(Registered& row, const Entity& entity, std::size_t relationship,
                       std::optional<ObjectID> target, std::set<std::string>* local);
    // The saved values of one object, within a change set's.
    struct SavedRange {
        std::vector<std::pair<ObjectID, SavedValue>>::const_iterator first{}, last{};
    };
    void mergeUpdated(ObjectID object, const ChangeSet& changes, SavedRange saved);

    Registered* registered(ObjectID object);
    // Lets go of a row, whatever its state.
    void forget(ObjectID object);
    // The value of the entity's attribute of that index.
    Value valueAt(ObjectID object, std::size_t index);
    // An attribute's value, reading one the row left in the store.
    Value attributeValue(ObjectID object, Registered& row, std::size_t attribute);
    Value storedValue(ObjectID object, std::size_t attribute);
    // Before a row's first unsaved change: keep what it started from, and keep the row.
    void willChange(ObjectID object, Registered& row);

    // The row cache.
    bool isReleasable(ObjectID object, const Registered& row) const;
    void cacheRow(ObjectID object);
    void offerToCache(ObjectID object);  // and trims the cache
    void touch(Registered& row);
    void keep(Registered& row);
    void trimCache();
    void releaseCachedRows();
    std::list<ObjectID> cache_;
    std::size_t rowCacheLimit_ = defaultRowCacheLimit;
    // Runs a read of the store. A failed one is reported to the container and answers
    // fallback: a damaged file or an I/O error must not take the program down.
    template <typename T, typename Read>
    T readOrReport(const Read& read, T fallback) {
        try {
            return read();
        } catch (const std::exception& error) {
            reportReadFailure(error.what());
            return fallback;
        }
    }
    void reportReadFailure(const std::string& what);
    // Failed reads so far, and the last one's description: tryFetch compares them.
    std::uint64_t readFailures_ = 0;
    std::string lastReadFailure_;
    std::optional<Snapshot> loadFromStore(ObjectID object);
    // The columns of an entity's row in the order readRow reads them.
    std::string rowColumns(int entity, const std::string& alias) const;
    Snapshot readRow(SQLite::Statement& query, int firstColumn, int entity) const;
    // Loads the rows of objects this context has not registered, a query per batch.
    void loadRows(const std::vector<ObjectID>& objects, std::size_t batchSize);

    // Records a local change for the observers and for the next objects-did-change.
    void markChanged(ObjectID object, std::string_view property);
    // A property's value as read, then again after each change of that property.
    template <typename T, typename Read>
    Basalt::Stream<T> observeProperty(ObjectID object, const std::string& property, Read read);
    void noteInserted(ObjectID object);
    void noteUpdated(ObjectID object, std::string_view property);
    void noteDeleted(ObjectID object);
    // A context reads one snapshot of the store per turn of its thread, taken by its first
    // query; at the turn's end the local changes are reported and the snapshot let go.
    void scheduleEndOfTurn();
    void endTurn();
    void releaseSnapshot();
    bool endOfTurnScheduled_ = false;
    // Within a save's write transaction: its statements need no read snapshot.
    bool writing_ = false;
    ChangeSet unprocessed_;

    // Saving, step by step.
    void writeJoinChanges();
    // Empties what pointed at a deleted record; the objects whose relationships changed so.
    void detachDeleted(ObjectID object, ChangeSet& changes, std::set<ObjectID>& detached);
    void forgetDeletedTargets(const std::set<ObjectID>& deleted);
    // Whether some to-one relationship can point at rows of the entity.
    bool isToOneTarget(int entity) const;
    std::size_t attributeIndex(const ObjectID& object, std::string_view name) const;
    std::size_t relationshipIndex(const ObjectID& object, std::string_view name) const;
    const Relationship& relationshipNamed(const ObjectID& object, std::string_view name) const;
    int entityNamed(const std::string& name) const;
    void insertRow(ObjectID object);
    struct InsertPlan {
        std::string sql;
        std::vector<std::size_t> keyRelationships;  // to-ones whose key this entity's row holds
        // Prepared once: a long thread inserts thousands of rows in one save.
        SQLite::Statement* prepared = nullptr;
    };
    InsertPlan& insertPlan(int entity);
    std::vector<InsertPlan> insertPlans_;
    // Writes the changed columns that no other context changed since this one read them; the
    // others take the store's value (the store wins, property by property).
    struct StoreWon {
        ObjectID object;
        std::string property;
        Value value;                     // an attribute's
        std::optional<ObjectID> target;  // a to-one relationship's
    };
    void updateRow(ObjectID object, std::set<std::string>& properties,
                   std::vector<StoreWon>& storeWon);
    // Writes the row in one statement if each changed column still holds what this context
    // read; false when it does not (or the row is gone), having written nothing.
    bool updateUntouchedRow(ObjectID object, const Registered& row,
                            const std::set<std::string>& properties);
    void takeStoreValues(const std::vector<StoreWon>& storeWon);
    void forgetReadOnDemandValues(ObjectID object);

    struct Step {
        int entity;
        const Relationship* relationship;  // followed from entity; null at the end
    };
    struct ResolvedPath {
        std::vector<Step> relationships;  // to-one steps to follow
        int entity;                       // where the last member lives
        const Attribute* attribute = nullptr;
        const Relationship* relationship = nullptr;  // when the path ends in a to-one relationship
    };
    ResolvedPath resolve(int entity, const std::string& keyPath) const;
    [[noreturn]] void stopOnUnknownKeyPath(int entity, const std::string& keyPath) const;
    const Relationship& toManyNamed(ObjectID object, const std::string& name) const;
    // The store's answer, sorted and limited in SQL when sort is given.
    std::vector<ObjectID> fetchFromStore(int entity, const Predicate& predicate,
                                         const std::vector<SortDescriptor>& sort = {},
                                         std::optional<int> limit = std::nullopt);
    std::vector<ObjectID> fetchMerged(int entity, const FetchRequest& request);
    void sortInMemory(std::vector<ObjectID>& objects, const std::vector<SortDescriptor>& sort);
    // Comparisons through a relationship whose path an unsaved change of this context touches:
    // the store cannot answer them.
    bool touchesUnsaved(int entity, const Comparison& comparison) const;
    // Results fetched with a batch size, the latest first: a touched row not in memory loads
    // with the rest of its batch that is not. A few are kept (a row of an older one loads
    // alone); nothing is noted per row, since a long thread is fetched again after each change.
    struct Fetched {
        std::vector<ObjectID> objects;
        ObjectPositions positions;
        std::size_t batchSize = 1;
        std::vector<std::string> prefetch;
    };
    static constexpr std::size_t fetchedKept = 4;
    std::deque<std::shared_ptr<const Fetched>> fetched_;
    // Whether the object was in a batch (now loaded, unless the store lost it).
    bool loadBatch(ObjectID touched);
    void prefetch(const std::vector<ObjectID>& objects,
                  const std::vector<std::string>& relationships, std::size_t batchSize);
    bool matches(ObjectID object, const Predicate& predicate);
    bool holdsFor(ObjectID object, const Predicate& predicate);
    bool holdsFor(ObjectID object, const Comparison& comparison);
    Value valueAt(ObjectID object, const std::string& keyPath);
    std::optional<ObjectID> objectAt(ObjectID object, const std::string& keyPath);
    // Unsaved objects (inserted or changed) of an entity whose indexed attribute has a value.
    void indexUnsaved(ObjectID object, const std::string& attribute, const Value& value);
    std::vector<ObjectID> unsavedCandidates(int entity, const Predicate& predicate);

    std::weak_ptr<Container> container_;

    std::int64_t closedStoreKeys_ = std::numeric_limits<std::int64_t>::max();
    std::shared_ptr<const Schema> schema_;
    std::unique_ptr<StoreConnection> connection_;
    Basalt::SchedulerPtr scheduler_;
    bool mergesAutomatically_;

    std::unordered_map<ObjectID, Registered, ObjectIDHash> objects_;
    std::set<ObjectID> pendingInserted_;
    std::set<ObjectID> pendingDeleted_;
    std::map<ObjectID, std::set<std::string>> changed_;
    Basalt::PassthroughSubject<ChangeSet> didChange_;
    std::shared_ptr<PropertyObservers> observers_ = std::make_shared<PropertyObservers>();
    // entity -> attribute -> written text form of a value -> unsaved objects holding it
    std::map<int, std::map<std::string, std::multimap<std::string, ObjectID>>> unsavedIndex_;
    // Where each unsaved object sits in that index, to move it in logarithmic time.
    std::map<std::pair<ObjectID, std::string>, std::multimap<std::string, ObjectID>::iterator>
        unsavedIndexed_;
    // Prepared statements by their SQL, reused across fetches.
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> statements_;
    SQLite::Statement& statement(const std::string& sql);
    // The SQL of a predicate's shape (its key paths and operators), and the types to bind.
    struct StorePlan {
        std::string sql;
        std::vector<AttributeType> bindingTypes;
    };
    std::unordered_map<std::string, StorePlan> plans_;

    // Unsaved membership changes of many-to-many pairs: (join table, source, target) -> added?
    struct JoinRow {
        std::string table;
        std::int64_t source;
        std::int64_t target;
        friend auto operator<=>(const JoinRow&, const JoinRow&) = default;
    };
    std::map<JoinRow, bool> joinChanges_;
    // The join row of a membership, oriented as the table stores it.
    JoinRow joinRow(ObjectID object, const Relationship& relationship, ObjectID member) const;
    void changeMembership(ObjectID object, const std::string& relationship, ObjectID member,
                          bool add);
    const StorePlan& plan(int entity, const Predicate& predicate,
                          const std::vector<SortDescriptor>& sort, std::optional<int> limit);
};

}  // namespace Tavrin::Graph
