#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Tavrin/store/graph/Value.h"

namespace Tavrin::Graph {

// The observers of records' properties, indexed by object: a change reaches only the observers
// of its own property, and adding or removing one costs constant time (amortised). An observer
// may also watch a property of every object of an entity. Removal may come from any thread (a
// subscription handle dropped elsewhere); notifying happens on the context's thread.
class PropertyObservers {
public:
    using Callback = std::function<void()>;

    // The key under which observers of every object of the entity are kept.
    static ObjectID everyObjectOf(int entity) { return ObjectID{entity, 0}; }

    // A token that removes the observer again.
    std::uint64_t add(ObjectID object, std::string property, Callback callback);
    void remove(ObjectID object, std::uint64_t token);

    // Calls the observers of the object's property and those of that property of every object
    // of its entity, outside the lock, so that they may add and remove observers.
    void notify(ObjectID object, std::string_view property);
    // The same for each object's properties, taking the lock once.
    void notify(const std::map<ObjectID, std::set<std::string>>& changedProperties);

    bool isObserved(ObjectID object) const;
    // The objects whose last observer went away since the last call.
    std::vector<ObjectID> takeUnobserved();

private:
    struct Entry {
        std::uint64_t token;
        std::string property;
        std::shared_ptr<Callback> callback;
    };
    void collect(ObjectID object, std::string_view property,
                 std::vector<std::shared_ptr<Callback>>& into) const;
    using Changed = std::map<ObjectID, std::set<std::string>>::const_iterator;
    // The changed objects with observers of their own or of their entity, in order. Under the
    // lock.
    std::vector<Changed> observedAmong(
        const std::map<ObjectID, std::set<std::string>>& changedProperties) const;

    mutable std::mutex mutex_;
    std::uint64_t nextToken_ = 0;
    std::unordered_map<ObjectID, std::vector<Entry>, ObjectIDHash> byObject_;
    std::vector<ObjectID> unobserved_;
};

}  // namespace Tavrin::Graph
