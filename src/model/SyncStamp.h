#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::model {

// When and where a change to the record was made, as a hybrid logical clock
// counts it: the wall time in milliseconds, a counter that orders changes the
// wall time cannot tell apart (or that a clock running behind would put too
// early), and the device that made it. Stamps are totally ordered in that
// order of their parts, so every device picks the same newest change.
struct SyncStamp {
    std::int64_t wall = 0;  // milliseconds since 1970-01-01 UTC
    std::int64_t counter = 0;
    std::string device;

    auto operator<=>(const SyncStamp&) const = default;
    bool operator==(const SyncStamp&) const = default;

    // "1764547200123-0-3f9a0c1d2b4e5f60": the form the journal carries.
    std::string text() const;
    // A stamp's text, or none when the text is not one (a part missing, a sign,
    // a leading zero, a device that is no device identity).
    static std::optional<SyncStamp> parse(std::string_view text);
};

// Whether a text is a device identity: 16 to 64 lower-case hexadecimal digits.
// Identities name folders in the sync folder, so nothing else may pass.
bool isDeviceIdentity(std::string_view text);

}  // namespace tolvane::model
