#include "analytics/TLYUtil.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <openssl/evp.h>
#include <uuid/uuid.h>
#include <zlib.h>

#include "analytics/TallyJsonParser.h"
#include "analytics/TallyJsonWriter.h"
#include "analytics/TallySharedID.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/PropertyList.h"
#include "platform/Utf8.h"

namespace tolvane::analytics::TLYUtil {

namespace fs = std::filesystem;

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::string lowercase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    return trimmed(line);
}

utsname systemName() {
    utsname name{};
    if (::uname(&name) != 0) return utsname{};
    return name;
}

// The bundle facts live in the resources' Info.plist. It is read on every call:
// it is small, and a cached copy would outlive a change of resources folder.
std::string bundleValue(std::string_view key) {
    const auto plist = platform::PropertyList::read(platform::Folders::resources() / "Info.plist");
    if (!plist || !plist->isMap()) return {};
    const platform::Value* value = plist->asMap().find(key);
    return value ? value->stringOr("") : std::string();
}

std::string formatLocal(std::time_t moment, const char* format) {
    std::tm local{};
    if (::localtime_r(&moment, &local) == nullptr) return {};
    std::array<char, 64> buffer{};
    const std::size_t length = std::strftime(buffer.data(), buffer.size(), format, &local);
    return std::string(buffer.data(), length);
}

// The phone window is 320 x 568 points on a display of 640 x 1136 pixels.
struct Screen {
    double width = 320;
    double height = 568;
    std::optional<double> scale = 2.0;
};

std::mutex& screenMutex() {
    static std::mutex mutex;
    return mutex;
}

Screen& screen() {
    static Screen current;
    return current;
}

// Keeps a size whose pixel count fits an int, so the conversion is defined.
constexpr double kLargestPixelSize = 1'000'000;

bool plausible(double value) { return std::isfinite(value) && value > 0 && value <= kLargestPixelSize; }

std::atomic<bool>& debugFlag() {
    static std::atomic<bool> flag{false};
    return flag;
}

// Firmware of unbranded boards fills DMI with these instead of a name.
bool isPlaceholder(const std::string& name) {
    static const std::array<std::string_view, 9> placeholders = {"to be filled by o.e.m.",
                                                                 "system product name",
                                                                 "default string",
                                                                 "not applicable",
                                                                 "not specified",
                                                                 "none",
                                                                 "system name",
                                                                 "product name",
                                                                 "o.e.m."};
    const std::string lower = lowercase(name);
    return std::find(placeholders.begin(), placeholders.end(), lower) != placeholders.end();
}

// A value of os-release: unquoted, or in single or double quotes, where double
// quotes allow backslash escapes.
std::string osReleaseValue(std::string_view raw) {
    if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'') return std::string(raw.substr(1, raw.size() - 2));
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        std::string out;
        raw = raw.substr(1, raw.size() - 2);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
            out += raw[i];
        }
        return out;
    }
    return std::string(raw);
}

std::string osReleaseField(const fs::path& file, std::string_view key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string entry = trimmed(line);
        if (entry.empty() || entry.front() == '#') continue;
        const auto equals = entry.find('=');
        if (equals == std::string::npos || std::string_view(entry).substr(0, equals) != key) continue;
        return osReleaseValue(std::string_view(entry).substr(equals + 1));
    }
    return {};
}

struct LocaleParts {
    std::string language;
    std::string territory;
};

LocaleParts localeParts(std::string_view name) {
    const auto end = name.find_first_of(".@");
    if (end != std::string_view::npos) name = name.substr(0, end);
    const auto underscore = name.find('_');
    std::string language(name.substr(0, underscore));
    std::string territory =
        underscore == std::string_view::npos ? std::string() : std::string(name.substr(underscore + 1));
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto isLetterOrDigit = [&](char c) { return isLetter(c) || (c >= '0' && c <= '9'); };
    const auto allOf = [](const std::string& text, auto test) {
        return !text.empty() && std::all_of(text.begin(), text.end(), test);
    };
    // "C" and "POSIX" are the absence of a choice, not a language.
    if (language == "C" || language == "POSIX" || !allOf(language, isLetter)) return {};
    if (!allOf(territory, isLetterOrDigit)) territory.clear();
    for (char& c : territory) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return {lowercase(language), territory};
}

