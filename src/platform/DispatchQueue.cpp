/*
 * Runs queued closures one at a time, in order, on a single worker thread that async starts with
 * the first task. The worker's run loop and the public calls share one mutex guarding the task
 * deque and the running and stopping flags. Two condition variables connect them: wake tells the
 * worker that a task arrived or the queue is ending, and idle tells waitUntilIdle that the deque
 * has drained. The call sync and runDetached both reuse runLogged, so an exception escaping a task
 * is written to the log instead of ending the thread.
 */
#include "platform/DispatchQueue.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/Log.h"

namespace tolvane::platform {

namespace {

// An empty label stands for a thread without a queue; the label passed by runDetached is always
// empty.
void runLogged(const std::function<void()>& task, std::string_view label) {
    try {
        task();
    } catch (const std::exception& error) {
        log("task on " + std::string(label.empty() ? "a background thread" : label) + " threw: " + error.what());
    } catch (...) {
        log("task on " + std::string(label.empty() ? "a background thread" : label) +
            " threw a non-standard exception");
    }
}

}  // namespace

DispatchQueue::DispatchQueue(std::string label) : label_(std::move(label)) {}

DispatchQueue::~DispatchQueue() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so the worker's wait predicate cannot miss it; the worker still runs
        // everything queued before it leaves.
        stopping_ = true;
    }
    wake_.notify_all();
    if (!worker_.joinable()) return;
    // A queue released by its own last task cannot join itself.
    if (std::this_thread::get_id() == worker_.get_id())
        worker_.detach();
    else
        worker_.join();
}

void DispatchQueue::async(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        if (!worker_.joinable()) {
            // The new thread's run blocks on mutex_ until this scope ends, so workerId_ is already
            // set before any task can call isCurrent.
            worker_ = std::thread([this] { run(); });
            workerId_ = worker_.get_id();
        }
    }
    // Notified after unlocking, so the woken worker does not block again at once on the mutex.
    wake_.notify_one();
}

void DispatchQueue::sync(const std::function<void()>& task) {
    // Running inline avoids queuing behind the caller's own unfinished task, which would never let
    // the wait end.
    if (isCurrent()) {
        task();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::exception_ptr failure;
    async([&] {
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        // Signalled under the lock: the waiter cannot return and destroy these
        // locals before the notification is over.
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
    if (failure) std::rethrow_exception(failure);
}

void DispatchQueue::waitUntilIdle() {
    if (isCurrent()) throw std::logic_error("waitUntilIdle() called from the queue's own task");
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && !running_; });
}

bool DispatchQueue::isCurrent() const {
    std::lock_guard lock(mutex_);
    return worker_.joinable() && std::this_thread::get_id() == workerId_;
}

void DispatchQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) break;  // stopping, and everything has run
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        // Keeps waitUntilIdle waiting while a task runs, even though the deque may already be
        // empty.
        running_ = true;
        lock.unlock();
        runLogged(task, label_);
        task = nullptr;  // whatever the task holds is released outside the lock, too
        lock.lock();
        running_ = false;
        if (tasks_.empty()) idle_.notify_all();
    }
}

void DispatchQueue::runDetached(std::function<void()> task) {
    std::thread([task = std::move(task)] { runLogged(task, {}); }).detach();
}

}  // namespace tolvane::platform
