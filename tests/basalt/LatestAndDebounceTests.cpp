/*
 * Tests two stream operators driven by PassthroughSubject sources. flatMapLatest and
 * switchToLatest subscribe only to the inner stream of the latest outer value and drop earlier
 * ones, which the subjects' subscriberCount shows. debounce holds values on a Scheduler and passes
 * only the last of a burst. The debounce tests run the main event loop through TestSupport's
 * waitUntil and spin, since sends alone fire no timers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Basalt/stream/Stream.h"
#include "support/EventLoop.h"

using namespace Basalt;
using namespace std::chrono_literals;
using TestSupport::waitUntil;

namespace {

// 100,000 outer values each subscribe inner anew. Afterwards inner has one subscriber and one send
// delivers once, so every earlier subscription was dropped; cancelling drops the last.
TEST(FlatMapLatest, ManyOuterValuesLeaveOneLiveInnerAndOneDelivery) {
    PassthroughSubject<int> outer;
    PassthroughSubject<int> inner;
    int deliveries = 0;
    auto handle = outer.stream()
                      .flatMapLatest([&](int) { return inner.stream(); })
                      .subscribe([&](const int&) { ++deliveries; });
    for (int i = 0; i < 100'000; ++i) outer.send(i);
    EXPECT_EQ(inner.subscriberCount(), 1u);
    inner.send(7);
    EXPECT_EQ(deliveries, 1);
    handle.cancel();
    EXPECT_EQ(inner.subscriberCount(), 0u);
}

TEST(FlatMapLatest, OnlyTheLatestInnerPasses) {
    PassthroughSubject<Stream<int>> outer;
    PassthroughSubject<int> first, second;
    std::vector<int> received;
    auto handle =
        switchToLatest(outer.stream()).subscribe([&](const int& v) { received.push_back(v); });
    outer.send(first.stream());
    first.send(1);
    outer.send(second.stream());
    first.send(2);  // ended by the switch
    second.send(3);
    // just(4) sends during subscription, so 4 passes at once. That switch drops second, so 5 is
    // never received.
    outer.send(Stream<int>::just(4));  // a value at subscription passes at once
    second.send(5);
    EXPECT_EQ(received, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(first.subscriberCount(), 0u);
    EXPECT_EQ(second.subscriberCount(), 0u);
}

// Subscribing the inner stream for 1 sends 2 from inside that subscription, selecting late. The
// early subscription made afterwards must still be dropped, so 10 is lost and only 20 arrives.
TEST(FlatMapLatest, AnOuterValueArrivingWhileAnInnerSubscribesWins) {
    PassthroughSubject<int> outer;
    PassthroughSubject<int> early, late;
    std::vector<int> received;
    auto handle = outer.stream()
                      .flatMapLatest([&](int v) {
                          if (v == 2) return late.stream();
                          // Subscribing the first inner stream sends the next outer value.
                          return Stream<int>([&](StreamEmitter<int> out) {
                              outer.send(2);
                              out.hold(early.stream().subscribe(
                                  [out](const int& value) { out.send(value); }));
                          });
                      })
                      .subscribe([&](const int& v) { received.push_back(v); });
    outer.send(1);
    early.send(10);
    late.send(20);
    EXPECT_EQ(received, std::vector<int>{20});
    EXPECT_EQ(early.subscriberCount(), 0u);
    EXPECT_EQ(late.subscriberCount(), 1u);
}

// A second thread keeps sending to inner while the outer switches 5,000 times. Afterwards exactly
// one inner subscription remains, and one more send delivers exactly once.
TEST(FlatMapLatest, SwitchingWhileInnerValuesArriveFromAnotherThread) {
    PassthroughSubject<int> outer;
    PassthroughSubject<int> inner;
    std::atomic<int> deliveries{0};
    auto handle = outer.stream()
                      .flatMapLatest([&](int) { return inner.stream(); })
                      .subscribe([&](const int&) { ++deliveries; });
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        while (!stop) inner.send(1);
    });
    for (int i = 0; i < 5'000; ++i) outer.send(i);
    stop = true;
    sender.join();
    EXPECT_EQ(inner.subscriberCount(), 1u);
    int before = deliveries;
    inner.send(1);
    EXPECT_EQ(deliveries, before + 1);
}

TEST(Debounce, PassesOnlyTheLastValueOfABurst) {
    PassthroughSubject<int> subject;
    std::vector<int> received;
    auto handle = subject.stream().debounce(50ms, Scheduler::main()).subscribe([&](const int& v) {
        received.push_back(v);
    });
    // Sent without running the event loop, so no timer can fire in between.
    for (int v : {1, 2, 3}) subject.send(v);
    ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
    // waitUntil runs the loop until the first value arrives; spinning 150ms more shows that no
    // second value from the burst follows.
    TestSupport::spin(150ms);
    EXPECT_EQ(received, std::vector<int>{3});

    // A later burst is a new one.
    subject.send(4);
    subject.send(5);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received.back(), 5);
}

TEST(Debounce, ValuesFromAnotherThreadArriveOnTheScheduler) {
    PassthroughSubject<int> subject;
    std::vector<int> received;
    std::atomic<bool> offMain{false};
    auto main = Scheduler::main();
    auto handle = subject.stream().debounce(30ms, main).subscribe([&](const int& v) {
        // Every value, though sent from another thread, must be delivered on the main scheduler.
        if (!main->isCurrent()) offMain = true;
        received.push_back(v);
    });
    std::thread sender([&] {
        for (int v = 0; v < 1000; ++v) subject.send(v);
    });
    sender.join();
    // Waits for 999, the last value sent, as the final delivery.
    ASSERT_TRUE(waitUntil([&] { return !received.empty() && received.back() == 999; }));
    EXPECT_FALSE(offMain);
}

TEST(Debounce, NothingAfterCancellation) {
    PassthroughSubject<int> subject;
    int received = 0;
    auto handle = subject.stream().debounce(20ms, Scheduler::main()).subscribe([&](const int&) {
        ++received;
    });
    subject.send(1);
    // Cancelled before the 20ms timer can fire; spinning 100ms shows the pending value is never
    // delivered.
    handle.cancel();
    TestSupport::spin(100ms);
    EXPECT_EQ(received, 0);
}

TEST(Debounce, ASchedulerWithoutTimersPassesEveryValue) {
    PassthroughSubject<int> subject;
    std::vector<int> received;
    auto handle =
        subject.stream().debounce(1s, Scheduler::immediate()).subscribe([&](const int& v) {
            received.push_back(v);
        });
    for (int v : {1, 2, 3}) subject.send(v);
    // Without timers, each value passes at once despite the one-second delay, so all three arrive
    // in order without running the loop.
    EXPECT_EQ(received, (std::vector<int>{1, 2, 3}));
}

}  // namespace
