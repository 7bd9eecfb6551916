/*
 * Exercises the reactive primitives. Single is a one-shot producer that runs an emitter callback
 * and delivers one value or one error. The Stream subjects and operators carry many values.
 * DisposeBag holds subscription handles, and SerialQueue and the global and main schedulers pick
 * the threads. Each test subscribes to get a handle; cancelling or dropping that handle stops the
 * work. The tests then check when work starts, how many outcomes arrive, which cancel handlers run
 * and on which thread values land. Tests that deliver through a scheduler wait with waitUntil or
 * spin before checking.
 */
#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <string>
#include <thread>

#include "Basalt/stream/Single.h"
#include "Basalt/stream/Stream.h"
#include "support/EventLoop.h"

using namespace Basalt;
using namespace std::chrono_literals;
using TestSupport::waitUntil;

namespace {

using IntSingle = Single<int, std::string>;

// The emitter callback runs on each subscribe, not at construction, and again for every further
// subscriber. Here it succeeds at once, so 7 arrives before subscribe returns.
TEST(Single, StartsWorkOnlyWhenSubscribed) {
    int started = 0;
    IntSingle single([&](IntSingle::Emitter e) {
        ++started;
        e.succeed(7);
    });
    EXPECT_EQ(started, 0);
    int received = 0;
    auto handle = single.subscribe([&](int v) { received = v; }, nullptr);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(received, 7);
    // Handles are kept in variables because dropping one cancels its subscription, as the cancel
    // test below shows.
    auto again = single.subscribe(nullptr, nullptr);
    EXPECT_EQ(started, 2);
}

// Only the first outcome counts: the second succeed and the fail after it are dropped, leaving one
// value and no error.
TEST(Single, DeliversExactlyOnce) {
    int values = 0;
    int errors = 0;
    IntSingle single([](IntSingle::Emitter e) {
        e.succeed(1);
        e.succeed(2);
        e.fail("late");
    });
    auto handle = single.subscribe([&](int) { ++values; }, [&](std::string) { ++errors; });
    EXPECT_EQ(values, 1);
    EXPECT_EQ(errors, 0);
}

// The emitter is copied out so the test can complete it after the subscription is gone.
TEST(Single, CancellingRunsTheCancelHandlerAndDropsTheResult) {
    std::optional<IntSingle::Emitter> pending;
    bool aborted = false;
    IntSingle single([&](IntSingle::Emitter e) {
        e.onCancel([&] { aborted = true; });
        pending = e;
    });
    bool delivered = false;
    {
        auto handle = single.subscribe([&](int) { delivered = true; }, nullptr);
    }  // dropping the handle cancels
    EXPECT_TRUE(aborted);
    // Completing after cancellation is allowed but must not reach the subscriber.
    pending->succeed(3);
    EXPECT_FALSE(delivered);
}

TEST(Single, CancellationRacingCompletionDeliversAtMostOnce) {
    // Over 300 rounds, succeed on a second thread races cancel on this one. The sum check needs
    // exactly one winner per round: either the delivery or the cancel handler.
    for (int round = 0; round < 300; ++round) {
        std::optional<IntSingle::Emitter> pending;
        IntSingle single([&](IntSingle::Emitter e) { pending = e; });
        std::atomic<int> deliveries{0};
        std::atomic<int> cancels{0};
        auto handle = single.subscribe([&](int) { ++deliveries; }, nullptr);
        // The handler is added from outside the callback, after subscribe has returned, while the
        // single is still pending.
        pending->onCancel([&] { ++cancels; });
        std::thread completer([&] { pending->succeed(1); });
        handle.cancel();
        completer.join();
        // Exactly one of the two outcomes happened.
        EXPECT_EQ(deliveries + cancels, 1) << "round " << round;
    }
}

TEST(Single, OperatorsCompose) {
    // 4 maps to 40, and flatMap turns it into a string Single giving "40". A failure skips map and
    // passes through mapError, which turns "boom" into "boom!".
    auto result = IntSingle::just(4).map([](int v) { return v * 10; }).flatMap([](int v) {
        return Single<std::string, std::string>::just(std::to_string(v));
    });
    std::string received;
    auto handle = result.subscribe([&](std::string v) { received = v; }, nullptr);
    EXPECT_EQ(received, "40");

    std::string error;
    auto failed =
        IntSingle::failure("boom").map([](int v) { return v + 1; }).mapError([](std::string e) {
            return e + "!";
        });
    auto h2 = failed.subscribe(nullptr, [&](std::string e) { error = e; });
    EXPECT_EQ(error, "boom!");
}

// just(1) finishes at once, so flatMap then subscribes to inner, which never completes; cancelling
// the outer handle must reach that inner subscription.
TEST(Single, CancellingAFlatMapCancelsTheInnerWork) {
    bool innerCancelled = false;
    IntSingle inner([&](IntSingle::Emitter e) { e.onCancel([&] { innerCancelled = true; }); });
    auto handle =
        IntSingle::just(1).flatMap([&](int) { return inner; }).subscribe(nullptr, nullptr);
    handle.cancel();
    EXPECT_TRUE(innerCancelled);
}

TEST(Single, SubscribeOnAndReceiveOnLandOnTheirThreads) {
    SchedulerPtr queue = std::make_shared<SerialQueue>("test.queue");
    QThread* workThread = nullptr;
    QThread* deliveryThread = nullptr;
    IntSingle work([&](IntSingle::Emitter e) {
        workThread = QThread::currentThread();
        e.succeed(1);
    });
    bool done = false;
    // subscribeOn runs the emitter callback on the queue's thread, and receiveOn moves delivery to
    // the main scheduler, which is the test's own thread here.
    auto handle = work.subscribeOn(queue)
                      .receiveOn(Scheduler::main())
                      .subscribe(
                          [&](int) {
                              deliveryThread = QThread::currentThread();
                              done = true;
                          },
                          nullptr);
    // Delivery is posted to the main scheduler rather than made inline, so the test must wait for
    // it.
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(workThread, static_cast<SerialQueue&>(*queue).thread());
    EXPECT_EQ(deliveryThread, QThread::currentThread());
}

TEST(Single, ReceiveOnMainDeliversNothingAfterCancel) {
    bool delivered = false;
    // just(1) succeeds at once, but receiveOn posts the delivery; cancelling before the main loop
    // runs must stop the posted delivery.
    auto handle = IntSingle::just(1)
                      .receiveOn(Scheduler::main())
                      .subscribe([&](int) { delivered = true; }, nullptr);
    handle.cancel();
    TestSupport::spin(50ms);
    EXPECT_FALSE(delivered);
}

TEST(Single, FutureStartsAtOnceAndReplaysItsOutcome) {
    int runs = 0;
    // future runs its callback once, at construction, and replays the stored outcome to each
    // subscriber: both get 5, so a + b is 10 while runs stays 1.
    auto future = IntSingle::future([&](IntSingle::Emitter e) {
        ++runs;
        e.succeed(5);
    });
    EXPECT_EQ(runs, 1);
    int a = 0, b = 0;
    auto h1 = future.subscribe([&](int v) { a = v; }, nullptr);
    auto h2 = future.subscribe([&](int v) { b = v; }, nullptr);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(a + b, 10);
}

TEST(Single, DeferredBuildsPerSubscriber) {
    int built = 0;
    // The factory runs at subscribe, not at construction, so built is already 1 when it is passed
    // to just.
    auto single = IntSingle::deferred([&] {
        ++built;
        return IntSingle::just(built);
    });
    EXPECT_EQ(built, 0);
    int received = 0;
    auto h = single.subscribe([&](int v) { received = v; }, nullptr);
    EXPECT_EQ(received, 1);
}

TEST(Single, DeferredKeepsAnAsynchronousInnerSingleRunning) {
    std::optional<IntSingle::Emitter> pending;
    int innerCancels = 0;
    IntSingle later([&](IntSingle::Emitter e) {
        e.onCancel([&] { ++innerCancels; });
        pending = e;
    });
    // The inner single is still pending when subscribe returns, so deferred must keep the inner
    // subscription alive until succeed(8) arrives.
    auto single = IntSingle::deferred([&] { return later; });
    int received = 0;
    auto handle = single.subscribe([&](int v) { received = v; }, nullptr);
    ASSERT_TRUE(pending);
    EXPECT_EQ(innerCancels, 0);
    pending->succeed(8);
    EXPECT_EQ(received, 8);

    // Cancelling the outer subscription reaches the inner work.
    pending.reset();
    // Subscribing again reruns the factory and the inner callback, which stores a fresh emitter.
    // Cancelling runs the inner handler once, and the later succeed(9) is dropped, leaving 8.
    auto cancelled = single.subscribe([&](int v) { received = v; }, nullptr);
    ASSERT_TRUE(pending);
    cancelled.cancel();
    EXPECT_EQ(innerCancels, 1);
    pending->succeed(9);
    EXPECT_EQ(received, 8);
}

TEST(Single, SubscribeOnStartsNothingAfterACancel) {
    SerialQueue queue("test.held");
    QSemaphore held;
    // A task blocked on the semaphore holds the queue, so the subscribeOn task is still queued
    // when cancel runs. After the release, scheduleAndWait drains the queue; the work must never
    // have started.
    queue.schedule([&] { held.acquire(); });  // the queue is busy until released
    std::atomic<int> started{0};
    IntSingle work([&](IntSingle::Emitter e) {
        ++started;
        e.succeed(1);
    });
    // A no-op deleter lets the stack queue be passed as a SchedulerPtr without giving it
    // ownership, so the queue must outlive every use.
    SchedulerPtr scheduler(&queue, [](Scheduler*) {});
    auto handle = work.subscribeOn(scheduler).subscribe(nullptr, nullptr);
    handle.cancel();
    held.release();
    queue.scheduleAndWait([] {});
    EXPECT_EQ(started, 0);
}

TEST(Single, HandleEventsSeesEachEvent) {
    std::string events;
    auto h = IntSingle::just(2)
                 .handleEvents([&] { events += "s"; }, [&](const int&) { events += "v"; },
                               [&](const std::string&) { events += "e"; })
                 .subscribe(nullptr, nullptr);
    // The subscribe hook fires before the value, so events reads "sv"; no error arrives, so there
    // is no "e".
    EXPECT_EQ(events, "sv");
}

// Every cancel handler registered runs, in order: a later one does not replace an earlier one,
// and none runs after delivery. handleEvents registers its own before the upstream's.
TEST(Single, EveryCancelHandlerRuns) {
    std::string ran;
    std::optional<IntSingle::Emitter> pending;
    IntSingle work([&](IntSingle::Emitter e) {
        e.onCancel([&] { ran += "work "; });
        pending = e;
    });
    // The fourth handleEvents argument is a cancel hook.
    auto handle = work.handleEvents(nullptr, nullptr, nullptr, [&] { ran += "events "; })
                      .subscribe(nullptr, nullptr);
    pending->onCancel([&] { ran += "later "; });
    handle.cancel();
    EXPECT_EQ(ran, "events work later ");

    ran.clear();
    // This second subscription makes pending hold a new emitter. A handler added before success
    // must not run when the delivered subscription is cancelled afterwards.
    auto delivered = work.subscribe(nullptr, nullptr);
    pending->onCancel([&] { ran += "after "; });
    pending->succeed(1);
    delivered.cancel();
    EXPECT_EQ(ran, "");
}

TEST(CurrentValueSubject, ReplaysItsValueToEachNewSubscriber) {
    CurrentValueSubject<int> subject(1);
    std::vector<int> first, second;
    // The subject's current value goes first to each new subscriber: first sees 1, 2, 3, and
    // second joins after 2 was sent and sees 2, 3.
    auto a = subject.stream().subscribe([&](const int& v) { first.push_back(v); });
    subject.send(2);
    auto b = subject.stream().subscribe([&](const int& v) { second.push_back(v); });
    subject.send(3);
    EXPECT_EQ(first, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(second, (std::vector<int>{2, 3}));
    EXPECT_EQ(subject.value(), 3);
}

TEST(Stream, CancelledSubscribersReceiveNothing) {
    PassthroughSubject<int> subject;
    std::vector<int> received;
    // 1 arrives doubled as 2; after cancel the 2 that is sent is not delivered, and the subscriber
    // is gone from the subject.
    auto handle = subject.stream().map([](int v) { return v * 2; }).subscribe([&](const int& v) {
        received.push_back(v);
    });
    subject.send(1);
    handle.cancel();
    subject.send(2);
    EXPECT_EQ(received, std::vector<int>{2});
    EXPECT_EQ(subject.subscriberCount(), 0u);
}

TEST(Stream, FilterCompactMapAndRemoveDuplicates) {
    PassthroughSubject<int> subject;
    std::vector<std::string> received;
    auto handle = subject.stream()
                      .filter([](int v) { return v >= 0; })
                      .removeDuplicates()
                      .compactMap([](int v) -> std::optional<std::string> {
                          if (v == 5) return std::nullopt;
                          return std::to_string(v);
                      })
                      .subscribe([&](const std::string& v) { received.push_back(v); });
    // compactMap comes after removeDuplicates, so 5 still separates the two 2s in deduplication
    // and only then is dropped, which is why "2" arrives twice.
    for (int v : {1, 1, -1, 1, 2, 5, 2, 2, 3}) subject.send(v);
    // -1 is filtered out before removeDuplicates, so the third 1 is a duplicate.
    EXPECT_EQ(received, (std::vector<std::string>{"1", "2", "2", "3"}));
}

TEST(Stream, CombineLatestWaitsForBothThenPairs) {
    PassthroughSubject<int> numbers;
    CurrentValueSubject<std::string> names("a");
    std::vector<std::pair<int, std::string>> received;
    // combineLatest emits only once both sides have a value. names starts with "a", so the first
    // number pairs with it, and each later send pairs with the other side's latest value.
    auto handle = combineLatest(numbers.stream(), names.stream()).subscribe([&](const auto& pair) {
        received.push_back(pair);
    });
    EXPECT_TRUE(received.empty());
    numbers.send(1);
    names.send("b");
    numbers.send(2);
    using P = std::pair<int, std::string>;
    EXPECT_EQ(received, (std::vector<P>{P{1, "a"}, P{1, "b"}, P{2, "b"}}));
}

TEST(Stream, MergeAndFlatMapInterleave) {
    PassthroughSubject<int> a, b;
    std::vector<int> merged;
    auto h1 = merge(a.stream(), b.stream()).subscribe([&](const int& v) { merged.push_back(v); });
    a.send(1);
    b.send(2);
    a.send(3);
    EXPECT_EQ(merged, (std::vector<int>{1, 2, 3}));

    PassthroughSubject<int> outer;
    PassthroughSubject<int> inner;
    std::vector<int> flat;
    // Each outer value opens one more inner subscription and none closes: 7 reaches one, 8 reaches
    // two, and cancelling the outer handle closes both.
    auto h2 =
        outer.stream().flatMap([&](int) { return inner.stream(); }).subscribe([&](const int& v) {
            flat.push_back(v);
        });
    outer.send(0);
    inner.send(7);
    outer.send(0);
    inner.send(8);  // both inner subscriptions see it
    EXPECT_EQ(flat, (std::vector<int>{7, 8, 8}));
    h2.cancel();
    EXPECT_EQ(inner.subscriberCount(), 0u);
}

TEST(Stream, ThrottlePassesTheFirstAndThenTheLatestPerInterval) {
    PassthroughSubject<int> subject;
    std::vector<int> received;
    // With latest true, 1 passes at once; 2 and 3 fall within the same 100 ms window and collapse
    // to 3, sent when the window ends. A quiet 250 ms then sends nothing, and 4 opens a new
    // window.
    auto handle =
        subject.stream().throttle(100ms, Scheduler::main(), true).subscribe([&](const int& v) {
            received.push_back(v);
        });
    subject.send(1);
    subject.send(2);
    subject.send(3);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }, 2s));
    EXPECT_EQ(received, (std::vector<int>{1, 3}));
    TestSupport::spin(250ms);
    EXPECT_EQ(received.size(), 2u);  // nothing more arrived
    subject.send(4);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 3; }, 2s));
    EXPECT_EQ(received.back(), 4);
}

