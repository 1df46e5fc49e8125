/*
 * Reads the analytics settings on each current() call. The bundle's Info.plist is loaded as a map,
 * and each of the three values is taken from its environment variable or else from the bundle.
 * checked() then empties any value its validator rejects and logs one line. The checks are
 * character tests only: 24 lowercase hex digits for the key, and a host name or bracketed address
 * with an optional port. urls() builds request addresses from the hosts that are left.
 */
#include "analytics/TallySettings.h"

#include <charconv>
#include <cstdlib>
#include <optional>

#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "platform/Value.h"

namespace tolvane::analytics {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

bool isPort(std::string_view text) {
    // At most five characters, all digits, with a value from 1 to 65535: "80" passes, while "0",
    // "65536", "8o" and "+80" fail.
    if (text.empty() || text.size() > 5) return false;
    unsigned port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    return error == std::errc() && end == text.data() + text.size() && port >= 1 && port <= 65535;
}

bool isHostName(std::string_view text) {
    if (text.empty() || text.size() > 253 || text.front() == '.' || text.front() == '-') return false;
    for (char c : text)
        if (!isDigit(c) && !isLower(c) && !isUpper(c) && c != '.' && c != '-') return false;
    return true;
}

bool isBracketedAddress(std::string_view text) {
    // Four characters with the brackets is the minimum, so "[::]" is the shortest accepted. The
    // inside may hold only hex digits, colons and dots, and its structure is not checked further.
    if (text.size() < 4 || text.front() != '[' || text.back() != ']') return false;
    for (char c : text.substr(1, text.size() - 2))
        if (!isDigit(c) && !(c >= 'a' && c <= 'f') && !(c >= 'A' && c <= 'F') && c != ':' && c != '.') return false;
    return true;
}

std::string bundleText(const platform::ValueMap& bundle, std::string_view key) {
    const platform::Value* value = bundle.find(key);
    // A missing key gives empty text. A present value goes through stringOr with empty text as the
    // fallback.
    return value ? value->stringOr("") : std::string();
}

// The environment wins over the bundle when the variable is set at all.
std::string chosen(const platform::ValueMap& bundle, std::string_view key, const char* variable) {
    // getenv returns non-null for a variable set to empty text, so TALLY_PRIMARY_HOST= switches
    // the host off even when the bundle names one.
    if (const char* value = std::getenv(variable)) return value;
    return bundleText(bundle, key);
}

std::string checked(std::string value, bool (*valid)(std::string_view), std::string_view what) {
    // Empty text passes without a log line, since unset is allowed. Only a non-empty rejected
    // value is logged.
    if (value.empty() || valid(value)) return value;
    platform::log("analytics: refused " + std::string(what) + " \"" + value + "\"; it stays unset");
    return {};
}

}  // namespace

bool TallySettings::isAppKey(std::string_view text) {
    if (text.size() != 24) return false;
    for (char c : text)
        if (!isDigit(c) && !(c >= 'a' && c <= 'f')) return false;
    return true;
}

bool TallySettings::isHost(std::string_view text) {
    if (text.empty()) return false;
    // For "[::1]:8080", close is 4, address is "[::1]" and rest is ":8080", whose port must pass
    // isPort. Anything else after the bracket fails.
    if (text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos) return false;
        const std::string_view address = text.substr(0, close + 1);
        const std::string_view rest = text.substr(close + 1);
        return isBracketedAddress(address) && (rest.empty() || (rest.front() == ':' && isPort(rest.substr(1))));
    }
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return isHostName(text);
    return isHostName(text.substr(0, colon)) && isPort(text.substr(colon + 1));
}

TallySettings TallySettings::current() {
    platform::ValueMap bundle;
    if (auto plist = platform::PropertyList::read(platform::Folders::resources() / "Info.plist");
        plist && plist->isMap())
        bundle = plist->asMap();

    TallySettings settings;
    settings.appKey_ = checked(chosen(bundle, "TallyAppKey", "TALLY_APPKEY"), &isAppKey,
                               "application key (it must be 24 lowercase hexadecimal digits)");
    settings.primaryHost_ = checked(chosen(bundle, "TallyPrimaryHost", "TALLY_PRIMARY_HOST"), &isHost,
                                    "primary analytics host (a host or host:port, no scheme)");
    settings.fallbackHost_ = checked(chosen(bundle, "TallyFallbackHost", "TALLY_FALLBACK_HOST"), &isHost,
                                     "fallback analytics host (a host or host:port, no scheme)");
    return settings;
}

std::vector<std::string> TallySettings::urls(std::string_view path) const {
    std::vector<std::string> urls;
    // The primary host always comes first, and updateOnlineConfigSync tries the URLs in this
    // order.
    for (const std::string* host : {&primaryHost_, &fallbackHost_})
        if (!host->empty()) urls.push_back("http://" + *host + std::string(path));
    return urls;
}

}  // namespace tolvane::analytics
