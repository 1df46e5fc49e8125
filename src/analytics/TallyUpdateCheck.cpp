/*
 * Builds the update-check request from the client state, posts it to each configured address in
 * turn, and reads the first answer into an object. shouldOfferUpdate and appUpdateWithAlert then
 * work on that object: the first looks only at "update", and the second turns "version",
 * "update_log" and "path" into the alert's texts and link.
 */
#include "analytics/TallyUpdateCheck.h"

#include "analytics/TLYUtil.h"
#include "analytics/TallyRequest.h"
#include "platform/HttpClient.h"

namespace tolvane::analytics::TallyUpdateCheck {

namespace {

std::string textOf(const platform::ValueMap& map, std::string_view key) {
    const platform::Value* value = map.find(key);
    return value ? value->stringOr("") : std::string();
}

bool isWebLink(std::string_view link) {
    const auto startsWith = [&](std::string_view prefix) {
        if (link.size() <= prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = link[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

}  // namespace

platform::ValueMap document(const TallyClientState& state) {
    platform::ValueMap document;
    document.set("package", TLYUtil::appPackageNameString());
    document.set("current_version", TLYUtil::appVersionString(state.appVersionOverride));
    document.set("appkey", state.appKey);
    document.set("sdk_type", TLYUtil::sdkTypeString());
    document.set("type", "update");
    document.set("time", TLYUtil::timeString());
    document.set("channel", state.channel);
    return document;
}

platform::ValueMap readAnswer(std::string_view answer, const TallyClientState& state) {
    auto parsed = TLYUtil::JSONValue(answer);
    if (!parsed || !parsed->isMap()) return {};
    platform::ValueMap result = std::move(parsed->asMap());
    // Set after parsing, so any "current_version" in the server's answer is replaced by the
    // application's own.
    result.set("current_version", TLYUtil::appVersionString(state.appVersionOverride));
    return result;
}

std::optional<platform::ValueMap> checkAppUpdateResult(const TallySettings& settings, const TallyClientState& state) {
    if (!TallyRequest::canSend(settings, state)) return std::nullopt;
    const auto json = TLYUtil::JSONFragment(platform::Value(document(state)));
    if (!json) return std::nullopt;
    // Only a request that got no answer moves on to the next address. The first answered one is
    // returned even when its body is not a JSON object, which gives an empty object.
    for (const std::string& url : settings.urls(TallyRequest::kUpdateCheckPath)) {
        TLYUtil::debugLog("(Request  checkAppUpdate) content=" + *json);
        const auto response =
            platform::HttpClient::send(TallyRequest::formRequest(url, TallyRequest::formBody(*json), state));
        if (response.answered()) {
            TLYUtil::debugLog("(Response checkAppUpdate) " + response.body);
            return readAnswer(response.body, state);
        }
        TLYUtil::debugLog("(Error    checkAppUpdate) " + response.error);
    }
    return std::nullopt;
}

bool shouldOfferUpdate(const platform::ValueMap& answer) {
    const platform::Value* update = answer.find("update");
    return update && update->isString() && update->asString() == "YES";
}

Offer appUpdateWithAlert(const platform::ValueMap& answer, const Texts& texts) {
    Offer offer;
    // The version is appended with no separator; a missing version leaves the title text alone.
    offer.title = texts.title + textOf(answer, "version");
    offer.message = textOf(answer, "update_log");
    offer.cancelTitle = texts.cancel;
    offer.acceptTitle = texts.accept;
    if (std::string path = textOf(answer, "path"); isWebLink(path)) offer.link = std::move(path);
    return offer;
}

}  // namespace tolvane::analytics::TallyUpdateCheck