TEST(Stream, ThrottleWithoutLatestKeepsTheFirstOfTheInterval) {
    PassthroughSubject<int> subject;
    std::vector<int> received;
    // With latest false, the first value held back in the window, 2, is sent and 3 is dropped.
    auto handle =
        subject.stream().throttle(100ms, Scheduler::main(), false).subscribe([&](const int& v) {
            received.push_back(v);
        });
    subject.send(1);
    subject.send(2);
    subject.send(3);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }, 2s));
    EXPECT_EQ(received, (std::vector<int>{1, 2}));
}

// Timers of the pool fire while another thread cancels: the closing step is never torn down
// under a running timer (ThreadSanitizer saw that race).
TEST(Stream, ThrottleCancelledFromAnotherThreadWhileItsTimersRun) {
    // Each round loads a 1 ms throttle on the global scheduler, then cancels from a fresh thread
    // while its timers may be firing.
    for (int round = 0; round < 50; ++round) {
        PassthroughSubject<int> subject;
        std::atomic<int> received{0};
        auto handle =
            subject.stream().throttle(1ms, Scheduler::global(), true).subscribe([&](const int&) {
                ++received;
            });
        for (int i = 0; i < 20; ++i) subject.send(i);
        std::thread canceller([&] { handle.cancel(); });
        canceller.join();
        const int atCancel = received.load();
        TestSupport::spin(5ms);
        EXPECT_LE(received.load(), atCancel + 1);  // at most one delivery already under way
        EXPECT_EQ(subject.subscriberCount(), 0u);
    }
}

