#pragma once

#include "Basalt/stream/Stream.h"

#include <utility>

namespace Tavrin {

// A setting that others follow: a subscriber gets the current value at once and then every
// assignment, an assignment of the same value included. Used on the GUI thread.
template <typename T>
class ObservableValue {
public:
    explicit ObservableValue(T initial) : subject_(std::move(initial)) {}
    ObservableValue(const ObservableValue&) = delete;
    ObservableValue& operator=(const ObservableValue&) = delete;

    T value() const { return subject_.value(); }
    void set(const T& value) { subject_.send(value); }
    Basalt::Stream<T> stream() const { return subject_.stream(); }

private:
    Basalt::CurrentValueSubject<T> subject_;
};

}  // namespace Tavrin
