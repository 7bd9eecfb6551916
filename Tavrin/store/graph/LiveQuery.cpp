/*
 * Keeps the ordered results of one fetch request on one context current and reports each change as
 * a diff. The constructor notes which (entity, property) pairs the predicate and the sort read.
 * performFetch fetches, indexes positions and subscribes to the context's change stream, which
 * sends every change set to refresh. refresh uses the read pairs to choose between reporting
 * updates in place and a full refetch. refetch trims the common head and tail, then splits the
 * middle into deletes, inserts and moves by a longest increasing run of old indexes. Both paths
 * look objects up in positions_, which is rebuilt each time objects_ is replaced.
 */
#include "Tavrin/store/graph/LiveQuery.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace Tavrin::Graph {
namespace {

// Positions (in the new order) of the objects that keep their relative order: the longest
// increasing run of their old indexes. Everything else that stayed has moved.
std::vector<char> stayingInOrder(const std::vector<int>& oldIndexes) {
    // tails stays strictly increasing, so lower_bound finds the run an index extends. Example: old
    // indexes [2,0,1,3] end with tails [0,1,3] at positions [1,2,3]. Walking previous back from 3
    // gives 3, 2, 1, so only position 0 (old index 2) has moved.
    std::vector<int> tails;           // smallest tail of runs of each length
    std::vector<std::size_t> tailAt;  // position of that tail
    std::vector<long> previous(oldIndexes.size(), -1);
    for (std::size_t i = 0; i < oldIndexes.size(); ++i) {
        auto it = std::lower_bound(tails.begin(), tails.end(), oldIndexes[i]);
        std::size_t length = std::size_t(it - tails.begin());
        if (length > 0) previous[i] = long(tailAt[length - 1]);
        if (it == tails.end()) {
            tails.push_back(oldIndexes[i]);
            tailAt.push_back(i);
        } else {
            *it = oldIndexes[i];
            tailAt[length] = i;
        }
    }
    // Follows previous links back from the end of the longest run. Empty input has no run and
    // returns no marks.
    std::vector<char> staying(oldIndexes.size(), 0);
    for (long at = tailAt.empty() ? -1 : long(tailAt.back()); at >= 0;
         at = previous[std::size_t(at)]) {
        staying[std::size_t(at)] = 1;
    }
    return staying;
}

// The empty set means the change did not name its properties. A static gives the returned
// reference and the stored pointers a lifetime beyond the call.
const std::set<std::string> unknownProperties;

const std::set<std::string>& changedProperties(const ChangeSet& changes, ObjectID object) {
    auto found = changes.changedProperties.find(object);
    return found == changes.changedProperties.end() ? unknownProperties : found->second;
}

// Recurses into every alternative of nested anyOf groups. Duplicate paths are harmless, since
// read_ is a set.
void collectKeyPaths(const Predicate& predicate, std::vector<std::string>& into) {
    for (const auto& comparison : predicate.all) into.push_back(comparison.keyPath);
    for (const auto& alternatives : predicate.anyOf) {
        for (const auto& alternative : alternatives) collectKeyPaths(alternative, into);
    }
}

}  // namespace

LiveQuery::LiveQuery(std::shared_ptr<Context> context, FetchRequest request)
    : context_(std::move(context)),
      request_(std::move(request)),
      entity_(context_->schema().entityIndex(request_.entity)) {
    // noteReadProperties indexes schema.entities by entity_, so it is skipped when the schema does
    // not know the entity.
    if (entity_ >= 0) noteReadProperties();
}

void LiveQuery::noteReadProperties() {
    std::vector<std::string> keyPaths;
    collectKeyPaths(request_.predicate, keyPaths);
    for (const auto& descriptor : request_.sort) keyPaths.push_back(descriptor.keyPath);
    const Schema& schema = context_->schema();
    for (const auto& keyPath : keyPaths) {
        int entity = entity_;
        std::size_t from = 0;
        while (true) {
            // For "author.name" on entity E, this records (E, "author"), follows the relationship
            // to its destination D, then records (D, "name"). A change of either property, or of
            // the link itself, counts as a read property changing. At the last segment, dot is
            // npos and substr takes the rest.
            const std::size_t dot = keyPath.find('.', from);
            const std::string name = keyPath.substr(from, dot - from);
            read_.emplace(entity, name);
            if (dot == std::string::npos) break;
            const Relationship* relationship =
                schema.entities[std::size_t(entity)].relationship(name);
            if (!relationship) break;  // the fetch itself stops on an unknown key path
            entity = schema.entityIndex(relationship->destination);
            from = dot + 1;
        }
    }
}

