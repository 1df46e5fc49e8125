#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace tolvane::platform {

class DispatchQueue;

// Counts work in flight across queues and threads, so that someone can wait
// for all of it or have a task run once it is all done.
class DispatchGroup {
public:
    DispatchGroup() = default;
    DispatchGroup(const DispatchGroup&) = delete;
    DispatchGroup& operator=(const DispatchGroup&) = delete;
    // Waits for the work still in flight: a task that outlived the group
    // would leave into freed memory.
    ~DispatchGroup();

    void enter();
    void leave();
    // Blocks until every enter() has had its leave().
    void wait();

    // The task, counted by the group, on the queue or on a fresh thread.
    void async(DispatchQueue& queue, std::function<void()> task);
    void asyncDetached(std::function<void()> task);

    // Queues the task on the queue once the group is empty: at once when it
    // already is. The queue must outlive that moment.
    void notify(DispatchQueue& queue, std::function<void()> task);
    // The same, with the task going to the main thread (MainThread::async).
    void notifyMain(std::function<void()> task);

private:
    void notifyOn(DispatchQueue* queue, std::function<void()> task);
    static void dispatch(DispatchQueue* queue, std::function<void()> task);

    std::mutex mutex_;
    std::condition_variable empty_;
    int count_ = 0;
    // A null queue stands for the main thread.
    std::vector<std::pair<DispatchQueue*, std::function<void()>>> notifications_;
};

}  // namespace tolvane::platform
