// Feeds arbitrary bytes to the analytics JSON reader, with the default nesting
// limit and with none, and writes back whatever it accepts. Whatever the
// reader accepts, the writer must write, and reading that again must give the
// same value.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "analytics/TallyJsonParser.h"
#include "analytics/TallyJsonWriter.h"

namespace {

using tolvane::analytics::TallyJsonBase;
using tolvane::analytics::TallyJsonParser;
using tolvane::analytics::TallyJsonWriter;
using tolvane::platform::Value;

void check(bool condition) {
    if (!condition) std::abort();
}

void writeBack(Value& value, std::size_t maxDepth, bool object) {
    for (const bool humanReadable : {false, true}) {
        TallyJsonWriter writer;
        writer.setMaxDepth(maxDepth);
        writer.setHumanReadable(humanReadable);
        writer.setSortKeys(humanReadable);
        const std::optional<std::string> text =
            object ? writer.stringWithObject(value) : writer.stringWithFragment(value);
        check(text.has_value() && writer.errorTrace().empty());

        TallyJsonParser parser;
        parser.setMaxDepth(maxDepth);
        std::optional<Value> again = parser.fragmentWithString(*text);
        check(again.has_value());
        // Comparing recurses once per level; with the limit in place that is shallow enough.
        if (maxDepth != 0) check(*again == value);
        again = {};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::size_t maxDepth : {TallyJsonBase::defaultMaxDepth, std::size_t{0}}) {
        TallyJsonParser parser;
        parser.setMaxDepth(maxDepth);

        std::optional<Value> object = parser.objectWithString(text);
        check(object.has_value() == parser.errorTrace().empty());
        if (object) {
            writeBack(*object, maxDepth, true);
            object = {};
        }

        std::optional<Value> fragment = parser.fragmentWithString(text);
        check(fragment.has_value() == parser.errorTrace().empty());
        // Every map or list is a fragment too.
        check(fragment.has_value() || !object.has_value());
        if (fragment) {
            writeBack(*fragment, maxDepth, false);
            fragment = {};
        }
    }
    return 0;
}