TEST(Stream, ReceiveOnMovesValuesToTheMainThread) {
    PassthroughSubject<int> subject;
    QThread* thread = nullptr;
    auto handle = subject.stream().receiveOn(Scheduler::main()).subscribe([&](const int&) {
        thread = QThread::currentThread();
    });
    // The value is sent from a plain std::thread, and receiveOn must still deliver it on the main
    // thread.
    std::thread sender([&] { subject.send(1); });
    sender.join();
    ASSERT_TRUE(waitUntil([&] { return thread != nullptr; }));
    EXPECT_EQ(thread, QThread::currentThread());
}

TEST(DisposeBag, DestructionCancelsItsWork) {
    int cancelled = 0;
    IntSingle pending([&](IntSingle::Emitter e) { e.onCancel([&] { ++cancelled; }); });
    PassthroughSubject<int> subject;
    {
        // Handles stored in the bag stay alive until the bag is destroyed; destroying it cancels
        // all three, running both pending cancel handlers and leaving the subject.
        DisposeBag bag;
        pending.subscribe(nullptr, nullptr).store(bag);
        pending.subscribe(nullptr, nullptr).store(bag);
        subject.stream().subscribe([](const int&) {}).store(bag);
        EXPECT_EQ(bag.size(), 3u);
        EXPECT_EQ(subject.subscriberCount(), 1u);
    }
    EXPECT_EQ(cancelled, 2);
    EXPECT_EQ(subject.subscriberCount(), 0u);
}

