/*
 * Keeps each object's (token, property, callback) entries under one mutex. Entity-wide observers
 * are filed under everyObjectOf, the entity with key 0. add hands out tokens, and remove queues an
 * object for takeUnobserved once its last entry goes. Both notify forms collect matching callbacks
 * as shared pointers under the lock and call them after releasing it. A callback can therefore add
 * or remove observers without locking the non-recursive mutex twice, and one already collected
 * still runs after its removal.
 */
#include "Tavrin/store/graph/PropertyObservers.h"

#include <algorithm>
#include <limits>

namespace Tavrin::Graph {

std::uint64_t PropertyObservers::add(ObjectID object, std::string property, Callback callback) {
    std::lock_guard lock(mutex_);
    // Pre-increment makes tokens start at 1 and differ within one instance.
    const std::uint64_t token = ++nextToken_;
    byObject_[object].push_back(
        {token, std::move(property), std::make_shared<Callback>(std::move(callback))});
    return token;
}

void PropertyObservers::remove(ObjectID object, std::uint64_t token) {
    std::lock_guard lock(mutex_);
    auto found = byObject_.find(object);
    if (found == byObject_.end()) return;
    auto& entries = found->second;
    // An object has a handful of observers at most: one per property shown.
    auto entry = std::find_if(entries.begin(), entries.end(),
                              [token](const Entry& e) { return e.token == token; });
    if (entry == entries.end()) return;
    entries.erase(entry);
    if (!entries.empty()) return;
    byObject_.erase(found);
    // Key 0 is the entity-wide entry rather than a record, so it is not queued.
    if (object.key != 0) unobserved_.push_back(object);
}

void PropertyObservers::collect(ObjectID object, std::string_view property,
                                std::vector<std::shared_ptr<Callback>>& into) const {
    auto found = byObject_.find(object);
    if (found == byObject_.end()) return;
    for (const auto& entry : found->second) {
        if (entry.property == property) into.push_back(entry.callback);
    }
}

void PropertyObservers::notify(ObjectID object, std::string_view property) {
    std::vector<std::shared_ptr<Callback>> callbacks;
    {
        std::lock_guard lock(mutex_);
        // Skips both lookups when nothing is observed.
        if (byObject_.empty()) return;
        collect(object, property, callbacks);
        collect(everyObjectOf(object.entity), property, callbacks);
    }
    for (const auto& callback : callbacks) (*callback)();
}

std::vector<PropertyObservers::Changed> PropertyObservers::observedAmong(
    const std::map<ObjectID, std::set<std::string>>& changedProperties) const {
    std::vector<Changed> observed;
    std::vector<int> wholeEntities;
    for (const auto& [object, _] : byObject_) {
        if (object.key == 0) wholeEntities.push_back(object.entity);
    }
    // When an object's own observers number at least an eighth of the changed objects, every
    // changed object is checked with two hash lookups. Example: 3 observed and 20 changed gives 24
    // >= 20, so the 20 are walked. With 10,000 changed, the observed objects are looked up
    // instead.
    const std::size_t ownObserved = byObject_.size() - wholeEntities.size();
    if (ownObserved * 8 >= changedProperties.size()) {
        for (auto it = changedProperties.begin(); it != changedProperties.end(); ++it) {
            if (byObject_.count(it->first) || byObject_.count(everyObjectOf(it->first.entity)))
                observed.push_back(it);
        }
        return observed;
    }
    // A save that renumbers a long thread names ten thousand rows, few of them observed: the
    // observed ones are looked up, and only the entities observed as a whole are walked.
    for (const auto& [object, _] : byObject_) {
        if (object.key == 0) continue;
        auto found = changedProperties.find(object);
        if (found != changedProperties.end()) observed.push_back(found);
    }
    for (const int entity : wholeEntities) {
        // Starts at the smallest possible key of the entity and walks while the entity matches.
        const ObjectID first{entity, std::numeric_limits<std::int64_t>::min()};
        for (auto it = changedProperties.lower_bound(first);
             it != changedProperties.end() && it->first.entity == entity; ++it)
            observed.push_back(it);
    }
    // An object with its own observers and observers of its entity is found twice. Sorting by
    // object puts the two copies side by side, and unique drops one.
    auto byObject = [](Changed a, Changed b) { return a->first < b->first; };
    std::sort(observed.begin(), observed.end(), byObject);
    observed.erase(std::unique(observed.begin(), observed.end()), observed.end());
    return observed;
}

void PropertyObservers::notify(const std::map<ObjectID, std::set<std::string>>& changedProperties) {
    std::vector<std::shared_ptr<Callback>> callbacks;
    {
        std::lock_guard lock(mutex_);
        if (byObject_.empty()) return;
        // observedAmong expects the lock, which is held here.
        for (const Changed& changed : observedAmong(changedProperties)) {
            const auto& [object, properties] = *changed;
            for (const auto& property : properties) {
                collect(object, property, callbacks);
                collect(everyObjectOf(object.entity), property, callbacks);
            }
        }
    }
    for (const auto& callback : callbacks) (*callback)();
}

bool PropertyObservers::isObserved(ObjectID object) const {
    std::lock_guard lock(mutex_);
    return byObject_.count(object) > 0;
}

std::vector<ObjectID> PropertyObservers::takeUnobserved() {
    std::lock_guard lock(mutex_);
    // The list is left empty, so each call returns only the objects since the previous one.
    return std::exchange(unobserved_, {});
}

}  // namespace Tavrin::Graph
