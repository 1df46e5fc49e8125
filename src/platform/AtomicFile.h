#pragma once

#include <filesystem>
#include <string_view>

namespace tolvane::platform {

// Writes the whole file or nothing: the bytes go to a temporary file in the same
// folder, are flushed to disk, and the temporary file then replaces the target.
// Readers see either the old or the new content, never a mix, and two writers
// racing leave one of the two whole files.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace tolvane::platform
