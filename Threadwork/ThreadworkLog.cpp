#include "Threadwork/ThreadworkLog.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace Threadwork {
namespace {

constexpr const char* category = "Threadwork";

// One logger per subsystem ever named, kept for the life of the process: readers on other
// threads may still hold the one that was current when they started.
struct Loggers {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<const Basalt::Logger>> bySubsystem;
    std::atomic<const Basalt::Logger*> current{nullptr};

    const Basalt::Logger* named(const std::string& subsystem) {
        std::lock_guard lock(mutex);
        auto& logger = bySubsystem[subsystem];
        if (!logger) logger = std::make_unique<const Basalt::Logger>(subsystem, category);
        return logger.get();
    }
};

// Never destroyed: a keyring write still finishing on its own thread when the program exits
// logs after the static objects are gone.
Loggers& loggers() {
    static Loggers* instance = new Loggers;
    return *instance;
}

}  // namespace

const Basalt::Logger& threadworkLog() {
    auto& all = loggers();
    if (const auto* logger = all.current.load(std::memory_order_acquire)) return *logger;
    const auto* fallback = all.named(category);
    const Basalt::Logger* expected = nullptr;
    all.current.compare_exchange_strong(expected, fallback, std::memory_order_acq_rel);
    return *all.current.load(std::memory_order_acquire);
}

void setThreadworkLogSubsystem(const std::string& subsystem) {
    auto& all = loggers();
    all.current.store(all.named(subsystem), std::memory_order_release);
}

}  // namespace Threadwork
