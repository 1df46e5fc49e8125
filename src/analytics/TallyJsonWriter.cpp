/*
 * Turns a platform value into JSON text through the platform writer, with the style taken from
 * this object's settings and depth limit. stringWithObject accepts only a list or map at the top
 * and then hands over to stringWithFragment. Each call starts with a cleared error trace, and
 * traceFailure turns a failed write into a chain of client errors.
 */
#include "analytics/TallyJsonWriter.h"

namespace tolvane::analytics {

using platform::JsonWriter;
using platform::Value;

std::optional<std::string> TallyJsonWriter::stringWithObject(const Value& value) {
    // A refusal here clears the trace itself, because stringWithFragment, which would clear it, is
    // never reached.
    if (!value.isArray() && !value.isMap()) {
        clearErrorTrace();
        addError(TallyJsonError::NotJson, "Not valid type for JSON");
        return std::nullopt;
    }
    return stringWithFragment(value);
}

std::optional<std::string> TallyJsonWriter::stringWithFragment(const Value& value) {
    clearErrorTrace();
    // The style is set again on every call, so a change to humanReadable, sortKeys or the depth
    // limit takes effect on the next write.
    writer_.setStyle({.layout = humanReadable_ ? JsonWriter::Layout::Indented : JsonWriter::Layout::Compact,
                      .keyOrder = sortKeys_ ? JsonWriter::KeyOrder::Sorted : JsonWriter::KeyOrder::AsStored,
                      .controls = JsonWriter::Controls::JsonMinimum,
                      .maxDepth = maxDepth()});
    std::string out;
    if (!writer_.write(value, out)) {
        traceFailure(writer_.failure());
        return std::nullopt;
    }
    return out;
}

// The innermost error first, then one for each map on the way down.
void TallyJsonWriter::traceFailure(const JsonWriter::Failure& failure) {
    if (failure.problem == JsonWriter::Failure::Problem::TooDeep) {
        addError(TallyJsonError::TooDeep, "Nested too deep");
    } else {
        // Every failure other than too deep is reported as unsupported, naming Date for a date
        // value and Data for any other type.
        addError(TallyJsonError::Unsupported, std::string("JSON serialisation not supported for ") +
                                                  (failure.type == Value::Type::Date ? "Date" : "Data"));
    }
    for (const std::string& key : failure.keys)
        addError(TallyJsonError::Unsupported, "Unsupported value for key " + key + " in object");
}

}  // namespace tolvane::analytics
