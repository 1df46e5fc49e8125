/*
 * Holds the five record lists of one upload and renders them. body() gathers the non-empty lists,
 * and toDictionary() wraps that with the header. toJsonWithHeader() stores the new header before
 * writing, so the header that is sent also stays on the job.
 */
#include "analytics/TLYJob.h"

#include "analytics/TallyJsonWriter.h"
#include "platform/Log.h"

namespace tolvane::analytics {

bool TLYJob::hasTask() const {
    return !launches.empty() || !terminates.empty() || !events.empty() || !ekv.empty() || !errors.empty();
}

void TLYJob::clear() {
    launches.clear();
    terminates.clear();
    events.clear();
    ekv.clear();
    errors.clear();
}

platform::ValueMap TLYJob::body() const {
    platform::ValueMap body;
    // The array fixes the order in which the keys are set, "error" before "ekv", which differs
    // from the order of the fields.
    const std::pair<const char*, const platform::ValueArray*> lists[] = {
        {"launch", &launches}, {"terminate", &terminates}, {"event", &events}, {"error", &errors}, {"ekv", &ekv}};
    for (const auto& [name, list] : lists)
        if (!list->empty()) body.set(name, *list);
    return body;
}

platform::ValueMap TLYJob::toDictionary(bool withHeader) const {
    platform::ValueMap dictionary{{"body", body()}};
    if (withHeader) dictionary.set("header", header);
    return dictionary;
}

std::optional<std::string> TLYJob::toJsonWithHeader(platform::ValueMap newHeader) {
    header = std::move(newHeader);
    TallyJsonWriter writer;
    auto json = writer.stringWithObject(platform::Value(toDictionary(true)));
    if (!json) platform::log("analytics: the job could not be written as JSON");
    return json;
}

}  // namespace tolvane::analytics
