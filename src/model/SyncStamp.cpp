/*
 * Prints and parses the stamp text "wall-counter-device" and checks device identities. Parsing is
 * strict, so each stamp has a single text form.
 */
#include "model/SyncStamp.h"

#include <charconv>
#include <limits>

namespace tolvane::model {

namespace {

// A decimal number without sign or leading zero ("0" itself allowed).
std::optional<std::int64_t> naturalNumber(std::string_view text) {
    // Leading zeros are refused ("007" fails, "0" passes), and so is a plus sign. A minus that
    // from_chars accepts is caught by the value < 0 test, and overflow comes back as an error.
    if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

}  // namespace

bool isDeviceIdentity(std::string_view text) {
    // Only lower-case hex passes: an upper-case identity is rejected, not folded.
    if (text.size() < 16 || text.size() > 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string SyncStamp::text() const {
    return std::to_string(wall) + '-' + std::to_string(counter) + '-' + device;
}

std::optional<SyncStamp> SyncStamp::parse(std::string_view text) {
    // The text is split at the first two dashes, and the device is everything after them. For
    // example, "1764547200123-0-3f9a0c1d2b4e5f60" gives wall 1764547200123 and counter 0.
    const std::size_t first = text.find('-');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = text.find('-', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto wall = naturalNumber(text.substr(0, first));
    const auto counter = naturalNumber(text.substr(first + 1, second - first - 1));
    const std::string_view device = text.substr(second + 1);
    if (!wall || !counter || !isDeviceIdentity(device)) return std::nullopt;
    return SyncStamp{*wall, *counter, std::string(device)};
}

}  // namespace tolvane::model
