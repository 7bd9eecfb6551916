/*
 * Implements Context by forwarding each call to an Impl that owns its parts. Impl's constructor
 * hands each part the shared pieces it works with: the names from the schema, the unsaved changes,
 * the reports, the store access and the row cache. Any part can request the end of the turn
 * through turnEnd. That schedules one task on the context's scheduler, which reports pending
 * changes, releases the read snapshot, and empties or trims the row cache. Public methods first
 * turn attribute and relationship names into indexes through names, then call the loader or editor
 * with the index.
 */
#include "Tavrin/store/graph/Context.h"

#include <utility>

#include "Tavrin/store/graph/StoreConnection.h"
#include "Tavrin/store/graph/detail/ContextImpl.h"

namespace Tavrin::Graph {

Context::Impl::Impl(Context& self, std::weak_ptr<ContextStore> store,
                    std::shared_ptr<const Schema> schema,
                    std::unique_ptr<StoreConnection> connection, Basalt::SchedulerPtr scheduler,
                    bool mergesAutomatically)
    : self(self),
      scheduler(std::move(scheduler)),
      mergesAutomatically(mergesAutomatically),
      turnEnd([this] { scheduleEndOfTurn(); }),
      names(std::move(schema)),
      reports(turnEnd),
      unsaved(names),
      access(store, std::move(connection), turnEnd),
      queries(names, access),
      rows(unsaved, *reports.observers(), defaultRowCacheLimit),
      loader(names, access, queries, rows),
      fetcher(names, access, loader, unsaved),
      editor(names, loader, queries, rows, unsaved, reports, store),
      toMany(names, access, loader, fetcher, editor, unsaved),
      saver(names, access, queries, rows, unsaved, reports, commits, store),
      merger(names, access, queries, rows, unsaved, reports, commits) {}

void Context::Impl::scheduleEndOfTurn() {
    // The task holds the context weakly, so a context released before its turn ends is not kept
    // alive, and the task then does nothing.
    std::weak_ptr<Context> weak = self.weak_from_this();
    scheduler->schedule([weak] {
        if (auto context = weak.lock()) context->impl_->endTurn();
    });
}

// Runs as a queued task on the context's scheduler, after the work that was queued before it.
void Context::Impl::endTurn() {
    turnEnd.reached();
    reports.processPending();
    // The snapshot is released after the reports are processed; the next turn takes a new one and
    // sees saves made since.
    access.releaseSnapshot();
    // Nothing keeps a context that does not merge current: its next turn reads afresh.
    if (!mergesAutomatically)
        rows.releaseCached();
    else
        rows.trim();
}

Context::Context(std::weak_ptr<ContextStore> store, std::shared_ptr<const Schema> schema,
                 std::unique_ptr<StoreConnection> connection, Basalt::SchedulerPtr scheduler,
                 bool mergesAutomatically)
    : impl_(std::make_unique<Impl>(*this, std::move(store), std::move(schema),
                                   std::move(connection), std::move(scheduler),
                                   mergesAutomatically)) {}

Context::~Context() = default;

// Always queues the work, even when called on the context's own thread.
void Context::perform(std::function<void()> work) {
    impl_->scheduler->schedule(std::move(work));
}

void Context::performAndWait(const std::function<void()>& work) {
    Basalt::scheduleAndWait(*impl_->scheduler, work);
}

bool Context::isCurrent() const {
    return impl_->scheduler->isCurrent();
}

const Schema& Context::schema() const {
    return impl_->names.schema();
}

ObjectID Context::insert(const std::string& entity) {
    return impl_->editor.insert(entity);
}

void Context::remove(ObjectID object) {
    impl_->editor.remove(object);
}

// A deleted object answers false before the loader is asked. Otherwise the answer depends on the
// loader returning a registration.
bool Context::exists(ObjectID object) {
    if (impl_->unsaved.isDeleted(object)) return false;
    return impl_->loader.registered(object) != nullptr;
}

Value Context::value(ObjectID object, std::string_view attribute) {
    // attributeIndex resolves the name within the object's own entity; the loader then reads by
    // index.
    return impl_->loader.valueAt(object, impl_->names.attributeIndex(object, attribute));
}

void Context::setValue(ObjectID object, std::string_view attribute, Value value) {
    impl_->editor.setValue(object, impl_->names.attributeIndex(object, attribute),
                           std::move(value));
}

std::optional<ObjectID> Context::toOne(ObjectID object, std::string_view relationship) {
    return impl_->loader.toOneAt(object, impl_->names.relationshipIndex(object, relationship));
}

void Context::setToOne(ObjectID object, std::string_view relationship,
                       std::optional<ObjectID> target) {
    impl_->editor.setToOne(object, impl_->names.relationshipIndex(object, relationship), target);
}

std::vector<ObjectID> Context::fetch(const FetchRequest& request) {
    return impl_->fetcher.fetch(request);
}

std::size_t Context::count(const FetchRequest& request) {
    return impl_->fetcher.count(request);
}

Basalt::Result<std::vector<ObjectID>, StoreError> Context::tryFetch(const FetchRequest& request) {
    return impl_->fetcher.tryFetch(request);
}

std::uint64_t Context::readFailures() const {
    return impl_->access.readFailures();
}

std::vector<ObjectID> Context::toMany(ObjectID object, const std::string& relationship) {
    return impl_->toMany.members(object, relationship);
}

void Context::addToMany(ObjectID object, const std::string& relationship, ObjectID member) {
    impl_->toMany.change(object, relationship, member, true);
}

void Context::removeFromMany(ObjectID object, const std::string& relationship, ObjectID member) {
    impl_->toMany.change(object, relationship, member, false);
}

bool Context::hasChanges() const {
    return impl_->unsaved.any();
}

// On failure the changes stay pending, so calling save again retries them.
Basalt::Result<Basalt::Unit, StoreError> Context::save() {
    return impl_->saver.save(this);
}

Basalt::Stream<ChangeSet> Context::objectsDidChange() const {
    return impl_->reports.stream();
}

// Processes reports now instead of waiting for the queued end of turn.
void Context::processPendingChanges() {
    impl_->reports.processPending();
}

std::size_t Context::registeredCount() const {
    return impl_->rows.size();
}

void Context::setRowCacheLimit(std::size_t rows) {
    impl_->rows.setLimit(rows);
}

void Context::merge(const ChangeSet& changes) {
    // The container queues merges for every other context, so on a context that does not merge
    // this call does nothing.
    if (impl_->mergesAutomatically) impl_->merger.merge(changes);
}

}  // namespace Tavrin::Graph
