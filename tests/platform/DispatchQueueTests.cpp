/*
 * Exercises DispatchQueue as a serial queue with a thread of its own, DispatchGroup as a count of
 * pending work with waits and notifications, and MainThread as a place where tasks wait until an
 * executor is installed or runPending() runs them. Tasks write to plain locals captured by
 * reference. Each test reads them only after waitUntilIdle, sync, a group wait or a future has
 * ordered that access. The MainThread tests share process-wide state, so the installing test
 * resets it before it ends.
 */
#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DispatchGroup.h"
#include "platform/DispatchQueue.h"
#include "platform/MainThread.h"

namespace tolvane::platform {
namespace {

TEST(DispatchQueue, RunsTasksOneAtATimeInOrderOnItsOwnThread) {
    DispatchQueue queue("order");
    std::vector<int> seen;  // touched only by the queue's tasks
    std::vector<std::thread::id> threads;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 500; ++i) {
        queue.async([&, i] {
            // fetch_add returns the count before this task entered, so any nonzero value means
            // another task was running at the same moment.
            if (running.fetch_add(1) != 0) overlapped = true;
            seen.push_back(i);
            threads.push_back(std::this_thread::get_id());
            running.fetch_sub(1);
        });
    }
    // seen and threads are written without a lock on the queue's thread, so they are read only
    // after the queue is idle.
    queue.waitUntilIdle();
    ASSERT_EQ(seen.size(), 500u);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
    EXPECT_FALSE(overlapped);
    for (const auto& id : threads) EXPECT_EQ(id, threads.front());
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    EXPECT_FALSE(queue.isCurrent());
}

// Fifty asyncs are queued before the sync. A count of 50 inside it shows sync waited behind all of
// them.
TEST(DispatchQueue, SyncRunsAfterEarlierTasksAndPassesTheirExceptionBack) {
    DispatchQueue queue;
    std::vector<int> seen;
    for (int i = 0; i < 50; ++i) queue.async([&seen, i] { seen.push_back(i); });
    std::size_t countAtSync = 0;
    bool wasCurrent = false;
    queue.sync([&] {
        countAtSync = seen.size();
        wasCurrent = queue.isCurrent();
    });
    EXPECT_EQ(countAtSync, 50u);
    EXPECT_TRUE(wasCurrent);
    // The exception thrown inside the task reaches the caller of sync.
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("refused"); }), std::runtime_error);
}

// The order outer, inner, after shows that the inner sync ran inside the outer task instead of
// being queued behind it.
TEST(DispatchQueue, SyncFromItsOwnTaskRunsAtOnceAndWaitingThereIsRefused) {
    DispatchQueue queue;
    std::vector<std::string> steps;
    bool refused = false;
    queue.sync([&] {
        steps.push_back("outer");
        queue.sync([&] { steps.push_back("inner"); });
        steps.push_back("after");
        try {
            // Waiting for idle from the queue's own task is expected to throw logic_error, which
            // is caught here.
            queue.waitUntilIdle();
        } catch (const std::logic_error&) {
            refused = true;
        }
    });
    EXPECT_EQ(steps, (std::vector<std::string>{"outer", "inner", "after"}));
    EXPECT_TRUE(refused);
}

TEST(DispatchQueue, GoesOnAfterATaskThrows) {
    DispatchQueue queue;
    bool ranAfter = false;
    queue.async([] { throw std::runtime_error("first task fails"); });
    queue.async([&] { ranAfter = true; });
    queue.waitUntilIdle();
    EXPECT_TRUE(ranAfter);
}

// The queue is destroyed at the end of this block, and all 100 queued tasks must have run by then.
TEST(DispatchQueue, RunsWhatIsQueuedBeforeItGoesAway) {
    std::atomic<int> ran{0};
    {
        DispatchQueue queue;
        for (int i = 0; i < 100; ++i) queue.async([&ran] { ran.fetch_add(1); });
    }
    EXPECT_EQ(ran.load(), 100);
}

