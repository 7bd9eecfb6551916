/*
 * Tests that bind a stream to a QObject receiver. A value sent on the test's own thread reaches
 * the callback at once. A value sent from another thread reaches it later, through this thread's
 * event loop, so every call runs on the test's thread. A binding ends when its receiver is
 * destroyed or when end() is called; either way its subscription goes at once and no later or
 * queued value reaches the callback.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QThread>
#include <memory>
#include <thread>
#include <vector>

#include "Basalt/stream/Bind.h"
#include "support/EventLoop.h"

using namespace Basalt;
using TestSupport::waitUntil;

namespace {

TEST(Bind, DeliversAtOnceOnTheGuiThreadAndLaterFromOtherThreadsThroughItsLoop) {
    CurrentValueSubject<int> subject(1);
    QObject receiver;
    std::vector<int> received;
    std::vector<QThread*> threads;
    bind(subject.stream(), &receiver, [&](int v) {
        received.push_back(v);
        threads.push_back(QThread::currentThread());
    });
    // The subject's current value, 1, is delivered during bind itself, before any event loop runs.
    EXPECT_EQ(received, std::vector<int>{1});

    std::thread sender([&] { subject.send(2); });
    sender.join();
    // send() on the other thread does not call the callback, so the test waits for the loop to
    // deliver 2.
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received.back(), 2);
    for (QThread* thread : threads) EXPECT_EQ(thread, QThread::currentThread());
}

TEST(Bind, EndsWithItsReceiverEvenForValuesOnTheirWay) {
    PassthroughSubject<int> subject;
    auto receiver = std::make_unique<QObject>();
    int calls = 0;
    bind(subject.stream(), receiver.get(), [&](int) { ++calls; });
    EXPECT_EQ(subject.subscriberCount(), 1u);

    // Queued for the GUI thread, then the receiver goes before the loop runs.
    std::thread sender([&] { subject.send(1); });
    sender.join();
    // The queued 1 is still pending here. Destroying the receiver drops the subscription at once,
    // and the 50 ms spin shows that the pending value is never delivered.
    receiver.reset();
    EXPECT_EQ(subject.subscriberCount(), 0u);
    TestSupport::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(calls, 0);
}

TEST(Bind, EndingABindingEarlyStopsDeliveries) {
    PassthroughSubject<int> subject;
    QObject receiver;
    int calls = 0;
    StreamBinding* binding = bind(subject.stream(), &receiver, [&](int) { ++calls; });
    // Sent on this thread, so it is delivered at once: calls is 1 before end() cuts off the second
    // send.
    subject.send(1);
    binding->end();
    subject.send(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(subject.subscriberCount(), 0u);
}

}  // namespace
