#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <chrono>
#include <functional>

namespace TestSupport {

// Runs the calling thread's event loop until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for a while, for "nothing more arrives" checks.
inline void spin(std::chrono::milliseconds duration) {
    waitUntil([] { return false; }, duration);
}

// Whether the caller runs on the application's main thread.
inline bool onMainThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace TestSupport
