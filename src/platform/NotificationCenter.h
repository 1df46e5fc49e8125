#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"

namespace tolvane::platform {

// Named notifications delivered to whoever observes them, on the posting
// thread, in the order the observers were added. Safe to use from any thread;
// an observer may post, add or remove observers from inside its callback.
class NotificationCenter {
public:
    // The application's life cycle, posted by whoever runs the application
    // (the window's event loop, or a test).
    static constexpr std::string_view activation = "activation";
    static constexpr std::string_view resignation = "resignation";
    static constexpr std::string_view termination = "termination";

    using Callback = std::function<void(const ValueMap& userInfo)>;
    // Identifies one observation for remove(); 0 is never handed out.
    using Token = std::uint64_t;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process's centre.
    static NotificationCenter& defaultCenter();

    Token observe(std::string name, Callback callback);
    // After remove() returns, the callback is not started again; a call already
    // under way on another thread may still be finishing.
    void remove(Token token);
    // Calls every observer of the name; answers how many there were.
    std::size_t post(std::string_view name, const ValueMap& userInfo = {});
    std::size_t observerCount(std::string_view name) const;

private:
    struct Observer {
        Token token;
        std::string name;
        std::shared_ptr<const Callback> callback;
    };

    mutable std::mutex mutex_;
    std::vector<Observer> observers_;
    Token next_ = 1;
};

}  // namespace tolvane::platform
