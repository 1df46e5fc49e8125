#include "model/StoreSync.h"

#include <cstdlib>
#include <algorithm>
#include <map>
#include <thread>
#include <unordered_set>

#include "model/EventRecorder.h"
#include "model/EventStore.h"
#include "model/GoalBook.h"
#include "platform/Log.h"
#include "platform/Preferences.h"

namespace tolvane::model {

namespace fs = std::filesystem;

namespace {

// The new position of a file read, to be kept once what it brought is in the store.
struct Moved {
    std::string file;
    SyncJournal::FilePosition position;
};

fs::path withoutLinks(const fs::path& path) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? path : canonical;
}

}  // namespace

StoreSync::StoreSync(EventStore& store, fs::path folder, platform::Preferences& preferences)
    : store_(store), folder_(std::move(folder)), preferences_(preferences) {}

std::string StoreSync::folderText(const fs::path& folder) { return withoutLinks(folder).string(); }

bool StoreSync::storeInside(EventStore& store, const fs::path& folder) {
    const fs::path root = withoutLinks(folder);
    for (const fs::path& file : {withoutLinks(store.filePath().parent_path()), withoutLinks(store.filePath())}) {
        for (fs::path at = file; !at.empty(); at = at.parent_path()) {
            if (at == root) return true;
            if (at == at.parent_path()) break;
        }
    }
    return false;
}

std::optional<fs::path> StoreSync::chosenFolder(EventStore& store, const std::optional<fs::path>& given) {
    if (given) return given;
    if (const char* named = std::getenv("TOLVANE_SYNC_FOLDER"); named && *named) return fs::path(named);
    const std::string remembered = store.journal().folder();
    if (remembered.empty()) return std::nullopt;
    return fs::path(remembered);
}

SyncReport StoreSync::run() {
    SyncReport report;
    std::error_code error;
    if (!fs::is_directory(folder_.root(), error)) {
        report.outcome = SyncReport::Outcome::FolderMissing;
        return report;
    }
    // The live store in a folder that another program copies about gets
    // conflict copies and torn pages: it never goes there.
    if (storeInside(store_, folder_.root())) {
        report.outcome = SyncReport::Outcome::StoreInsideFolder;
        return report;
    }
    SyncJournal& journal = store_.journal();
    const std::string folder = folderText(folder_.root());

    // What the store knows of the folder, read without holding the store
    // while the files are read. Another folder has none of this store's
    // journal and is read from its start.
    const bool joined = journal.joined();
    const bool sameFolder = joined && journal.folder() == folder;
    const auto known = sameFolder ? journal.positions() : std::unordered_map<std::string, SyncJournal::FilePosition>();

    SyncMerge merge;
    std::optional<SyncStamp> newest;
    std::vector<Moved> moved;
    for (const std::string& file : folder_.journalFiles()) {
        const auto found = known.find(file);
        std::optional<SyncFolder::Position> from;
        if (found != known.end())
            from = SyncFolder::Position{found->second.position, found->second.tail, found->second.tailLength};
        const SyncFolder::Reading reading = folder_.read(file, from, [&](JournalEntry&& entry) {
            if (!newest || *newest < entry.stamp) newest = entry.stamp;
            merge.take(std::move(entry));
        });
        report.changesRead += reading.entries;
        report.damagedLines += reading.damagedLines;
        if (reading.outcome != SyncFolder::ReadOutcome::Read) {
            report.skipped.push_back({file, reading.outcome, reading.version, reading.reason});
            if (reading.outcome == SyncFolder::ReadOutcome::NewerVersion)
                platform::log("sync: " + file + " is of a newer journal version (" + std::to_string(reading.version) +
                              "); left for a newer Tolvane");
            else
                platform::log("sync: " + file + " skipped" +
                              (reading.reason.empty() ? std::string(" (not a journal)") : " (" + reading.reason + ")"));
            continue;
        }
        if (reading.entries || reading.damagedLines) ++report.filesRead;
        if (found == known.end() || found->second.position != reading.position.position ||
            found->second.tail != reading.position.tail)
            moved.push_back({file,
                             {reading.position.position, reading.position.tail, reading.position.tailLength,
                              found != known.end() ? found->second.written : std::nullopt}});
    }

    // Nothing new and nothing to send: the store is not written, not even a commit.
    if (sameFolder && merge.empty() && moved.empty() && journal.waiting() == 0) return report;

    // The winners go in in transactions of a bounded size, so that a sync of
    // years (a first one) never holds the store for long: the window's screens
    // read it between them. What is applied is applied again harmlessly
    // should the sync end half way: the positions are kept only with the last.
    std::vector<const SyncMerge::Winner*> winners;
    winners.reserve(merge.slots().size() + merge.goals().size());
    for (const auto& [start, winner] : merge.slots()) winners.push_back(&winner);
    for (const auto& [key, winner] : merge.goals()) winners.push_back(&winner);
    std::size_t next = 0;
    bool first = true;
    for (;;) {
        const std::size_t end = std::min(winners.size(), next + kWinnersPerTransaction);
        const bool last = end == winners.size();
        SyncJournal::Counters counters;
        long long firstEvents = 0, firstGoals = 0;
        store_.performBatch([&] {
            if (first) {
                report.joinedNow = journal.join();
                report.newIdentity = journal.keepIdentityOwn();
                if (journal.folder() != folder) {
                    // The whole record goes to the new folder, from files of a new identity.
                    if (!report.joinedNow && !journal.folder().empty()) {
                        journal.forgetPositions();
                        journal.takeNewIdentity();
                        journal.publishWholeState();
                        report.newIdentity = true;
                    }
                    journal.setFolder(folder);
                }
                // A change made here after this sync sorts after everything it read.
                if (newest) journal.observe(*newest);
            }
            // New rows are numbered on from the preferences' counters, inside the transaction.
            counters.events = firstEvents = EventRecorder::recordCounter(preferences_);
            counters.goals = firstGoals = GoalBook::goalCounter(preferences_);
            for (std::size_t i = next; i < end; ++i) {
                if (!journal.apply(*winners[i], counters)) continue;
                if (std::holds_alternative<SlotChange>(winners[i]->entry.change))
                    ++report.slotsChanged;
                else
                    ++report.goalsChanged;
            }
            if (last) {
                for (const Moved& file : moved) journal.savePosition(file.file, file.position);
                sendOut(report);
            }
            return true;
        });
        report.storeWritten = true;
        // Raised once the rows that took them are stored, as recording does.
        if (counters.events != firstEvents) EventRecorder::saveRecordCounter(preferences_, counters.events);
        if (counters.goals != firstGoals) GoalBook::saveGoalCounter(preferences_, counters.goals);
        if (last) break;
        next = end;
        first = false;
        std::this_thread::yield();
    }
    return report;
}