TEST(DispatchQueue, RunDetachedUsesAThreadOfItsOwn) {
    DispatchGroup group;
    std::thread::id ranOn;
    // enter before starting, leave inside the task and wait here make the group a one-shot latch
    // for the detached thread.
    group.enter();
    DispatchQueue::runDetached([&] {
        ranOn = std::this_thread::get_id();
        group.leave();
    });
    group.wait();
    // A default thread id names no thread, so differing from it shows the task ran and wrote
    // ranOn.
    EXPECT_NE(ranOn, std::thread::id());
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(DispatchGroup, WaitsForWorkOnQueuesAndFreshThreads) {
    DispatchQueue first("first");
    DispatchQueue second("second");
    std::atomic<int> done{0};
    DispatchGroup group;
    for (int i = 0; i < 20; ++i) {
        group.async(first, [&done] { done.fetch_add(1); });
        group.async(second, [&done] { done.fetch_add(1); });
        group.asyncDetached([&done] { done.fetch_add(1); });
    }
    group.wait();
    // 20 rounds of three tasks each, on two queues and fresh threads, give 60.
    EXPECT_EQ(done.load(), 60);
}

TEST(DispatchGroup, NotifiesOnceEverythingIsDone) {
    DispatchQueue work;
    DispatchQueue main("main");
    DispatchGroup group;
    std::atomic<int> done{0};
    std::promise<int> doneWhenNotified;
    // Hold the work back until the notification is registered.
    group.enter();
    for (int i = 0; i < 10; ++i) group.async(work, [&done] { done.fetch_add(1); });
    // The notification is registered while the group still holds the enter from above, so it
    // cannot fire before all ten tasks are counted.
    group.notify(main, [&] { doneWhenNotified.set_value(done.load()); });
    group.leave();
    // get() blocks until the main queue has run the notification, which must see all ten tasks
    // done.
    EXPECT_EQ(doneWhenNotified.get_future().get(), 10);

    // An empty group notifies at once.
    bool notified = false;
    group.notify(main, [&] { notified = true; });
    // The empty group's notification goes to the main queue, so waiting for that queue makes
    // notified safe to read.
    main.waitUntilIdle();
    EXPECT_TRUE(notified);
}

// Without a window nobody installs an executor: main-thread tasks wait for runPending().
TEST(MainThread, TasksWaitForTheirThreadAndRunThereInOrder) {
    // An executor left installed would take the tasks at once, and nothing would wait for
    // runPending().
    ASSERT_FALSE(MainThread::isInstalled());
    DispatchQueue work;
    std::vector<int> seen;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < 5; ++i)
        work.async([&, i] {
            MainThread::async([&, i] {
                seen.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        });
    // Once work is idle all five MainThread::async calls have returned, yet nothing has run,
    // because nothing runs pending tasks.
    work.waitUntilIdle();
    EXPECT_TRUE(seen.empty());
    // runPending() returns how many tasks it ran: 5 here, then 0 once the queue is empty.
    EXPECT_EQ(MainThread::runPending(), 5u);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
    for (const auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(MainThread::runPending(), 0u);
}

TEST(MainThread, AnInstalledExecutorTakesTheWaitingTasksAndTheNextOnes) {
    int waiting = 0;
    MainThread::async([&] { ++waiting; });
    std::vector<std::function<void()>> handed;
    // Installing hands over the one task that was already waiting, which is why handed holds 1
    // straight away.
    MainThread::install([&](std::function<void()> task) { handed.push_back(std::move(task)); });
    ASSERT_EQ(handed.size(), 1u);
    MainThread::async([&] { ++waiting; });
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(waiting, 0);  // never at once
    for (auto& task : handed) task();
    EXPECT_EQ(waiting, 2);
    // An empty executor uninstalls, so later tests again see tasks wait for runPending().
    MainThread::install({});
    EXPECT_FALSE(MainThread::isInstalled());
}

TEST(DispatchGroup, NotifiesTheMainThreadOnceEverythingIsDone) {
    DispatchQueue work;
    DispatchGroup group;
    std::atomic<int> done{0};
    group.enter();
    for (int i = 0; i < 10; ++i) group.async(work, [&done] { done.fetch_add(1); });
    int seen = -1;
    group.notifyMain([&] { seen = done.load(); });
    group.leave();
    group.wait();
    // The notification is queued for the main thread by the last leave(), which
    // may still be on its way out when wait() returns.
    work.waitUntilIdle();
    // Exactly one task, the notification, was queued for the main thread, and it sees all ten
    // increments.
    EXPECT_EQ(MainThread::runPending(), 1u);
    EXPECT_EQ(seen, 10);
}

TEST(DispatchGroup, RefusesALeaveWithoutAnEnter) {
    DispatchGroup group;
    // A leave with no matching enter is refused with logic_error.
    EXPECT_THROW(group.leave(), std::logic_error);
}

}  // namespace
}  // namespace tolvane::platform
