/*
 * Assembles what the analytics client sends: the header map of an upload, built from device facts
 * and client state, the X-Tally-Sdk value, the "content=" form body, and two kinds of POST request
 * built on that body. Upload requests carry a deflated body and their own headers. Configuration
 * and update requests carry the plain form body. canSend is the check the senders make first, and
 * every request takes its stop from state.network.
 */
#include "analytics/TallyRequest.h"

#include "analytics/TLYUtil.h"
#include "platform/Log.h"
#include "platform/Preferences.h"

namespace tolvane::analytics::TallyRequest {

namespace {

void setIfPresent(platform::ValueMap& map, const char* key, const std::string& value) {
    // Empty text counts as absent, so wrapper and advertising fields with no value are left out
    // instead of being sent empty.
    if (!value.empty()) map.set(key, value);
}

// The install facts are read until one turns up; after that they are not sent again.
void addInstallFacts(platform::ValueMap& header) {
    auto& defaults = platform::Preferences::standard();
    // Any stored value under "tlyIF" stops the lookup, whatever that value is.
    if (defaults.object("tlyIF")) return;
    const auto itemId = TLYUtil::itemIdString();
    const auto purchaseDate = TLYUtil::pDateString();
    if (itemId) header.set("aid", *itemId);
    if (purchaseDate) header.set("pd", *purchaseDate);
    // The marker is written only when at least one fact was read, so a device where neither can be
    // read tries again with every header.
    if (itemId || purchaseDate) defaults.set("tlyIF", "1");
}

}  // namespace

platform::ValueMap header(const TallyClientState& state) {
    platform::ValueMap header;
    header.set("appkey", state.appKey);
    header.set("channel", state.channel);
    header.set("sdk_type", TLYUtil::sdkTypeString());
    header.set("os", TLYUtil::osString());
    header.set("os_version", TLYUtil::osVersionString());
    header.set("sdk_version", TLYUtil::sdkVersionString());
    header.set("app_version", TLYUtil::appVersionString(state.appVersionOverride));
    header.set("sv", TLYUtil::appShortVersionString());
    header.set("device_model", TLYUtil::deviceModelString());
    // "mc" is present only when a MAC address can be read.
    if (const auto mac = TLYUtil::deviceMacAddressString()) header.set("mc", *mac);
    header.set("device_id", TLYUtil::sharedIDString());
    header.set("resolution", TLYUtil::resolutionString());
    header.set("access", TLYUtil::accessString());
    header.set("carrier", TLYUtil::carrierString());
    header.set("country", TLYUtil::countryString());
    header.set("timezone", TLYUtil::timezoneString());
    header.set("language", TLYUtil::languageString());
    header.set("package_name", TLYUtil::appPackageNameString());
    header.set("display_name", TLYUtil::appDisplayNameString());
    setIfPresent(header, "wrapper_type", state.wrapperType);
    setIfPresent(header, "wrapper_version", state.wrapperVersion);
    // This step makes header() write the user defaults on the first call that finds an install
    // fact.
    addInstallFacts(header);
    setIfPresent(header, "idfa", TLYUtil::deviceIDAdverString());
    setIfPresent(header, "idfv", TLYUtil::deviceIDVendorString());
    return header;
}

std::string sdkHeaderValue(const TallyClientState& state) {
    // Parts are joined with "/" within a pair and with a space between pairs. Only the display
    // name and the app version go through urlEncode.
    return TLYUtil::sdkTypeString() + "/" + TLYUtil::sdkVersionString() + " " +
           TLYUtil::urlEncode(TLYUtil::appDisplayNameString()) + "/" +
           TLYUtil::urlEncode(TLYUtil::appVersionString(state.appVersionOverride)) + " " +
           TLYUtil::deviceModelString() + "/" + TLYUtil::osVersionString() + " " + TLYUtil::md5Value(state.appKey);
}

std::string formBody(std::string_view json) { return "content=" + TLYUtil::urlEncode(json); }

platform::HttpRequest logUploadRequest(const std::string& url, std::string_view formBody,
                                       const TallyClientState& state) {
    platform::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                       {"X-Tally-Sdk", sdkHeaderValue(state)},
                       {"Content-encoding", "deflate"}};
    request.stop = state.network;
    if (auto deflated = TLYUtil::deflatedData(formBody)) request.body = std::string(deflated->begin(), deflated->end());
    return request;
}

platform::HttpRequest formRequest(const std::string& url, std::string_view formBody, const TallyClientState& state) {
    platform::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = std::string(formBody);
    request.stop = state.network;
    return request;
}

bool canSend(const TallySettings& settings, const TallyClientState& state) {
    // A malformed key goes to the platform log, while a missing host goes only to the debug log.
    if (!TallySettings::isAppKey(state.appKey)) {
        platform::log(
            "analytics: nothing is sent under an application key that is not 24 lowercase hexadecimal digits");
        return false;
    }
    // urls("") lists the configured hosts with no path, so an empty list means neither host is
    // set.
    if (settings.urls("").empty()) {
        TLYUtil::debugLog("no analytics host is set; nothing is sent");
        return false;
    }
    return true;
}

}  // namespace tolvane::analytics::TallyRequest
