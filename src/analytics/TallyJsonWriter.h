#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <string>

#include "analytics/TallyJsonBase.h"
#include "platform/JsonWriter.h"
#include "platform/Value.h"

namespace tolvane::analytics {

// An object that is written as JSON through a stand-in value of its own.
template <typename T>
concept TallyJsonProxy = requires(const T& object) {
    { object.proxyForJson() } -> std::convertible_to<platform::Value>;
};

// The analytics client's face of the program's JSON writer: maps, lists,
// texts, numbers, booleans and null, written as the service has always been
// sent them (only the C0 controls escaped, every other character as it is).
// Dates and bytes have no JSON form and are refused. Failures leave their
// chain in errorTrace(), with the client's codes and messages.
class TallyJsonWriter : public TallyJsonBase {
public:
    // JSON text of a map or list; any other value is refused.
    std::optional<std::string> stringWithObject(const platform::Value& value);
    // JSON text of any single value.
    std::optional<std::string> stringWithFragment(const platform::Value& value);

    // An object offering proxyForJson() is written as its proxy, whatever
    // kind of value that is.
    template <TallyJsonProxy T>
    std::optional<std::string> stringWithObject(const T& object) {
        return stringWithFragment(platform::Value(object.proxyForJson()));
    }
    template <TallyJsonProxy T>
    std::optional<std::string> stringWithFragment(const T& object) {
        return stringWithFragment(platform::Value(object.proxyForJson()));
    }

    // Line breaks and two spaces of indent per level, and " : " between key and value.
    bool humanReadable() const { return humanReadable_; }
    void setHumanReadable(bool humanReadable) { humanReadable_ = humanReadable; }

    // Map keys in byte order of their UTF-8 text instead of the map's own order.
    bool sortKeys() const { return sortKeys_; }
    void setSortKeys(bool sortKeys) { sortKeys_ = sortKeys; }

private:
    void traceFailure(const platform::JsonWriter::Failure& failure);

    bool humanReadable_ = false;
    bool sortKeys_ = false;
    platform::JsonWriter writer_;
};

}  // namespace tolvane::analytics