// The first of the variables that is set and not empty.
std::string firstSet(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (auto value = environment(name); !value.empty()) return value;
    return {};
}

bool present(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

bool isUuidText(const std::string& text) {
    uuid_t parsed;
    return text.size() == 36 && ::uuid_parse(text.c_str(), parsed) == 0;
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

// --- Facts ----------------------------------------------------------------------

std::string sdkTypeString() { return "iOS"; }
std::string osString() { return "iOS"; }
std::string sdkVersionString() { return "2.2.1.SharedID"; }

std::string osVersionString() {
    if (auto version = osReleaseVersion("/"); !version.empty()) return version;
    return systemName().release;
}

std::string deviceModelString() {
    if (auto product = dmiProductName("/sys/class/dmi/id"); !product.empty()) return product;
    return systemName().machine;
}

std::string appVersionString(std::string_view versionOverride) {
    if (!versionOverride.empty()) return std::string(versionOverride);
    return bundleValue("CFBundleVersion");
}

std::string appShortVersionString() { return bundleValue("CFBundleShortVersionString"); }
std::string appPackageNameString() { return bundleValue("CFBundleIdentifier"); }
std::string appDisplayNameString() { return bundleValue("CFBundleDisplayName"); }

// The country of the region the user chose for formats: desktops write it to
// LC_TIME beside a LANG that names the language.
std::string countryString() { return countryOfLocale(firstSet({"LC_ALL", "LC_TIME", "LANG"})); }

std::string languageString() {
    const std::string messages = firstSet({"LC_ALL", "LC_MESSAGES", "LANG"});
    // LANGUAGE is the user's ordered list of preferred languages; like gettext,
    // it only counts when the messages locale is not plain C.
    if (!languageOfLocale(messages).empty()) {
        std::stringstream list(environment("LANGUAGE"));
        std::string entry;
        while (std::getline(list, entry, ':'))
            if (auto language = languageOfLocale(entry); !language.empty()) return language;
    }
    return languageOfLocale(messages);
}

std::string timezoneString() { return timezoneString(std::time(nullptr)); }

std::string timezoneString(std::time_t moment) {
    std::tm local{};
    if (::localtime_r(&moment, &local) == nullptr) return {};
    // Integer division truncates toward zero, as the service expects: -3:30 is -3.
    return std::to_string(local.tm_gmtoff / 3600);
}

std::string timeString() { return timeString(std::time(nullptr)); }
std::string timeString(std::time_t moment) { return formatLocal(moment, "%H:%M:%S"); }
std::string dateString() { return dateString(std::time(nullptr)); }
std::string dateString(std::time_t moment) { return formatLocal(moment, "%Y-%m-%d"); }

void setScreenSize(double widthPoints, double heightPoints, std::optional<double> scale) {
    if (!plausible(widthPoints) || !plausible(heightPoints)) return;
    if (scale && (!plausible(*scale) || !plausible(widthPoints * *scale) || !plausible(heightPoints * *scale))) return;
    std::lock_guard lock(screenMutex());
    screen() = Screen{widthPoints, heightPoints, scale};
}

void clearScreenSize() {
    std::lock_guard lock(screenMutex());
    screen() = Screen{};
}

std::string resolutionString() {
    Screen current;
    {
        std::lock_guard lock(screenMutex());
        current = screen();
    }
    const double factor = current.scale.value_or(1.0);
    const int height = static_cast<int>(current.height * factor);
    const int width = static_cast<int>(current.width * factor);
    return std::to_string(height) + " x " + std::to_string(width);
}

std::string accessString() { return accessFor(ipv4InterfaceNames(), "/sys/class/net"); }

std::string carrierString() { return {}; }

// The hardware address is a permanent identifier of the machine that would follow
// the user across every program and network; the reports travel over plain HTTP
// to a third party. The report leaves "mc" out when this is none, so nothing is
// lost but the tracking.
std::optional<std::string> deviceMacAddressString() { return std::nullopt; }

std::string sharedIDString() { return TallySharedID::standard().value(); }

std::string deviceIDAdverString() { return {}; }

std::string deviceIDVendorString() {
    static std::mutex mutex;
    static const std::string key = "TLYVendorID";
    std::lock_guard lock(mutex);
    auto& preferences = platform::Preferences::standard();
    if (auto stored = preferences.string(key); isUuidText(stored)) return stored;
    std::string made = newUUIDString();
    // When the preferences cannot be written the identifier still holds for this
    // run; the next run makes another, as a reinstalled phone application would.
    preferences.set(key, platform::Value(made));
    return made;
}

std::optional<std::string> itemIdString() { return std::nullopt; }
std::optional<std::string> pDateString() { return std::nullopt; }

std::string sessionId(std::string_view appKey) { return sessionId(appKey, std::time(nullptr)); }

std::string sessionId(std::string_view appKey, std::time_t moment) {
    // 64-bit seconds: the same text as a 32-bit count until 2038, and right after.
    return md5Value(std::to_string(static_cast<std::int64_t>(moment)) + std::string(appKey));
}

// --- Encoding helpers -------------------------------------------------------------

namespace {

// The trace as one log line, innermost error first, each error the way an
// error describes itself: Error Domain=<domain> Code=<code> "<message>".
std::string describeTrace(const std::vector<TallyJsonError>& trace) {
    std::string text = "(";
    for (std::size_t i = 0; i < trace.size(); ++i) {
        if (i > 0) text += ", ";
        text += "Error Domain=" + std::string(TallyJsonError::domain) + " Code=" + std::to_string(trace[i].code) +
                " \"" + trace[i].message + "\"";
    }
    return text + ")";
}

}  // namespace

std::optional<std::string> JSONFragment(const platform::Value& value) {
    TallyJsonWriter writer;
    std::optional<std::string> text = writer.stringWithFragment(value);
    if (!text) platform::log("-JSONFragment failed. Error trace is: " + describeTrace(writer.errorTrace()));
    return text;
}

std::optional<platform::Value> JSONValue(std::string_view text) {
    TallyJsonParser parser;
    std::optional<platform::Value> value = parser.objectWithString(text);
    if (!value) platform::log("-JSONValue failed. Error trace is: " + describeTrace(parser.errorTrace()));
    return value;
}

std::string md5Value(std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_md5(), nullptr) != 1) return {};
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHexDigits[digest[i] >> 4];
        hex += kHexDigits[digest[i] & 0x0F];
    }
    return hex;
}

