#include "model/StoreSync.h"

#include <sqlite3.h>

#include <map>
#include <unordered_set>

#include "model/EventRecorder.h"
#include "model/StoreError.h"
#include "platform/Log.h"
#include "platform/Preferences.h"

namespace tolvane::model {

namespace fs = std::filesystem;

namespace {

// The counter that numbers goals, as the goal book keeps it.
constexpr const char* kGoalCounterKey = "pageMark";

[[noreturn]] void fail(sqlite3* db, int status) {
    const char* file = sqlite3_db_filename(db, "main");
    throw StoreError(StoreError::kindOf(status), file ? file : "", sqlite3_errmsg(db));
}

std::string folderText(const fs::path& folder) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(folder), error);
    return (error ? folder : canonical).string();
}

}  // namespace

StoreSync::StoreSync(sqlite3* db, fs::path folder, platform::Preferences& preferences,
                     SyncJournal::WallClock wallClock)
    : db_(db), folder_(std::move(folder)), preferences_(preferences), wallClock_(std::move(wallClock)) {}

template <typename Work>
void StoreSync::transaction(Work&& work) {
    if (const int status = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); status != SQLITE_OK)
        fail(db_, status);
    try {
        work();
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    if (const int status = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); status != SQLITE_OK) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        fail(db_, status);
    }
}

SyncReport StoreSync::run() {
    SyncReport report;
    std::error_code error;
    if (!fs::is_directory(folder_.root(), error)) {
        report.outcome = SyncReport::Outcome::FolderMissing;
        return report;
    }
    takeIn(report);
    sendOut(report);
    return report;
}

void StoreSync::takeIn(SyncReport& report) {
    SyncJournal::Counters counters;
    transaction([&] {
        SyncJournal journal(db_, wallClock_);
        report.joinedNow = journal.join();
        report.newIdentity = journal.keepIdentityOwn() || report.newIdentity;
        // Another folder has none of this store's journal: it gets the whole record, and is read from its start.
        const std::string folder = folderText(folder_.root());
        if (journal.folder() != folder) {
            if (!report.joinedNow && !journal.folder().empty()) {
                journal.forgetPositions();
                journal.takeNewIdentity();
                journal.publishWholeState();
                report.newIdentity = true;
            }
            journal.setFolder(folder);
        }

        SyncMerge merge;
        std::optional<SyncStamp> newest;
        for (const std::string& file : folder_.journalFiles()) {
            const auto known = journal.position(file);
            std::optional<SyncFolder::Position> from;
            if (known) from = SyncFolder::Position{known->position, known->tail, known->tailLength};
            const SyncFolder::Reading reading = folder_.read(file, from, [&](JournalEntry&& entry) {
                if (!newest || *newest < entry.stamp) newest = entry.stamp;
                merge.take(std::move(entry));
            });
            report.changesRead += reading.entries;
            report.damagedLines += reading.damagedLines;
            if (reading.outcome != SyncFolder::ReadOutcome::Read) {
                report.skipped.push_back({file, reading.outcome, reading.version, reading.reason});
                if (reading.outcome == SyncFolder::ReadOutcome::NewerVersion)
                    platform::log("sync: " + file + " is of a newer journal version (" +
                                  std::to_string(reading.version) + "); left for a newer Tolvane");
                else
                    platform::log("sync: " + file + " skipped" +
                                  (reading.reason.empty() ? std::string(" (not a journal)") : " (" + reading.reason + ")"));
                continue;
            }
            if (reading.entries || reading.damagedLines) ++report.filesRead;
            if (!known || known->position != reading.position.position || known->tail != reading.position.tail)
                journal.savePosition(file, {reading.position.position, reading.position.tail,
                                            reading.position.tailLength, known ? known->written : std::nullopt});
        }
        if (newest) journal.observe(*newest);

        counters.events = EventRecorder::recordCounter(preferences_);
        counters.goals = preferences_.integer(kGoalCounterKey);
        const long long firstEvents = counters.events, firstGoals = counters.goals;
        for (const auto& [start, winner] : merge.slots())
            if (journal.apply(winner, counters)) ++report.slotsChanged;
        for (const auto& [key, winner] : merge.goals())
            if (journal.apply(winner, counters)) ++report.goalsChanged;
        if (counters.events == firstEvents) counters.events = 0;
        if (counters.goals == firstGoals) counters.goals = 0;
    });
    // Raised once the rows that took them are stored, as recording does.
    if (counters.events) EventRecorder::saveRecordCounter(preferences_, counters.events);
    if (counters.goals) preferences_.raiseInteger(kGoalCounterKey, counters.goals);
}

void StoreSync::sendOut(SyncReport& report) {
    {
        // Most syncs have nothing to send: they need not wait for the store's writers.
        SyncJournal journal(db_, wallClock_);
        if (!journal.joined() || !journal.hasOutbox()) return;
    }
    transaction([&] {
        SyncJournal journal(db_, wallClock_);
        if (!journal.joined()) return;
        const std::vector<SyncJournal::OutboxLine> outbox = journal.outbox();
        if (outbox.empty()) return;
        std::unordered_set<std::string_view> waiting;
        for (const SyncJournal::OutboxLine& line : outbox) waiting.insert(line.line);
        const auto ours = [&](std::string_view line) { return waiting.count(line) > 0; };

        std::map<std::string, std::vector<std::string>> byMonth;
        for (const SyncJournal::OutboxLine& line : outbox) byMonth[line.month].push_back(line.line);
        const std::int64_t lastSequence = outbox.back().sequence;
        for (const auto& [month, lines] : byMonth) {
            SyncFolder::Appending appending;
            std::string file;
            // Twice at most: a file that turns out not to be this store's
            // alone makes it take an identity of its own, whose files are new.
            for (int attempt = 0; attempt < 2; ++attempt) {
                const std::string device = journal.device();
                const std::string name = month + ".jsonl";
                file = device + '/' + name;
                const auto known = journal.position(file);
                appending = folder_.append(device, name, lines, known ? known->written : std::nullopt, ours);
                if (appending.outcome != SyncFolder::AppendOutcome::NotOurs) break;
                journal.takeNewIdentity();
                report.newIdentity = true;
            }
            if (appending.outcome != SyncFolder::AppendOutcome::Appended) {
                report.outcome = SyncReport::Outcome::SendingFailed;
                report.sendingFailure = appending.reason;
                platform::log("sync: " + appending.reason);
                // The months appended so far are on disk: their lines leave the outbox below.
                break;
            }
            journal.savePosition(file, {appending.end.position, appending.end.tail, appending.end.tailLength,
                                        appending.end.position});
            journal.removeOutboxLines(month, lastSequence);
            report.sent += static_cast<int>(lines.size());
        }
    });
}

}  // namespace tolvane::model
