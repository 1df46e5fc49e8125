#pragma once

#include <string>
#include <string_view>

#include "analytics/TallyClientState.h"
#include "analytics/TallySettings.h"
#include "platform/HttpClient.h"
#include "platform/Value.h"

// The requests the analytics client sends: the header object of an upload, the
// form body that carries a JSON document, and the HTTP requests themselves.
namespace tolvane::analytics::TallyRequest {

inline constexpr std::string_view kLogUploadPath = "/app_logs";
inline constexpr std::string_view kOnlineConfigPath = "/check_config_update";
inline constexpr std::string_view kUpdateCheckPath = "/api/check_app_update";

// The one answer that means an upload was taken, byte for byte.
inline constexpr std::string_view kUploadSuccess = R"({"success": "ok"})";

// Built anew for every upload from the device facts and the client state.
// "aid" and "pd" join only the first header built after either can be read;
// "tlyIF" in the user defaults then keeps them out of later headers.
platform::ValueMap header(const TallyClientState& state);

// "<sdk type>/<sdk version> <display name>/<app version> <model>/<os version>
// <MD5 of the key>", the names and version percent-encoded.
std::string sdkHeaderValue(const TallyClientState& state);

// "content=" followed by the percent-encoded JSON text.
std::string formBody(std::string_view json);

// POST with the deflated form body and the upload's own headers; a body that
// could not be compressed is left out.
platform::HttpRequest logUploadRequest(const std::string& url, std::string_view formBody,
                                       const TallyClientState& state);
// POST with the plain form body: online configuration and update check.
platform::HttpRequest formRequest(const std::string& url, std::string_view formBody, const TallyClientState& state);

// Whether requests may go out at all: a host is set and the key has its form.
// Says why not in the platform log.
bool canSend(const TallySettings& settings, const TallyClientState& state);

}  // namespace tolvane::analytics::TallyRequest
