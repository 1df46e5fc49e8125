#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analytics/TallyClientState.h"
#include "analytics/TallyPolicy.h"
#include "analytics/TallySettings.h"
#include "platform/Value.h"

// The online configuration: a request to the service whose answer can change
// the report policy and the send interval and carries the application's online
// parameters. The answers are kept in the user defaults; the client applies
// the outcome to itself and announces it.
namespace tolvane::analytics::TallyOnlineConfig {

// What one configuration attempt changed.
struct Outcome {
    // A host answered at all (whatever the answer held).
    bool answered = false;
    // Present when the answer carried them; the interval already clamped.
    std::optional<ReportPolicy> reportPolicy;
    std::optional<std::int64_t> reportInterval;
    // The answer's "config_update" was exactly "Yes".
    bool configUpdated = false;
};

// The send interval the service may set: 10 to 86400 seconds; anything else is 10.
std::int64_t clampedInterval(std::int64_t seconds);

// "package", "sdk_version", "appkey", "sdk_type", "type" = "online_config",
// "channel", "time", and the stored "report_policy" and "last_config_time"
// when the user defaults hold them.
platform::ValueMap document(const TallyClientState& state);

// Reads the answer's text and writes the user defaults: "report_policy",
// "tally_report_interval" (clamped) and, only when "config_update" is exactly
// "Yes", "last_config_time" and "online_params". Text that is not a JSON
// object changes nothing. Values of the wrong type are ignored.
Outcome applyAnswer(std::string_view answer);

// Asks the primary host, then the fallback host, up to the first that answers
// at all, and applies that answer. On the caller's thread.
Outcome updateOnlineConfigSync(const TallySettings& settings, const TallyClientState& state);

// The stored "online_params" object, or none.
std::optional<platform::ValueMap> getConfigParams();
// One stored parameter as text (a list or object as its JSON text), or none
// when there are no parameters or no such key.
std::optional<std::string> getConfigParams(std::string_view key);

}  // namespace tolvane::analytics::TallyOnlineConfig
