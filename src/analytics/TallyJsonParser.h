#pragma once

#include <optional>
#include <string_view>

#include "analytics/TallyJsonBase.h"
#include "platform/JsonReader.h"
#include "platform/Value.h"

namespace tolvane::analytics {

// The analytics client's face of the program's JSON reader: UTF-8 text into
// maps, lists, texts, exact decimal numbers, booleans and null, by the
// service's wider grammar (members may be separated by white space alone,
// which is the C locale's, form feed and vertical tab included). Failures
// leave their chain in errorTrace(), with the client's codes and messages.
//
// No input at all is std::nullopt (or a null pointer), which is an error of its
// own, distinct from empty text.
//
// Nesting is followed on the heap, not the machine stack, so maxDepth 0
// (unlimited) is safe for reading any input.
class TallyJsonParser : public TallyJsonBase {
public:
    // The map or list the text holds; any other single value is an error.
    std::optional<platform::Value> objectWithString(std::optional<std::string_view> text);
    std::optional<platform::Value> objectWithString(const char* text);

    // Any single value, with nothing but white space after it.
    std::optional<platform::Value> fragmentWithString(std::optional<std::string_view> text);
    std::optional<platform::Value> fragmentWithString(const char* text);

private:
    std::optional<platform::Value> readFragment(std::optional<std::string_view> text);
    void traceFailure(const platform::JsonReader::Failure& failure);

    platform::JsonReader reader_;
};

}  // namespace tolvane::analytics
