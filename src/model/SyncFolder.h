#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/SyncChange.h"

namespace tolvane::model {

// The folder that another program (Syncthing, Nextcloud, Dropbox, a USB stick)
// keeps in step between machines: one folder per device, named by its
// identity, holding that device's journal a month a file:
//
//   FOLDER/3f9a0c1d2b4e5f60/2026-12.jsonl
//
// Each file has one writer, which only ever appends to it. Reading forgives
// what such programs do to files: a file still arriving ends in a line cut
// short, which is left for the next sync; a conflict copy
// ("2026-12.sync-conflict-20261201-120000-ABCDEFG.jsonl", "2026-12 (conflicted
// copy).jsonl") is read like any other file; a file replaced by another is read
// again from its start (reading a change twice changes nothing).
class SyncFolder {
public:
    explicit SyncFolder(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }

    // Every journal file, as "DEVICE/NAME.jsonl", in name order. Hidden names
    // (Syncthing's .stfolder and .stversions, temporary files) and links are
    // left out.
    std::vector<std::string> journalFiles() const;

    // Where reading a file stopped: the bytes taken, and a digest of the last
    // line among them, by which a file replaced by another is told from one
    // that grew. (Each line begins with its own stamp: two files that end in
    // the same line share what came before it.)
    struct Position {
        std::uint64_t position = 0;
        std::uint64_t tail = 0;        // digest of the tailLength bytes before position
        std::uint64_t tailLength = 0;
    };

    enum class ReadOutcome {
        Read,          // read up to its last whole line (maybe nothing new)
        NewerVersion,  // written by a newer program: left for when this one is updated
        NotAJournal,   // does not begin as a journal does
        Unreadable,    // could not be opened or read; tried again next time
    };

    struct Reading {
        ReadOutcome outcome = ReadOutcome::Read;
        Position position;      // where the next read starts
        int entries = 0;        // changes handed over
        int damagedLines = 0;   // whole lines that hold no change (a cut line ended by a later append)
        bool fromStart = false; // the file was not the one read before: read again from its start
        int version = 0;        // for NewerVersion: the version the file names
        std::string reason;     // for Unreadable
    };

    // Reads a file from where the last read stopped, handing each change to `take`.
    Reading read(std::string_view file, std::optional<Position> known,
                 const std::function<void(JournalEntry&&)>& take) const;

    enum class AppendOutcome {
        Appended,
        NotOurs,  // the file holds lines this store did not write: another copy of it writes there
        Failed,   // the folder or the disk refused; nothing is taken as sent
    };

    struct Appending {
        AppendOutcome outcome = AppendOutcome::Appended;
        Position end;  // the file's length and tail after the append
        std::string reason;
    };

    // Appends `lines` (each without its line end) to this device's file `name`
    // ("2026-12.jsonl"), making it, with its header, when it is missing. Answers
    // once the lines are on disk (flushed and synced, the folders too when
    // they were made). `written` is how long this store last made the file;
    // anything past it must be lines of `ours` (an append that was cut short or
    // not yet counted), else the file is not this store's alone. A line cut
    // short at the end is ended first, so it stays a line of its own.
    Appending append(std::string_view device, std::string_view name, const std::vector<std::string>& lines,
                     std::optional<std::uint64_t> written,
                     const std::function<bool(std::string_view line)>& ours) const;

    // The digest of a tail's bytes.
    static std::uint64_t tailDigest(std::string_view bytes);

    // The folder around `file` (any folder it lies in, through links too) that
    // Syncthing keeps in step, known by the marker ".stfolder" Syncthing keeps
    // in it; none when no folder around it holds one.
    static std::optional<std::filesystem::path> syncthingFolderAround(const std::filesystem::path& file);

private:
    std::filesystem::path root_;
};

}  // namespace tolvane::model
