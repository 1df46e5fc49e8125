/*
 * Hands tasks to the main thread through one shared State: an executor and a queue behind one
 * mutex. async() queues a task while no executor is installed, and otherwise passes it on.
 * install() moves the queued tasks to a new executor, and runPending() drains the queue while
 * there is none.
 */
#include "platform/MainThread.h"

#include <deque>
#include <mutex>
#include <utility>

namespace tolvane::platform::MainThread {

namespace {

struct State {
    std::mutex mutex;
    Executor executor;
    std::deque<std::function<void()>> waiting;
};

State& state() {
    static State instance;
    return instance;
}

}  // namespace

void install(Executor executor) {
    std::deque<std::function<void()>> waiting;
    {
        std::lock_guard lock(state().mutex);
        state().executor = executor;
        if (executor) waiting.swap(state().waiting);
    }
    // Tasks are passed outside the lock, so the executor may itself call async() without
    // deadlocking.
    for (auto& task : waiting) executor(std::move(task));
}

bool isInstalled() {
    std::lock_guard lock(state().mutex);
    return static_cast<bool>(state().executor);
}

void async(std::function<void()> task) {
    Executor executor;
    {
        std::lock_guard lock(state().mutex);
        if (!state().executor) {
            state().waiting.push_back(std::move(task));
            return;
        }
        executor = state().executor;
    }
    executor(std::move(task));
}

std::size_t runPending() {
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(state().mutex);
            if (state().waiting.empty()) return ran;
            task = std::move(state().waiting.front());
            state().waiting.pop_front();
        }
        // The task runs outside the lock, so it may queue more tasks, which this same loop then
        // runs.
        task();
        ++ran;
    }
}

}  // namespace tolvane::platform::MainThread