TEST(DisposeBag, FinishedSinglesLeaveIt) {
    DisposeBag bag;
    std::vector<IntSingle::Emitter> pending;
    IntSingle later([&](IntSingle::Emitter e) { pending.push_back(e); });
    PassthroughSubject<int> subject;

    // A Single that completes inside subscribe is never held, so the bag stays empty.
    IntSingle::just(1).subscribe(nullptr, nullptr).store(bag);
    IntSingle::failure("at once").subscribe(nullptr, nullptr).store(bag);
    EXPECT_EQ(bag.size(), 0u);

    later.subscribe(nullptr, nullptr).store(bag);
    later.subscribe(nullptr, nullptr).store(bag);
    later.map([](int v) { return v + 1; }).subscribe(nullptr, nullptr).store(bag);
    subject.stream().subscribe([](const int&) {}).store(bag);
    EXPECT_EQ(bag.size(), 4u);
    ASSERT_EQ(pending.size(), 3u);
    // Each pending Single leaves the bag when it succeeds or fails, including the one reached
    // through map.
    pending[0].succeed(1);
    EXPECT_EQ(bag.size(), 3u);
    pending[1].fail("later");
    EXPECT_EQ(bag.size(), 2u);
    pending[2].succeed(2);
    // Only the stream, which never finishes, stays.
    EXPECT_EQ(bag.size(), 1u);
    EXPECT_EQ(subject.subscriberCount(), 1u);
}

