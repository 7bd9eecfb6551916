#pragma once

#include <QByteArray>
#include <QSemaphore>
#include <QString>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "Threadwork/client/keychain/Keychain.h"

namespace TestSupport {

// A keyring that does not answer until the test lets a call go, as a Secret Service waiting for a
// password would. A call gives up after a while, so that a fault cannot hang the suite.
class StalledKeychain final : public Threadwork::Keychain {
public:
    explicit StalledKeychain(std::optional<QByteArray> item = std::nullopt)
        : item_(std::move(item)) {}

    std::optional<QByteArray> read(const QString&, const QString&) override {
        stall();
        std::lock_guard lock(mutex_);
        return item_;
    }
    bool write(const QString&, const QString&, const QByteArray& data) override {
        stall();
        std::lock_guard lock(mutex_);
        written_.push_back(data);
        return true;
    }
    bool remove(const QString&, const QString&) override {
        stall();
        std::lock_guard lock(mutex_);
        item_.reset();
        return true;
    }

    int callsInProgress() const { return inProgress_; }
    int callsStarted() const { return started_; }
    void letOneGo() { gate_.release(); }
    void letAllGo() { gate_.release(1000); }
    std::vector<QByteArray> written() const {
        std::lock_guard lock(mutex_);
        return written_;
    }

private:
    void stall() {
        ++started_;
        ++inProgress_;
        gate_.tryAcquire(1, 10000);
        --inProgress_;
    }

    std::atomic<int> started_{0};
    std::atomic<int> inProgress_{0};
    QSemaphore gate_;
    mutable std::mutex mutex_;
    std::optional<QByteArray> item_;
    std::vector<QByteArray> written_;
};

}  // namespace TestSupport
