#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.h"

// A strict reader of JSON documents that come from outside (files a person
// hands to the program): it says where a document goes wrong, by line and
// column, instead of only that it does. Texts must be well-formed UTF-8;
// nesting deeper than a limit is refused rather than followed.
namespace tolvane::platform::JsonReader {

struct Failure {
    std::size_t line = 1;    // from 1
    std::size_t column = 1;  // in bytes, from 1
    std::size_t offset = 0;  // in bytes, from 0
    std::string reason;
};

struct Result {
    std::optional<Value> value;
    Failure failure;  // when there is no value
};

inline constexpr int kDefaultMaxDepth = 64;

// One value with nothing but white space around it (a leading UTF-8 byte
// order mark is allowed).
Result read(std::string_view text, int maxDepth = kDefaultMaxDepth);

// Line and column of a byte offset in a text.
Failure positionOf(std::string_view text, std::size_t offset, std::string reason);

// Whether a text is well-formed UTF-8 (no overlong forms, no surrogates).
bool isUtf8(std::string_view text);

}  // namespace tolvane::platform::JsonReader