TEST(DisposeBag, SinglesFinishingOnOtherThreadsLeaveIt) {
    DisposeBag bag;
    for (int i = 0; i < 200; ++i) {
        // Completions on global threads remove handles while this loop is still storing more, so
        // the bag must take concurrent removals; waitUntil lets all 200 finish.
        IntSingle::just(i)
            .subscribeOn(Scheduler::global())
            .subscribe([](int) {}, nullptr)
            .store(bag);
    }
    EXPECT_TRUE(waitUntil([&] { return bag.size() == 0; }));
}

TEST(SerialQueue, RunsInOrderOnItsOwnThread) {
    SerialQueue queue("test.serial");
    std::vector<int> order;
    std::atomic<bool> wrongThread{false};
    for (int i = 0; i < 100; ++i) {
        // All 100 tasks must run on the queue's thread, in the order they were scheduled; the
        // empty scheduleAndWait returns only after them.
        queue.schedule([&, i] {
            if (!queue.isCurrent()) wrongThread = true;
            order.push_back(i);
        });
    }
    queue.scheduleAndWait([] {});
    EXPECT_FALSE(wrongThread);
    ASSERT_EQ(order.size(), 100u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    bool inline_ = false;
    // A scheduleAndWait issued from inside the queue runs inline rather than waiting on itself.
    queue.scheduleAndWait([&] { queue.scheduleAndWait([&] { inline_ = true; }); });
    EXPECT_TRUE(inline_);
}

TEST(Scheduler, GlobalRunsOffTheMainThread) {
    std::atomic<QThread*> thread{nullptr};
    Scheduler::global()->schedule([&] { thread = QThread::currentThread(); });
    ASSERT_TRUE(waitUntil([&] { return thread.load() != nullptr; }));
    EXPECT_NE(thread.load(), QThread::currentThread());
}

}  // namespace
