/*
 * Carries out `tolvane sync` and its status view. run() first settles the folder through
 * StoreSync::chosenFolder, then either reports where sync stands or runs one StoreSync pass
 * against the EventStore singleton and prints its SyncReport. Every report comes out as one line
 * of compact JSON or as translated text lines, and every path or file name taken from disk goes
 * through Output::visible first, so it stays on its line and cannot steer the terminal. Failures
 * go to err with a "tolvane: " prefix. warnAboutSyncedStore stands apart: it looks only at the
 * store's database path and warns when a Syncthing folder encloses it.
 */
#include "cli/SyncCommand.h"

#include <string>

#include "cli/CommandLine.h"
#include "cli/Output.h"
#include "model/EventStore.h"
#include "model/StoreSync.h"
#include "model/SyncFolder.h"
#include "platform/Preferences.h"
#include "platform/Translation.h"
#include "platform/Value.h"

namespace tolvane::cli::SyncCommand {

namespace fs = std::filesystem;
using model::EventStore;
using model::StoreSync;
using model::SyncReport;
using platform::Value;
using platform::ValueArray;
using platform::ValueMap;
using platform::withArguments;

namespace {

// withArguments is always handed strings here, so every count is turned into its decimal text
// first, e.g. 12 becomes "12".
std::string number(long long value) { return std::to_string(value); }

// Why a file of the folder was left unread, in a person's words.
std::string skippedReason(const SyncReport::SkippedFile& file) {
    // NewerVersion quotes the journal version the file declares, and NotAJournal has fixed words.
    // Unreadable and Read both break out to the general wording below, which quotes file.reason.
    // Naming every enumerator in the switch lets the compiler warn when a new outcome appears.
    switch (file.why) {
    case model::SyncFolder::ReadOutcome::NewerVersion:
        return withArguments(
            platform::translate("tolvane::cli::SyncCommand", "written by a newer Tolvane (journal version %1)"),
            {number(file.version)});
    case model::SyncFolder::ReadOutcome::NotAJournal:
        return platform::translate("tolvane::cli::SyncCommand", "not a Tolvane journal");
    case model::SyncFolder::ReadOutcome::Unreadable:
    case model::SyncFolder::ReadOutcome::Read: break;
    }
    return withArguments(platform::translate("tolvane::cli::SyncCommand", "could not be read (%1)"), {file.reason});
}

// A path may hold any bytes. visible escapes control characters and bytes that are not UTF-8, so a
// strange folder name still prints as one line.
std::string shownPath(const fs::path& path) { return Output::visible(path.string()); }

// Every refusal is one line on err, starting with "tolvane: ". It answers kRefused, so callers can
// return its result as the exit status directly.
int refusal(std::ostream& err, const std::string& said) {
    err << "tolvane: " << said << '\n';
    return CommandLine::kRefused;
}

// Runs one sync pass and turns its report into output. FolderMissing and StoreInsideFolder are
// refused before anything reaches out, since nothing was synced. Done and SendingFailed both print
// the whole report. SendingFailed then also refuses, so the changes taken in are still reported
// while the exit status tells that sending failed.
int syncWith(const fs::path& folder, Format format, std::ostream& out, std::ostream& err) {
    EventStore& store = EventStore::instance();
    // All of the exchange happens inside run(). Everything below only reads the returned report
    // and the store.
    const SyncReport report = StoreSync(store, folder, platform::Preferences::standard()).run();
    switch (report.outcome) {
    case SyncReport::Outcome::FolderMissing:
        return refusal(
            err, withArguments(
                     platform::translate("tolvane::cli::SyncCommand",
                                         "the sync folder %1 is not there (a disk not mounted?); nothing was synced"),
                     {shownPath(folder)}));
    case SyncReport::Outcome::StoreInsideFolder:
        return refusal(err, withArguments(platform::translate(
                                              "tolvane::cli::SyncCommand",
                                              "the store %1 lies inside the sync folder %2; nothing was synced (keep "
                                              "the store out of any synced folder)"),
                                          {shownPath(store.filePath()), shownPath(folder)}));
    case SyncReport::Outcome::Done:
    case SyncReport::Outcome::SendingFailed: break;
    }
    // The device is read after run(), so the id shown is whatever the store holds once this pass
    // is over. That includes a store that joined sync or took a new identity during the pass.
    const std::string device = store.journal().device();
    if (format == Format::Json) {
        ValueArray skipped;
        for (const SyncReport::SkippedFile& file : report.skipped)
            skipped.push_back(Value(ValueMap{{"file", Value(file.file)}, {"reason", Value(skippedReason(file))}}));
        // File names in "skipped" and the folder text are not passed through visible here, because
        // writeJson itself escapes control characters and replaces bytes that are not UTF-8.
        ValueMap said{{"folder", Value(StoreSync::folderText(folder))}, {"device", Value(device)},
                      {"joinedNow", Value(report.joinedNow)},           {"newIdentity", Value(report.newIdentity)},
                      {"changesRead", Value(report.changesRead)},       {"slotsChanged", Value(report.slotsChanged)},
                      {"goalsChanged", Value(report.goalsChanged)},     {"sent", Value(report.sent)},
                      {"damagedLines", Value(report.damagedLines)},     {"skipped", Value(std::move(skipped))}};
        // The "sendingFailed" key appears only for that outcome. A script can test whether the key
        // is present instead of comparing a value.
        if (report.outcome == SyncReport::Outcome::SendingFailed)
            said.set("sendingFailed", Value(report.sendingFailure));
        Output::writeJson(out, Value(std::move(said)));
        out << '\n';
    } else {
        // The text lines come in a fixed order: the folder, at most one identity line, the counts,
        // then one line per skipped file, and the damaged-line count only when it is above zero.
        out << withArguments(platform::translate("tolvane::cli::SyncCommand", "synced with %1"),
                             {Output::visible(StoreSync::folderText(folder))})
            << '\n';
        // joinedNow is checked first. When both flags are set, only the joined line is printed.
        if (report.joinedNow)
            out << withArguments(platform::translate("tolvane::cli::SyncCommand",
                                                     "this store now takes part in sync, as device %1"),
                                 {device})
                << '\n';
        else if (report.newIdentity)
            out << withArguments(
                       platform::translate("tolvane::cli::SyncCommand",
                                           "this store writes its journal as device %1 from now on (it was copied or "
                                           "restored, or the folder is new to it)"),
                       {device})
                << '\n';
        out << withArguments(platform::translate("tolvane::cli::SyncCommand",
                                                 "taken in: slots changed %1, goals changed %2 (changes read: %3)"),
                             {number(report.slotsChanged), number(report.goalsChanged), number(report.changesRead)})
            << '\n';
        out << withArguments(platform::translate("tolvane::cli::SyncCommand", "changes sent out: %1"),
                             {number(report.sent)})
            << '\n';
        for (const SyncReport::SkippedFile& file : report.skipped)
            out << withArguments(platform::translate("tolvane::cli::SyncCommand", "skipped %1: %2"),
                                 {Output::visible(file.file), skippedReason(file)})
                << '\n';
        if (report.damagedLines > 0)
            out << withArguments(
                       platform::translate("tolvane::cli::SyncCommand", "lines left aside that held no change: %1"),
                       {number(report.damagedLines)})
                << '\n';
    }
    // This runs after the full report has gone to out, so a failed send still shows what was taken
    // in. The refusal goes to err and sets the exit status.
    if (report.outcome == SyncReport::Outcome::SendingFailed)
        return refusal(err, withArguments(platform::translate(
                                              "tolvane::cli::SyncCommand",
                                              "the changes made here could not be sent (%1); they wait for the next "
                                              "sync"),
                                          {Output::visible(report.sendingFailure)}));
    return CommandLine::kOk;
}

// Works with or without a folder. JSON gives null for a missing folder and for a store that has
// not joined. Text always prints a folder line, a device line and the waiting count, then the
// devices found in the folder.
int status(const std::optional<fs::path>& folder, Format format, std::ostream& out) {
    const model::SyncStatus status = StoreSync::status(EventStore::instance(), folder);
    // The text stays empty when no folder is chosen. Both the JSON and the text branches read it
    // only when `folder` is set.
    const std::string folderText = folder ? StoreSync::folderText(*folder) : std::string();
    if (format == Format::Json) {
        ValueArray devices;
        for (const model::SyncStatus::Device& device : status.devices)
            devices.push_back(Value(ValueMap{{"device", Value(device.id)},
                                             {"files", Value(device.files)},
                                             {"thisDevice", Value(device.ownDevice)},
                                             {"unread", Value(device.unread)}}));
        // waiting is cast to std::int64_t so the Value is built from that integer type whatever
        // type status.waiting has.
        Output::writeJson(out, Value(ValueMap{{"folder", folder ? Value(folderText) : Value(nullptr)},
                                              {"folderFound", Value(status.folderFound)},
                                              {"device", status.joined ? Value(status.device) : Value(nullptr)},
                                              {"waiting", Value(static_cast<std::int64_t>(status.waiting))},
                                              {"devices", Value(std::move(devices))}}));
        out << '\n';
        return CommandLine::kOk;
    }
    // Three cases: no folder chosen at all; a folder chosen but absent (for example a disk not
    // mounted); a folder found.
    if (!folder)
        out << platform::translate("tolvane::cli::SyncCommand",
                                   "sync folder: none (tolvane sync --folder DIR sets one)")
            << '\n';
    else if (!status.folderFound)
        out << withArguments(
                   platform::translate("tolvane::cli::SyncCommand", "sync folder: %1 (not there: a disk not mounted?)"),
                   {Output::visible(folderText)})
            << '\n';
    else
        out << withArguments(platform::translate("tolvane::cli::SyncCommand", "sync folder: %1"),
                             {Output::visible(folderText)})
            << '\n';
    if (status.joined)
        out << withArguments(platform::translate("tolvane::cli::SyncCommand", "this device: %1"), {status.device})
            << '\n';
    else
        out << platform::translate("tolvane::cli::SyncCommand", "this device: none yet (the first sync makes one)")
            << '\n';
    out << withArguments(platform::translate("tolvane::cli::SyncCommand", "waiting to be sent: %1 changes"),
                         {number(status.waiting)})
        << '\n';
    // The heading appears only when there is at least one device, so an empty or missing folder
    // prints no empty list.
    if (!status.devices.empty())
        out << platform::translate("tolvane::cli::SyncCommand", "devices in the folder:") << '\n';
    for (const model::SyncStatus::Device& device : status.devices) {
        // Only exactly one file takes the singular: 1 gives "1 journal file", while 0 or 2 give "0
        // journal files" and "2 journal files".
        const std::string files =
            withArguments(device.files == 1 ? platform::translate("tolvane::cli::SyncCommand", "%1 journal file")
                                            : platform::translate("tolvane::cli::SyncCommand", "%1 journal files"),
                          {number(device.files)});
        // ownDevice is checked first, so the line for this device never speaks of unread changes,
        // even if its unread flag is set.
        if (device.ownDevice)
            out << withArguments(platform::translate("tolvane::cli::SyncCommand", "  %1 (this device): %2"),
                                 {Output::visible(device.id), files})
                << '\n';
        else if (device.unread)
            out << withArguments(
                       platform::translate("tolvane::cli::SyncCommand", "  %1: %2, with changes not yet taken in"),
                       {Output::visible(device.id), files})
                << '\n';
        else
            out << withArguments(platform::translate("tolvane::cli::SyncCommand", "  %1: %2, all taken in"),
                                 {Output::visible(device.id), files})
                << '\n';
    }
    return CommandLine::kOk;
}

}  // namespace

// Status is answered even when no folder can be chosen, and then says so. A sync with no folder is
// a usage error (kUsage), not a refusal, because the fix is to give --folder.
int run(Mode mode, const std::optional<fs::path>& given, Format format, std::ostream& out, std::ostream& err) {
    const std::optional<fs::path> folder = StoreSync::chosenFolder(EventStore::instance(), given);
    if (mode == Mode::Status) return status(folder, format, out);
    if (!folder) {
        err << "tolvane: "
            << platform::translate("tolvane::cli::SyncCommand",
                                   "no sync folder yet: give one with --folder DIR (or set TOLVANE_SYNC_FOLDER)")
            << '\n';
        return CommandLine::kUsage;
    }
    return syncWith(*folder, format, out, err);
}

// The path comes from the static EventStore::databasePath(), not from the instance. Nothing is
// written when syncthingFolderAround finds no enclosing folder.
void warnAboutSyncedStore(std::ostream& err) {
    const fs::path store = EventStore::databasePath();
    const std::optional<fs::path> synced = model::SyncFolder::syncthingFolderAround(store);
    if (!synced) return;
    err << "tolvane: "
        << withArguments(platform::translate(
                             "tolvane::cli::SyncCommand",
                             "warning: the store %1 lies inside %2, a folder Syncthing keeps in step; a live database "
                             "there gets conflict copies and damaged pages. Keep the store elsewhere and share the "
                             "record with tolvane sync"),
                         {shownPath(store), shownPath(*synced)})
        << '\n';
}

}  // namespace tolvane::cli::SyncCommand
