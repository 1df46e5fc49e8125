#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>

#include <httplib.h>

#include "support/LocalServer.h"

namespace tolvane::testsupport {

// A host on 127.0.0.1 that takes every request and answers none until it is
// released: a host that has stopped answering, without a real one's wait.
// Going away releases what it holds.
class SilentServer {
public:
    explicit SilentServer(std::string answer = R"({"success": "ok"})") : answer_(std::move(answer)) {
        const auto hold = [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            ++arrived_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
            response.set_content(answer_, "text/plain");
        };
        local_.server().Get(".*", hold);
        local_.server().Post(".*", hold);
        local_.start();
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    ~SilentServer() { release(); }

    std::string host() const { return local_.host(); }
    std::string url(const std::string& path) const { return "http://" + host() + path; }

    // Whether `count` requests have arrived within the limit.
    bool waitForRequests(int count, std::chrono::seconds limit = std::chrono::seconds(30)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return arrived_ >= count; });
    }
    int arrived() const {
        std::lock_guard lock(mutex_);
        return arrived_;
    }
    // Lets every request held so far, and every later one, have its answer.
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    const std::string answer_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    bool released_ = false;
    // Last, so that the server stops before the state its routes read goes.
    LocalServer local_;
};

}  // namespace tolvane::testsupport
