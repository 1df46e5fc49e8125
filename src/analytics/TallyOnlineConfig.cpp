/*
 * Builds the online-configuration request, sends it to each configured host in turn and writes the
 * answer into the user defaults. updateOnlineConfigSync checks canSend and serialises
 * document(state) once. It then posts that text to the primary URL and then the fallback URL. The
 * first host that answers ends the loop, and its body goes to applyAnswer, whose Outcome is
 * returned. The user defaults are the shared state: document sends back the "report_policy" and
 * "last_config_time" that an earlier answer stored, and getConfigParams reads the stored
 * "online_params".
 */
#include "analytics/TallyOnlineConfig.h"

#include <charconv>
#include <cmath>

#include "analytics/TLYUtil.h"
#include "analytics/TallyRequest.h"
#include "platform/HttpClient.h"
#include "platform/Preferences.h"

namespace tolvane::analytics::TallyOnlineConfig {

namespace {

// A number, or text that starts with a whole number, the way user defaults
// read an integer; anything else (a list, an object, words) is no number.
std::optional<double> numberOf(const platform::Value& value) {
    // Infinity and NaN count as no number, so the range checks that follow never see them.
    if (value.isNumber()) {
        const double number = value.asNumber().toDouble();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (value.isString()) {
        const std::string& text = value.asString();
        const char* begin = text.data();
        const char* end = text.data() + text.size();
        while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
        std::int64_t number = 0;
        const auto [stop, error] = std::from_chars(begin, end, number);
        (void)stop;
        if (error == std::errc()) return static_cast<double>(number);
    }
    return std::nullopt;
}

// Whole numbers far outside any policy are no policy at all.
std::optional<std::int64_t> wholeNumber(double number) {
    // The ±1e15 bound keeps the cast to int64 defined. trunc rounds toward zero, so 6.9 gives 6
    // and -1.5 gives -1.
    if (number < -1e15 || number > 1e15) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(number));
}

// Text that cannot be written as JSON becomes empty text, so the debug log lines are still formed.
std::string jsonText(const platform::Value& value) { return TLYUtil::JSONFragment(value).value_or(""); }

}  // namespace

// 9 and 86401 become 10, 600 stays 600, and both bounds themselves are kept.
std::int64_t clampedInterval(std::int64_t seconds) { return seconds < 10 || seconds > 86400 ? 10 : seconds; }

platform::ValueMap document(const TallyClientState& state) {
    auto& defaults = platform::Preferences::standard();
    platform::ValueMap document;
    document.set("package", TLYUtil::appPackageNameString());
    document.set("sdk_version", TLYUtil::sdkVersionString());
    document.set("appkey", state.appKey);
    document.set("sdk_type", TLYUtil::sdkTypeString());
    document.set("type", "online_config");
    document.set("channel", state.channel);
    document.set("time", TLYUtil::timeString());
    // The policy is sent only when something is stored under the key, and it is sent as the
    // integer reading of that value.
    if (defaults.object("report_policy")) document.set("report_policy", defaults.integer("report_policy"));
    if (auto last = defaults.object("last_config_time")) document.set("last_config_time", std::move(*last));
    return document;
}

Outcome applyAnswer(std::string_view answer) {
    Outcome outcome;
    // Set before parsing, so an answer that is not a JSON object still counts as answered: the
    // fallback host is not tried, and the outcome carries no changes.
    outcome.answered = true;
    const auto parsed = TLYUtil::JSONValue(answer);
    if (!parsed || !parsed->isMap()) return outcome;
    const platform::ValueMap& config = parsed->asMap();
    TLYUtil::debugLog("(Response OnlineConfig) " + jsonText(*parsed));

    auto& defaults = platform::Preferences::standard();
    // For example "4" or 4.0 stores 4 and yields DailyAtLaunch. A list, words or a value beyond
    // ±1e15 leave both the stored policy and the outcome untouched.
    if (const platform::Value* policy = config.find("report_policy"))
        if (auto number = numberOf(*policy))
            if (auto whole = wholeNumber(*number)) {
                defaults.set("report_policy", *whole);
                outcome.reportPolicy = reportPolicyFromNumber(*whole);
            }
    if (const platform::Value* interval = config.find("report_interval"))
        if (auto number = numberOf(*interval)) {
            // Compared before truncating, so 9.5 is below the range and 1e30 above it.
            const std::int64_t seconds = *number < 10 || *number > 86400 ? 10 : static_cast<std::int64_t>(*number);
            // The clamped value is stored, not the served one: 5 stores 10, and 3600.7 stores
            // 3600.
            defaults.set("tally_report_interval", seconds);
            outcome.reportInterval = seconds;
        }
    const platform::Value* update = config.find("config_update");
    // Only the exact text "Yes" counts. "yes", true or 1 leave the stored time and parameters as
    // they were.
    if (update && update->isString() && update->asString() == "Yes") {
        outcome.configUpdated = true;
        // A property list has no null; a null would vanish from the file anyway.
        if (const platform::Value* last = config.find("last_config_time"); last && !last->isNull())
            defaults.set("last_config_time", *last);
        // The stored parameters are replaced whole, and only by a map, so keys missing from the
        // new map are gone afterwards.
        if (const platform::Value* params = config.find("online_params"); params && params->isMap())
            defaults.set("online_params", *params);
    }
    return outcome;
}

Outcome updateOnlineConfigSync(const TallySettings& settings, const TallyClientState& state) {
    // An empty Outcome, with answered false, means nothing was sent.
    if (!TallyRequest::canSend(settings, state)) return {};
    const auto json = TLYUtil::JSONFragment(platform::Value(document(state)));
    if (!json) return {};
    // A host that gives no answer is logged and the next is tried. When every host fails, the
    // empty Outcome is returned.
    for (const std::string& url : settings.urls(TallyRequest::kOnlineConfigPath)) {
        TLYUtil::debugLog("(Request  OnlineConfig) content=" + *json);
        const auto response =
            platform::HttpClient::send(TallyRequest::formRequest(url, TallyRequest::formBody(*json), state));
        if (response.answered()) return applyAnswer(response.body);
        TLYUtil::debugLog("(Error   OnlineConfig) " + response.error);
    }
    return {};
}

std::optional<platform::ValueMap> getConfigParams() {
    auto params = platform::Preferences::standard().object("online_params");
    if (!params || !params->isMap()) return std::nullopt;
    TLYUtil::debugLog("(online_params) " + jsonText(*params));
    return std::move(params->asMap());
}

std::optional<std::string> getConfigParams(std::string_view key) {
    const auto params = getConfigParams();
    if (!params) return std::nullopt;
    const platform::Value* value = params->find(key);
    if (!value) return std::nullopt;
    // Lists and maps come back as JSON text and booleans as "true" or "false". Any other value
    // goes through stringOr with empty text as the fallback.
    if (value->isArray() || value->isMap()) return jsonText(*value);
    if (value->isBoolean()) return value->asBoolean() ? "true" : "false";
    return value->stringOr("");
}

}  // namespace tolvane::analytics::TallyOnlineConfig