void LiveQuery::performFetch() {
    auto fetched = context_->tryFetch(request_);
    if (fetched) {
        objects_ = std::move(fetched).value();
    } else {
        // The results stay empty but are still indexed and subscribed, so the next change tries
        // the fetch again.
        objects_.clear();
        lastError_ = fetched.error();
        if (delegate_.didFail) delegate_.didFail(*lastError_);
    }
    index();
    // Subscribing after index() means refresh always finds positions_ built for objects_. The
    // lambda captures this, which is why LiveQuery can be neither copied nor moved.
    subscription_ = context_->objectsDidChange().subscribe(
        [this](const ChangeSet& changes) { refresh(changes); });
}

void LiveQuery::index() {
    positions_ = ObjectPositions(objects_);
}

bool LiveQuery::touchesResultsEntity(const ChangeSet& changes) const {
    auto ofEntity = [this](const std::set<ObjectID>& objects) {
        return std::any_of(objects.begin(), objects.end(),
                           [this](ObjectID o) { return o.entity == entity_; });
    };
    return ofEntity(changes.inserted) || ofEntity(changes.deleted) || ofEntity(changes.updated);
}

bool LiveQuery::mayReorder(const ChangeSet& changes) const {
    // Inserting or deleting an object of the results' entity may change membership, whatever its
    // properties.
    for (const auto& object : changes.inserted)
        if (object.entity == entity_) return true;
    for (const auto& object : changes.deleted)
        if (object.entity == entity_) return true;
    // Updates of other entities count too, for example a change of (D, "name") when the sort reads
    // author.name.
    for (const auto& object : changes.updated) {
        const auto& properties = changedProperties(changes, object);
        if (properties.empty()) return true;  // not said: anything may have changed
        for (const auto& property : properties)
            if (read_.count({object.entity, property})) return true;
    }
    return false;
}

void LiveQuery::refresh(const ChangeSet& changes) {
    // When no read property changed, membership and order are as before, so only updates are
    // reported. They are skipped when no object of the results' entity changed.
    if (!mayReorder(changes)) {
        if (touchesResultsEntity(changes)) reportUpdatesInPlace(changes);
        return;
    }
    refetch(changes);
}

void LiveQuery::reportUpdatesInPlace(const ChangeSet& changes) {
    // With no refetch, every result keeps its place, so no stayingAt filter is given.
    const std::vector<Updated> updated = updatedInPlace(changes, positions_, nullptr);
    if (updated.empty()) return;
    if (delegate_.willChange) delegate_.willChange();
    for (const auto& [object, index, properties] : updated) {
        if (delegate_.didUpdate) delegate_.didUpdate(object, index, *properties);
    }
    if (delegate_.didChange) delegate_.didChange();
}