std::string newUUIDString() {
    uuid_t fresh;
    ::uuid_generate_random(fresh);
    std::array<char, 37> text{};
    ::uuid_unparse_upper(fresh, text.data());
    return text.data();
}

std::string urlEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0x0F];
        }
    }
    return out;
}

std::optional<platform::Data> deflatedData(std::span<const std::uint8_t> bytes) {
    return deflatedDataPrefixedWith({}, Z_DEFAULT_COMPRESSION, bytes);
}

std::optional<platform::Data> deflatedData(std::string_view bytes) { return deflatedData(bytesOf(bytes)); }

std::optional<platform::Data> deflatedDataPrefixedWith(std::span<const std::uint8_t> prefix, int level,
                                                       std::span<const std::uint8_t> source) {
    if (level != Z_DEFAULT_COMPRESSION && (level < 0 || level > 9)) return std::nullopt;
    // The classic room of 0.1 % plus 12 bytes, never less than what this zlib
    // itself promises to be enough.
    const uLong sourceLength = source.size();
    const uLong room = std::max<uLong>(sourceLength * 1001 / 1000 + 12, ::compressBound(sourceLength));
    platform::Data out(prefix.size() + room);
    std::copy(prefix.begin(), prefix.end(), out.begin());
    uLongf written = room;
    static const Bytef nothing = 0;
    const Bytef* input = source.empty() ? &nothing : source.data();
    if (::compress2(out.data() + prefix.size(), &written, input, sourceLength, level) != Z_OK) return std::nullopt;
    out.resize(prefix.size() + written);
    return out;
}

