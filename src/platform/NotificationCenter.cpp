#include "platform/NotificationCenter.h"

#include <algorithm>
#include <utility>

namespace tolvane::platform {

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: termination may be posted while the process exits.
    static NotificationCenter* const center = new NotificationCenter;
    return *center;
}

NotificationCenter::Token NotificationCenter::observe(std::string name, Callback callback) {
    std::lock_guard lock(mutex_);
    const Token token = next_++;
    observers_.push_back({token, std::move(name), std::make_shared<const Callback>(std::move(callback))});
    return token;
}

void NotificationCenter::remove(Token token) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [token](const Observer& observer) { return observer.token == token; });
}

std::size_t NotificationCenter::post(std::string_view name, const ValueMap& userInfo) {
    // The callbacks run outside the lock, so they may use the centre themselves.
    std::vector<std::pair<Token, std::shared_ptr<const Callback>>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const Observer& observer : observers_)
            if (observer.name == name) targets.emplace_back(observer.token, observer.callback);
    }
    for (const auto& [token, callback] : targets) {
        {
            // One removed by an earlier callback of this post is not called.
            std::lock_guard lock(mutex_);
            if (std::none_of(observers_.begin(), observers_.end(),
                             [token = token](const Observer& observer) { return observer.token == token; }))
                continue;
        }
        if (*callback) (*callback)(userInfo);
    }
    return targets.size();
}

std::size_t NotificationCenter::observerCount(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(observers_.begin(), observers_.end(),
                                                  [name](const Observer& observer) { return observer.name == name; }));
}

}  // namespace tolvane::platform
