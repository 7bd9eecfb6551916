#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace Basalt {

class DisposeBag;

// The handle of a subscription. Cancelling it, or dropping it, cancels unfinished work.
class Cancellable {
public:
    // Registers a callback for the end of the work (a single that delivered); runs it at once
    // when the work has already ended.
    using WhenFinished = std::function<void(std::function<void()>)>;

    Cancellable() = default;
    explicit Cancellable(std::function<void()> onCancel, WhenFinished whenFinished = nullptr)
        : onCancel_(std::move(onCancel)), whenFinished_(std::move(whenFinished)) {}
    Cancellable(Cancellable&& other) noexcept
        : onCancel_(std::move(other.onCancel_)), whenFinished_(std::move(other.whenFinished_)) {
        other.onCancel_ = nullptr;
        other.whenFinished_ = nullptr;
    }
    Cancellable& operator=(Cancellable&& other) noexcept;
    Cancellable(const Cancellable&) = delete;
    Cancellable& operator=(const Cancellable&) = delete;
    ~Cancellable() { cancel(); }

    // Idempotent.
    void cancel();
    void store(DisposeBag& bag) &&;

private:
    friend class DisposeBag;
    std::function<void()> onCancel_;
    WhenFinished whenFinished_;
};

// The set of subscriptions an owner keeps; destroying it cancels them all. A subscription whose
// work has ended leaves the set by itself, so an owner that starts work again and again holds
// only what is still running.
class DisposeBag {
public:
    DisposeBag();
    DisposeBag(const DisposeBag&) = delete;
    DisposeBag& operator=(const DisposeBag&) = delete;
    ~DisposeBag() { cancelAll(); }

    void insert(Cancellable cancellable);
    void cancelAll();
    std::size_t size() const;

private:
    struct Items {
        std::mutex mutex;
        std::uint64_t nextKey = 0;
        std::map<std::uint64_t, Cancellable> byKey;  // in the order of insertion

        void remove(std::uint64_t key);
    };
    // Shared with the finish callbacks, which may outlive the bag.
    std::shared_ptr<Items> items_;
};

}  // namespace Basalt
