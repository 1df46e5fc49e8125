#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "analytics/TallyClientState.h"
#include "analytics/TallySettings.h"
#include "platform/Value.h"

// Asks the service whether a newer version of the application exists and
// decides whether to offer it. Showing the offer is the window's business.
namespace tolvane::analytics::TallyUpdateCheck {

// The alert's texts; the client may replace them.
struct Texts {
    std::string title = "有可用的新版本";
    std::string cancel = "忽略此版本";
    std::string accept = "访问 Store";
};

// What the update alert shows, and the link its accept button opens.
struct Offer {
    // The title text directly followed by the offered version.
    std::string title;
    // The answer's "update_log".
    std::string message;
    std::string cancelTitle;
    std::string acceptTitle;
    // The answer's "path" when it is an http or https link, else empty: a link
    // of any other scheme could start any program on the machine.
    std::string link;
};

// "package", "current_version", "appkey", "sdk_type", "type" = "update",
// "time", "channel".
platform::ValueMap document(const TallyClientState& state);

// The answer read as an object, its "current_version" set to the application's
// version; an empty object when the answer is not a JSON object.
platform::ValueMap readAnswer(std::string_view answer, const TallyClientState& state);

// Asks the primary host, then the fallback host, up to the first that answers
// at all. None when no host answered. On the caller's thread.
std::optional<platform::ValueMap> checkAppUpdateResult(const TallySettings& settings, const TallyClientState& state);

// Whether the built-in alert is shown: "update" is exactly "YES".
bool shouldOfferUpdate(const platform::ValueMap& answer);

// The built-in alert's content for an answer.
Offer appUpdateWithAlert(const platform::ValueMap& answer, const Texts& texts = {});

}  // namespace tolvane::analytics::TallyUpdateCheck
