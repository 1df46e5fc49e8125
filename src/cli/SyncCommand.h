#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

// `tolvane sync` and the warning every command gives about a store inside a
// folder that Syncthing keeps in step.
namespace tolvane::cli::SyncCommand {

enum class Mode { Sync, Status };
enum class Format { Text, Json };

// Syncs the store with `folder` (else TOLVANE_SYNC_FOLDER, else the folder of
// the last sync), or says where it stands. Answers the exit status.
int run(Mode mode, const std::optional<std::filesystem::path>& folder, Format format, std::ostream& out,
        std::ostream& err);

// Says once on `err` when the store lies inside a folder that Syncthing keeps
// in step: a live database there gets conflict copies and torn pages.
void warnAboutSyncedStore(std::ostream& err);

}  // namespace tolvane::cli::SyncCommand
