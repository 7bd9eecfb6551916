#include "Basalt/stream/Cancellable.h"

namespace Basalt {

Cancellable& Cancellable::operator=(Cancellable&& other) noexcept {
    if (this != &other) {
        cancel();
        onCancel_ = std::move(other.onCancel_);
        whenFinished_ = std::move(other.whenFinished_);
        other.onCancel_ = nullptr;
        other.whenFinished_ = nullptr;
    }
    return *this;
}

void Cancellable::cancel() {
    auto onCancel = std::move(onCancel_);
    onCancel_ = nullptr;
    whenFinished_ = nullptr;
    if (onCancel) onCancel();
}

void Cancellable::store(DisposeBag& bag) && {
    bag.insert(std::move(*this));
}

DisposeBag::DisposeBag() : items_(std::make_shared<Items>()) {}

void DisposeBag::Items::remove(std::uint64_t key) {
    std::map<std::uint64_t, Cancellable>::node_type finished;
    {
        std::lock_guard lock(mutex);
        finished = byKey.extract(key);
    }
    // Released outside the lock: letting go of a handle may run arbitrary destructors.
}

void DisposeBag::insert(Cancellable cancellable) {
    auto whenFinished = std::move(cancellable.whenFinished_);
    cancellable.whenFinished_ = nullptr;
    std::uint64_t key;
    {
        std::lock_guard lock(items_->mutex);
        key = items_->nextKey++;
        items_->byKey.emplace(key, std::move(cancellable));
    }
    // After the insertion and outside the lock: work that has already ended leaves at once.
    if (whenFinished) {
        whenFinished([weak = std::weak_ptr<Items>(items_), key] {
            if (auto items = weak.lock()) items->remove(key);
        });
    }
}

void DisposeBag::cancelAll() {
    std::map<std::uint64_t, Cancellable> items;
    {
        std::lock_guard lock(items_->mutex);
        items.swap(items_->byKey);
    }
    // Cancelled outside the lock: a cancellation may add to or clear this bag.
    for (auto& [key, item] : items) item.cancel();
}

std::size_t DisposeBag::size() const {
    std::lock_guard lock(items_->mutex);
    return items_->byKey.size();
}

}  // namespace Basalt
