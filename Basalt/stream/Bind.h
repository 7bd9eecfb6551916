#pragma once

#include <QObject>
#include <QPointer>

#include <cassert>
#include <memory>
#include <utility>

#include "Basalt/stream/Cancellable.h"
#include "Basalt/stream/Scheduler.h"
#include "Basalt/stream/Stream.h"

namespace Basalt {

// A subscription owned by the object it delivers to: a child of that object, so it ends when
// the object is destroyed. Deleting it ends the subscription early.
class StreamBinding final : public QObject {
    Q_OBJECT

public:
    explicit StreamBinding(QObject* receiver);
    ~StreamBinding() override;

    void hold(Cancellable subscription) { subscription_ = std::move(subscription); }
    // Ends the subscription now; the binding itself goes with its receiver.
    void end() { subscription_.cancel(); }

private:
    Cancellable subscription_;
};

// Delivers the stream's values to fn on the GUI thread for as long as receiver lives: at once
// when a value is sent on the GUI thread, otherwise through its event loop. Once the receiver
// is gone no call reaches fn, even for a value already on its way. Call it on the GUI thread,
// for a receiver that lives there.
template <typename T, typename F>
StreamBinding* bind(const Stream<T>& stream, QObject* receiver, F fn) {
    assert(receiver && Scheduler::main()->isCurrent());
    auto* binding = new StreamBinding(receiver);
    // Read only on the GUI thread, where the binding is destroyed; shared so that other threads
    // only copy the handle.
    auto guard = std::make_shared<QPointer<StreamBinding>>(binding);
    auto deliver = std::make_shared<F>(std::move(fn));
    binding->hold(stream.subscribe([guard, deliver](const T& value) {
        auto main = Scheduler::main();
        if (main->isCurrent()) {
            if (*guard) (*deliver)(value);
            return;
        }
        main->schedule([guard, deliver, value] {
            if (*guard) (*deliver)(value);
        });
    }));
    return binding;
}

}  // namespace Basalt
