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

// What a write does with a path that is a link.
enum class Links {
    // The link itself is replaced by the new file: for folders other programs
    // can write to, where a planted link must not steer the write elsewhere.
    Replace,
    // The link's target is replaced and the link stays: for the person's own
    // files, which they may have linked to another disk.
    Follow,
};

// Writes the whole file or nothing: the bytes go to a temporary file in the same
// folder, which then replaces the target. Readers see either the old or the
// new content, never a mix, and two writers racing leave one of the two whole files.
// Temporaries that killed writers left behind (".NAME.XXXXXX") are cleared
// away by the next write beside them: a writer holds its temporary locked
// until it is renamed, so one that can be locked has no writer left. Links of
// such a name, their targets and other users' files are never touched.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         Durability durability = Durability::Synced, Links links = Links::Replace);

}  // namespace tolvane::platform
