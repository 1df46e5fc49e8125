#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tolvane::platform {

// A serial queue: tasks run one at a time, in the order they were given, on the
// queue's own thread (started with the first task). A task that throws is
// logged and the queue goes on with the next one.
class DispatchQueue {
public:
    explicit DispatchQueue(std::string label = {});
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;
    // Runs every task already queued, then stops the thread.
    ~DispatchQueue();

    const std::string& label() const { return label_; }

    void async(std::function<void()> task);
    // Runs the task on the queue after everything queued before it and waits
    // for it; its exception reaches the caller. Called from one of the queue's
    // own tasks it runs at once, where waiting would never end.
    void sync(const std::function<void()>& task);
    // Waits until nothing is queued or running. Not from the queue's own tasks
    // (std::logic_error): that wait could never end.
    void waitUntilIdle();
    // Whether the caller is one of this queue's tasks.
    bool isCurrent() const;

    // Runs a one-off task on a fresh thread of its own, not waited for by
    // anyone; a thrown exception is logged. Pair it with a DispatchGroup to wait.
    static void runDetached(std::function<void()> task);

private:
    void run();

    const std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread worker_;
    std::thread::id workerId_;
};

}  // namespace tolvane::platform