void LiveQuery::refetch(const ChangeSet& changes) {
    auto fetched = context_->tryFetch(request_);
    if (!fetched) {
        // A failed read is not "no results": what is shown stays.
        lastError_ = fetched.error();
        if (delegate_.didFail) delegate_.didFail(*lastError_);
        return;
    }
    lastError_.reset();
    std::vector<ObjectID> fresh = std::move(fetched).value();
    ObjectPositions newIndex(fresh);

    // What lies the same at both ends stays: an insertion into a long list diffs only what lies
    // between. (Each object is listed once, so none of the middle is found at either end.)
    const std::size_t oldCount = objects_.size();
    const std::size_t newCount = fresh.size();
    // Example: old [a,b,c,d] and new [a,x,b,c,d] give head 1 and tail 3, leaving only x in the
    // middle, as one insert. The bounds oldCount - head and newCount - head keep the tail from
    // overlapping the head.
    std::size_t head = 0;
    while (head < oldCount && head < newCount && objects_[head] == fresh[head]) ++head;
    std::size_t tail = 0;
    while (tail < oldCount - head && tail < newCount - head &&
           objects_[oldCount - 1 - tail] == fresh[newCount - 1 - tail])
        ++tail;

    std::vector<std::pair<ObjectID, int>> deleted;
    // Only the middle is checked, since head and tail objects are in both lists.
    for (std::size_t i = head; i < oldCount - tail; ++i) {
        if (!newIndex.contains(objects_[i])) deleted.emplace_back(objects_[i], int(i));
    }
    std::vector<int> keptOld;
    std::vector<std::size_t> keptAt;
    std::vector<std::pair<ObjectID, int>> inserted;
    // Middle objects that are new become inserts. Kept ones record their old index, in new order,
    // for the run search.
    for (std::size_t i = head; i < newCount - tail; ++i) {
        const int old = positions_.find(fresh[i]);
        if (old < 0) {
            inserted.emplace_back(fresh[i], int(i));
            continue;
        }
        keptOld.push_back(old);
        keptAt.push_back(i);
    }
    // Example: a,b,c becoming c,a,b gives keptOld [2,0,1]. The run 0,1 stays, and c is reported as
    // a move from 2 to 0.
    const std::vector<char> staying = stayingInOrder(keptOld);
    std::vector<std::tuple<ObjectID, int, int>> moved;
    // Marks the new positions that kept their place, head and tail included. updatedInPlace then
    // reports updates only there, so an inserted or moved object gets no didUpdate.
    std::vector<char> stayingAt(newCount, 0);
    std::fill(stayingAt.begin(), stayingAt.begin() + std::ptrdiff_t(head), 1);
    std::fill(stayingAt.end() - std::ptrdiff_t(tail), stayingAt.end(), 1);
    for (std::size_t k = 0; k < keptAt.size(); ++k) {
        if (staying[k])
            stayingAt[keptAt[k]] = 1;
        else
            moved.emplace_back(fresh[keptAt[k]], keptOld[k], int(keptAt[k]));
    }
    // Computed before newIndex is moved into positions_.
    const std::vector<Updated> updated = updatedInPlace(changes, newIndex, &stayingAt);
    objects_ = std::move(fresh);
    positions_ = std::move(newIndex);
    // The new list is kept even when nothing is reported.
    if (deleted.empty() && inserted.empty() && moved.empty() && updated.empty()) return;
    if (delegate_.willChange) delegate_.willChange();
    // Deletes run by descending old index, so reporting each leaves the old indexes of those still
    // to come valid.
    std::sort(deleted.begin(), deleted.end(), [](auto& a, auto& b) { return a.second > b.second; });
    for (auto& [object, index] : deleted) {
        if (delegate_.didDelete) delegate_.didDelete(object, index);
    }
    for (auto& [object, index] : inserted) {
        if (delegate_.didInsert) delegate_.didInsert(object, index);
    }
    for (auto& [object, from, to] : moved) {
        if (delegate_.didMove) delegate_.didMove(object, from, to);
    }
    for (const auto& [object, index, properties] : updated) {
        if (delegate_.didUpdate) delegate_.didUpdate(object, index, *properties);
    }
    if (delegate_.didChange) delegate_.didChange();
}

bool LiveQuery::reportsAnyOf(const std::set<std::string>& properties) const {
    // Properties not named may be anything.
    if (properties.empty() || notReported_.empty()) return true;
    return std::any_of(properties.begin(), properties.end(),
                       [this](const std::string& p) { return !notReported_.count(p); });
}

std::vector<LiveQuery::Updated> LiveQuery::updatedInPlace(
    const ChangeSet& changes, const ObjectPositions& newIndex,
    const std::vector<char>* stayingAt) const {
    // Walks the change set and its properties side by side (both ordered by object): a save
    // that renumbers a long thread names every row, and a lookup per row adds up.
    std::vector<Updated> updated;
    // changes.updated is a set and changedProperties a map, both ordered by ObjectID, so one
    // forward iterator keeps pace in a linear merge.
    auto properties = changes.changedProperties.begin();
    // Such a save names the same property for each row: it is looked up once.
    const std::set<std::string>* lastChecked = nullptr;
    bool lastReported = true;
    for (const auto& object : changes.updated) {
        while (properties != changes.changedProperties.end() && properties->first < object)
            ++properties;
        // Skipped only after the properties iterator has advanced, so it stays in step with the
        // object.
        if (object.entity != entity_) continue;
        const bool named =
            properties != changes.changedProperties.end() && properties->first == object;
        if (named) {
            // Compares the sets by value, so consecutive rows naming the same properties reuse the
            // last answer.
            if (!lastChecked || *lastChecked != properties->second) {
                lastChecked = &properties->second;
                lastReported = reportsAnyOf(*lastChecked);
            }
            if (!lastReported) continue;
        }
        const int at = newIndex.find(object);
        // An object that left the results, or that moved, gets no update here.
        if (at < 0 || (stayingAt && !(*stayingAt)[std::size_t(at)])) continue;
        // The pointers point into changes or the static set, and are used before this refresh
        // returns.
        updated.push_back({object, at, named ? &properties->second : &unknownProperties});
    }
    // changes.updated is in ObjectID order, so the updates are sorted into result order.
    std::sort(updated.begin(), updated.end(),
              [](const Updated& a, const Updated& b) { return a.index < b.index; });
    return updated;
}

}  // namespace Tavrin::Graph
