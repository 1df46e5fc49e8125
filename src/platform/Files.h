#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tolvane::platform {

// The whole file's bytes; none when it cannot be opened or a read fails part
// way, so a caller never takes a cut-short file for the real one.
std::optional<std::string> readBytes(const std::filesystem::path& file);

}  // namespace tolvane::platform
