/*
 * Turns property reads into Basalt streams that emit the current value on subscription and again
 * whenever the property observer registry reports a change of that object's property.
 * observeProperty is the shared path: it registers a callback with the registry and removes it
 * when the subscriber cancels. observeMembers also watches the inverse relationship on every
 * object of the destination entity and every save, and emits only when the member list differs.
 * The context and the registry are held weakly, so a live stream neither keeps them alive nor
 * reads from them once they are gone.
 */
#include "Tavrin/store/graph/Context.h"
#include "Tavrin/store/graph/detail/ContextImpl.h"

namespace Tavrin::Graph {

template <typename T, typename Read>
Basalt::Stream<T> Context::observeProperty(ObjectID object, const std::string& property,
                                           Read read) {
    std::weak_ptr<Context> weak = weak_from_this();
    std::weak_ptr<PropertyObservers> observers = impl_->reports.observers();
    // Runs at each subscription. The first value goes out before the observer is added, and
    // nothing is emitted if the context is already gone.
    return Basalt::Stream<T>([=](Basalt::StreamEmitter<T> out) {
        auto self = weak.lock();
        if (!self) return;
        out.send(read(*self));
        const auto token =
            self->impl_->reports.observers()->add(object, property, [weak, out, read] {
                if (auto context = weak.lock()) out.send(read(*context));
            });
        // Cancelling removes exactly this subscription's token, and does nothing once the registry
        // itself has been destroyed.
        out.onCancel([observers, object, token] {
            if (auto registry = observers.lock()) registry->remove(object, token);
        });
    });
}

Basalt::Stream<Value> Context::observe(ObjectID object, const std::string& attribute) {
    // Named once: a merge calls every observer of a changed property, thousands at a time.
    const std::size_t index = impl_->names.attributeIndex(object, attribute);
    return observeProperty<Value>(object, attribute, [object, index](Context& context) {
        return context.impl_->loader.valueAt(object, index);
    });
}

Basalt::Stream<std::optional<ObjectID>> Context::observeRelationship(
    ObjectID object, const std::string& relationship) {
    (void)impl_->names.relationshipIndex(object, relationship);
    return observeProperty<std::optional<ObjectID>>(
        object, relationship,
        [object, relationship](Context& context) { return context.toOne(object, relationship); });
}

Basalt::Stream<std::vector<ObjectID>> Context::observeMembers(ObjectID object,
                                                              const std::string& relationship) {
    std::weak_ptr<Context> weak = weak_from_this();
    std::weak_ptr<PropertyObservers> observers = impl_->reports.observers();
    auto saves = impl_->reports.stream();
    const Relationship& description = impl_->names.relationshipNamed(object, relationship);
    const int destination = schema().entityIndex(description.destination);
    const std::string inverse = description.inverse;
    using Members = std::vector<ObjectID>;
    return Basalt::Stream<Members>([=](Basalt::StreamEmitter<Members> out) {
        auto self = weak.lock();
        if (!self) return;
        // The previous list sits in a shared pointer because every copy of recompute, in both
        // observers and the save subscription, must compare against and update the same list.
        auto last = std::make_shared<Members>(self->toMany(object, relationship));
        out.send(*last);
        auto recompute = [weak, out, object, relationship, last] {
            auto context = weak.lock();
            if (!context) return;
            Members now = context->toMany(object, relationship);
            // A notification that leaves the membership as it was, for example one from an object
            // that never was a member, sends nothing.
            if (now == *last) return;
            *last = now;
            out.send(std::move(now));
        };
        // This side's change, and any member's change of its side.
        const ObjectID everyMember = PropertyObservers::everyObjectOf(destination);
        PropertyObservers& current = *self->impl_->reports.observers();
        const auto own = current.add(object, relationship, recompute);
        const auto other = current.add(everyMember, inverse, recompute);
        out.onCancel([observers, object, everyMember, own, other] {
            if (auto registry = observers.lock()) {
                registry->remove(object, own);
                registry->remove(everyMember, other);
            }
        });
        // Each change set on the saves stream also triggers a recompute, and hold ties that
        // subscription's lifetime to this subscriber's.
        out.hold(saves.subscribe([=](const ChangeSet&) { recompute(); }));
    });
}

}  // namespace Tavrin::Graph