void StoreSync::sendOut(SyncReport& report) {
    SyncJournal& journal = store_.journal();
    const std::vector<SyncJournal::OutboxLine> outbox = journal.outbox();
    if (outbox.empty()) return;
    std::unordered_set<std::string_view> waiting;
    for (const SyncJournal::OutboxLine& line : outbox) waiting.insert(line.line);
    const auto ours = [&](std::string_view line) { return waiting.count(line) > 0; };

    std::map<std::string, std::vector<std::string>> byMonth;
    for (const SyncJournal::OutboxLine& line : outbox) byMonth[line.month].push_back(line.line);
    const std::int64_t lastSequence = outbox.back().sequence;
    auto positions = journal.positions();
    for (const auto& [month, lines] : byMonth) {
        SyncFolder::Appending appending;
        std::string file;
        // Twice at most: a file that turns out not to be this store's alone
        // makes it take an identity of its own, whose files are new.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::string device = journal.device();
            const std::string name = month + ".jsonl";
            file = device + '/' + name;
            const auto known = positions.find(file);
            appending = folder_.append(device, name, lines,
                                       known != positions.end() ? known->second.written : std::nullopt, ours);
            if (appending.outcome != SyncFolder::AppendOutcome::NotOurs) break;
            journal.takeNewIdentity();
            positions.clear();
            report.newIdentity = true;
        }
        if (appending.outcome != SyncFolder::AppendOutcome::Appended) {
            report.outcome = SyncReport::Outcome::SendingFailed;
            report.sendingFailure = appending.reason;
            platform::log("sync: " + appending.reason);
            // The months appended so far are on disk: their lines have left the outbox.
            break;
        }
        journal.savePosition(file, {appending.end.position, appending.end.tail, appending.end.tailLength,
                                    appending.end.position});
        journal.removeOutboxLines(month, lastSequence);
        report.sent += static_cast<int>(lines.size());
    }
}

SyncStatus StoreSync::status(EventStore& store, const std::optional<fs::path>& folder) {
    SyncStatus status;
    SyncJournal& journal = store.journal();
    status.joined = journal.joined();
    status.device = journal.device();
    status.folder = journal.folder();
    status.waiting = journal.waiting();
    if (!folder) return status;
    std::error_code error;
    status.folderFound = fs::is_directory(*folder, error);
    if (!status.folderFound) return status;
    // Positions count only for the folder they were read in.
    const auto known = status.folder == folderText(*folder) ? journal.positions()
                                                             : std::unordered_map<std::string, SyncJournal::FilePosition>();
    for (const std::string& file : SyncFolder(*folder).journalFiles()) {
        const std::string device = file.substr(0, file.find('/'));
        if (status.devices.empty() || status.devices.back().id != device)
            status.devices.push_back({.id = device, .ownDevice = device == status.device});
        SyncStatus::Device& entry = status.devices.back();
        ++entry.files;
        const auto size = fs::file_size(*folder / file, error);
        const auto read = known.find(file);
        if (!error && (read == known.end() || read->second.position != size)) entry.unread = true;
    }
    return status;
}

}  // namespace tolvane::model
