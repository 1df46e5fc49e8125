#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analytics/TallyJsonBase.h"
#include "platform/Value.h"

namespace tolvane::analytics {

// An object that is written as JSON through a stand-in value of its own.
template <typename T>
concept TallyJsonProxy = requires(const T& object) {
    { object.proxyForJson() } -> std::convertible_to<platform::Value>;
};

// Writes values as JSON text: maps, lists, texts, numbers, booleans and null.
// Dates and bytes have no JSON form and are refused. Failures leave their
// chain in errorTrace().
//
// Nesting is followed on the heap, not the machine stack, so with maxDepth 0
// any value can be written.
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
    // A list or map being written, and which of its members comes next.
    struct Frame {
        const platform::Value* container;
        std::size_t next;
        std::size_t size;
    };

    bool writeTree(const platform::Value& root, std::string& out);
    bool writeScalar(const platform::Value& value, std::string& out);
    const platform::ValueMap::Entry& mapEntry(std::size_t level, std::size_t index) const;
    void newLine(std::size_t depth, std::string& out) const;
    bool fail();

    bool humanReadable_ = false;
    bool sortKeys_ = false;
    std::vector<Frame> frames_;
    // Entry order of the map at each depth when keys are sorted; kept between
    // calls so that writing does not allocate for it again.
    std::vector<std::vector<const platform::ValueMap::Entry*>> sortedEntries_;
};

}  // namespace tolvane::analytics