std::string getString(std::string_view text, std::size_t bytesLength) {
    if (text.size() <= bytesLength) return std::string(text);
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = end + std::max<std::size_t>(1, platform::utf8::characterLength(text, end));
        if (next > bytesLength) break;
        end = next;
    }
    return std::string(text.substr(0, end));
}

std::string returnCheck(const std::optional<std::string>& value) { return value.value_or(std::string()); }

// --- Debug log ----------------------------------------------------------------------

void setDebugLogEnabled(bool enabled) { debugFlag().store(enabled); }
bool debugLogEnabled() { return debugFlag().load(); }

void debugLog(std::string_view message) {
    if (!debugLogEnabled()) return;
    platform::log("Tally: " + std::string(message));
}

// --- Readers of machine files ---------------------------------------------------------

std::string dmiProductName(const fs::path& dmiFolder) {
    std::string name = firstLine(dmiFolder / "product_name");
    return isPlaceholder(name) ? std::string() : name;
}

std::string osReleaseVersion(const fs::path& root) {
    // os-release(5): /etc/os-release wins; /usr/lib/os-release is the fallback.
    for (const char* relative : {"etc/os-release", "usr/lib/os-release"}) {
        const fs::path file = root / relative;
        if (!present(file)) continue;
        return trimmed(osReleaseField(file, "VERSION_ID"));
    }
    return {};
}

std::vector<std::string> ipv4InterfaceNames() {
    std::vector<std::string> names;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return names;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        // A bridge or cable without carrier has an address but reaches nothing.
        const unsigned flags = entry->ifa_flags;
        if ((flags & IFF_LOOPBACK) || !(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
        std::string name = entry->ifa_name;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    ::freeifaddrs(list);
    return names;
}

LinkKind linkKind(const std::string& interfaceName, const fs::path& netClassFolder) {
    const fs::path folder = netClassFolder / interfaceName;
    if (present(folder / "wireless") || present(folder / "phy80211")) return LinkKind::Wireless;
    std::ifstream uevent(folder / "uevent");
    std::string line;
    while (std::getline(uevent, line))
        if (trimmed(line) == "DEVTYPE=wwan") return LinkKind::Mobile;
    // systemd names modems "ww…", the kernel "wwan0".
    if (interfaceName.rfind("ww", 0) == 0) return LinkKind::Mobile;
    return LinkKind::Other;
}

std::string accessFor(const std::vector<std::string>& interfaceNames, const fs::path& netClassFolder) {
    if (interfaceNames.empty()) return {};
    // What the client needs to know is whether the link may be metered: only a
    // machine that is online through modems alone counts as on the mobile network.
    const bool onlyMobile = std::all_of(interfaceNames.begin(), interfaceNames.end(), [&](const std::string& name) {
        return linkKind(name, netClassFolder) == LinkKind::Mobile;
    });
    return onlyMobile ? "CellNetwork" : "WiFi";
}

std::string countryOfLocale(std::string_view localeName) { return localeParts(localeName).territory; }

std::string languageOfLocale(std::string_view localeName) {
    const LocaleParts parts = localeParts(localeName);
    if (parts.language.empty()) return {};
    return parts.territory.empty() ? parts.language : parts.language + "-" + parts.territory;
}

}  // namespace tolvane::analytics::TLYUtil
