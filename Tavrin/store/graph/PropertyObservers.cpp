#include "Tavrin/store/graph/PropertyObservers.h"

#include <algorithm>

namespace Tavrin::Graph {

std::uint64_t PropertyObservers::add(ObjectID object, std::string property, Callback callback) {
    std::lock_guard lock(mutex_);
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
        if (byObject_.empty()) return;
        collect(object, property, callbacks);
        collect(everyObjectOf(object.entity), property, callbacks);
    }
    for (const auto& callback : callbacks) (*callback)();
}

void PropertyObservers::notify(const std::map<ObjectID, std::set<std::string>>& changedProperties) {
    std::vector<std::shared_ptr<Callback>> callbacks;
    {
        std::lock_guard lock(mutex_);
        if (byObject_.empty()) return;
        // A save that renumbers a long thread names ten thousand rows, few of them observed:
        // the rows of an entity nobody observes are passed over without a lookup.
        std::vector<char> anyObserved;
        std::vector<char> everyObserved;
        for (const auto& [object, _] : byObject_) {
            const auto entity = std::size_t(std::max(0, object.entity));
            if (entity >= anyObserved.size()) {
                anyObserved.resize(entity + 1);
                everyObserved.resize(entity + 1);
            }
            anyObserved[entity] = 1;
            if (object.key == 0) everyObserved[entity] = 1;
        }
        for (const auto& [object, properties] : changedProperties) {
            const auto entity = std::size_t(object.entity);
            if (object.entity < 0 || entity >= anyObserved.size() || !anyObserved[entity]) continue;
            const bool entityObserved = everyObserved[entity];
            const bool ownObserved = byObject_.count(object) > 0;
            if (!ownObserved && !entityObserved) continue;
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
    return std::exchange(unobserved_, {});
}

}  // namespace Tavrin::Graph
