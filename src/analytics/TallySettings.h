#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvane::analytics {

// Where and under which key the analytics client reports. Read from the
// bundle's Info.plist ("TallyAppKey", "TallyPrimaryHost", "TallyFallbackHost";
// the settings screens' facts are platform::BundleFacts); the environment
// variables TALLY_APPKEY, TALLY_PRIMARY_HOST and TALLY_FALLBACK_HOST override them when set,
// even to empty text, so a deployment or a test can point the client elsewhere
// or switch a host off.
//
// A value of the wrong form is refused with one line in the platform log and
// counts as unset: the application key must be 24 lowercase hexadecimal digits,
// a host is a name or address with an optional ":port", never a URL. Requests
// always go over "http".
class TallySettings {
public:
    static TallySettings current();

    static bool isAppKey(std::string_view text);
    // "name", "name:port", "1.2.3.4:port", "[::1]:port".
    static bool isHost(std::string_view text);

    // Empty when none or refused.
    const std::string& appKey() const { return appKey_; }
    const std::string& primaryHost() const { return primaryHost_; }
    const std::string& fallbackHost() const { return fallbackHost_; }

    // "http://<host><path>" for the primary host, then the fallback host; hosts
    // that are not set are left out, so with none the list is empty.
    std::vector<std::string> urls(std::string_view path) const;

private:
    std::string appKey_;
    std::string primaryHost_;
    std::string fallbackHost_;
};

}  // namespace tolvane::analytics
