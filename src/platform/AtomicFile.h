#pragma once

#include <filesystem>
#include <string_view>

namespace tolvane::platform {

enum class Durability {
    // On disk when the call returns: flushed before and after the rename.
    Synced,
    // Replaced atomically for every reader, left to the system to flush: for
    // files the program can make again (figures derived from the store).
    Unsynced,
};

// Writes the whole file or nothing: the bytes go to a temporary file in the same
// folder, which then replaces the target. Readers see either the old or the
// new content, never a mix, and two writers racing leave one of the two whole files.
// A link is followed: its target is replaced and the link stays. Temporaries
// that killed writers left behind are cleared away.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         Durability durability = Durability::Synced);

}  // namespace tolvane::platform
