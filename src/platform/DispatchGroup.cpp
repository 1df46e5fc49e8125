/*
 * Keeps a count of work in flight under one mutex, with a condition variable for waiters and a
 * list of tasks to run once the count reaches zero. The leave that brings the count to zero wakes
 * every waiter and takes the pending tasks, which it hands to their queues or the main thread
 * after the lock is released. A notification asked for while the count is already zero is
 * dispatched at once.
 */
#include "platform/DispatchGroup.h"

#include <stdexcept>

#include "platform/DispatchQueue.h"
#include "platform/MainThread.h"

namespace tolvane::platform {

DispatchGroup::~DispatchGroup() { wait(); }

void DispatchGroup::enter() {
    std::lock_guard lock(mutex_);
    ++count_;
}

void DispatchGroup::leave() {
    std::vector<std::pair<DispatchQueue*, std::function<void()>>> due;
    {
        std::lock_guard lock(mutex_);
        // An unmatched leave throws rather than letting the count go below zero.
        if (count_ == 0) throw std::logic_error("DispatchGroup::leave() without enter()");
        if (--count_ > 0) return;
        due.swap(notifications_);
        // Under the lock, so that a waiter that destroys the group cannot do so
        // before this notification is over.
        empty_.notify_all();
    }
    // Dispatched after the lock is released, so queue calls never run while the group's mutex is
    // held.
    for (auto& [queue, task] : due) dispatch(queue, std::move(task));
}

void DispatchGroup::wait() {
    std::unique_lock lock(mutex_);
    empty_.wait(lock, [this] { return count_ == 0; });
}

void DispatchGroup::async(DispatchQueue& queue, std::function<void()> task) {
    enter();
    queue.async([this, task = std::move(task)] {
        // Leaves in its destructor, so the count drops whether the task returns or throws.
        struct Leave {
            DispatchGroup* group;
            ~Leave() { group->leave(); }
        } leave{this};
        task();
    });
}

void DispatchGroup::asyncDetached(std::function<void()> task) {
    enter();
    DispatchQueue::runDetached([this, task = std::move(task)] {
        struct Leave {
            DispatchGroup* group;
            ~Leave() { group->leave(); }
        } leave{this};
        task();
    });
}

void DispatchGroup::notify(DispatchQueue& queue, std::function<void()> task) { notifyOn(&queue, std::move(task)); }

void DispatchGroup::notifyMain(std::function<void()> task) { notifyOn(nullptr, std::move(task)); }

void DispatchGroup::notifyOn(DispatchQueue* queue, std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (count_ > 0) {
            notifications_.emplace_back(queue, std::move(task));
            return;
        }
    }
    dispatch(queue, std::move(task));
}

void DispatchGroup::dispatch(DispatchQueue* queue, std::function<void()> task) {
    if (queue)
        queue->async(std::move(task));
    else
        MainThread::async(std::move(task));
}

}  // namespace tolvane::platform
