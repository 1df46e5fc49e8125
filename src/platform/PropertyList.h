#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/AtomicFile.h"
#include "platform/Value.h"

// XML property lists, read and written with libplist. Maps, lists, texts,
// numbers (integer or real), booleans, dates (to the whole second) and bytes map onto
// Value; a null has no property-list form and is left out of what is written.
namespace tolvane::platform::PropertyList {

std::optional<Value> parse(std::string_view xml);
std::optional<std::string> serialize(const Value& value);

// A missing, unreadable or malformed file answers nothing.
std::optional<Value> read(const std::filesystem::path& file);

// Replaces the file atomically; false when the value has no property-list form
// or the file could not be written (the old file then stays as it was).
bool write(const std::filesystem::path& file, const Value& value, Durability durability = Durability::Synced,
           Links links = Links::Replace);

}  // namespace tolvane::platform::PropertyList
