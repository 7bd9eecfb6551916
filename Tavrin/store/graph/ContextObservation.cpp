#include "Tavrin/store/graph/Context.h"

namespace Tavrin::Graph {

template <typename T, typename Read>
Basalt::Stream<T> Context::observeProperty(ObjectID object, const std::string& property,
                                           Read read) {
    std::weak_ptr<Context> weak = weak_from_this();
    std::weak_ptr<PropertyObservers> observers = observers_;
    return Basalt::Stream<T>([=](Basalt::StreamEmitter<T> out) {
        auto self = weak.lock();
        if (!self) return;
        out.send(read(*self));
        const auto token = self->observers_->add(object, property, [weak, out, read] {
            if (auto context = weak.lock()) out.send(read(*context));
        });
        out.onCancel([observers, object, token] {
            if (auto registry = observers.lock()) registry->remove(object, token);
        });
    });
}

Basalt::Stream<Value> Context::observe(ObjectID object, const std::string& attribute) {
    // Named once: a merge calls every observer of a changed property, thousands at a time.
    const std::size_t index = attributeIndex(object, attribute);
    return observeProperty<Value>(object, attribute, [object, index](Context& context) {
        return context.valueAt(object, index);
    });
}

Basalt::Stream<std::optional<ObjectID>> Context::observeRelationship(
    ObjectID object, const std::string& relationship) {
    (void)relationshipIndex(object, relationship);
    return observeProperty<std::optional<ObjectID>>(
        object, relationship,
        [object, relationship](Context& context) { return context.toOne(object, relationship); });
}

Basalt::Stream<std::vector<ObjectID>> Context::observeMembers(ObjectID object,
                                                              const std::string& relationship) {
    std::weak_ptr<Context> weak = weak_from_this();
    std::weak_ptr<PropertyObservers> observers = observers_;
    auto saves = didChange_.stream();
    const Relationship& description = relationshipNamed(object, relationship);
    const int destination = schema_->entityIndex(description.destination);
    const std::string inverse = description.inverse;
    using Members = std::vector<ObjectID>;
    return Basalt::Stream<Members>([=](Basalt::StreamEmitter<Members> out) {
        auto self = weak.lock();
        if (!self) return;
        auto last = std::make_shared<Members>(self->toMany(object, relationship));
        out.send(*last);
        auto recompute = [weak, out, object, relationship, last] {
            auto context = weak.lock();
            if (!context) return;
            Members now = context->toMany(object, relationship);
            if (now == *last) return;
            *last = now;
            out.send(std::move(now));
        };
        // This side's change, and any member's change of its side.
        const ObjectID everyMember = PropertyObservers::everyObjectOf(destination);
        const auto own = self->observers_->add(object, relationship, recompute);
        const auto other = self->observers_->add(everyMember, inverse, recompute);
        out.onCancel([observers, object, everyMember, own, other] {
            if (auto registry = observers.lock()) {
                registry->remove(object, own);
                registry->remove(everyMember, other);
            }
        });
        out.hold(saves.subscribe([=](const ChangeSet&) { recompute(); }));
    });
}

}  // namespace Tavrin::Graph
