#include "model/SyncJournal.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>

#include "model/StoreError.h"
#include "model/SyncLine.h"

namespace tolvane::model {

namespace {

constexpr const char* kCreateTables =
    "CREATE TABLE IF NOT EXISTS sync_device (singleton INTEGER PRIMARY KEY CHECK (singleton = 1), "
    "device TEXT NOT NULL, machine TEXT NOT NULL, storeFile TEXT NOT NULL, clockWall INTEGER NOT NULL, "
    "clockCounter INTEGER NOT NULL, folder TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE IF NOT EXISTS sync_outbox (sequence INTEGER PRIMARY KEY, month TEXT NOT NULL, "
    "line TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS sync_slot (start INTEGER PRIMARY KEY, wall INTEGER NOT NULL, "
    "counter INTEGER NOT NULL, device TEXT NOT NULL, digest INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS sync_goal (device TEXT NOT NULL, number INTEGER NOT NULL, goalId TEXT, "
    "wall INTEGER NOT NULL, counter INTEGER NOT NULL, stampDevice TEXT NOT NULL, digest INTEGER NOT NULL, "
    "PRIMARY KEY (device, number));"
    "CREATE INDEX IF NOT EXISTS sync_goal_local ON sync_goal (goalId);"
    "CREATE TABLE IF NOT EXISTS sync_file (path TEXT PRIMARY KEY, position INTEGER NOT NULL, "
    "tail INTEGER NOT NULL, tailLength INTEGER NOT NULL, written INTEGER);";

constexpr const char* kHasTables = "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'sync_device'";
constexpr const char* kDevice = "SELECT device, machine, storeFile, clockWall, clockCounter, folder FROM sync_device";
constexpr const char* kInsertDevice =
    "INSERT INTO sync_device (singleton, device, machine, storeFile, clockWall, clockCounter) "
    "VALUES (1, ?1, ?2, ?3, 0, 0)";
constexpr const char* kNewIdentity = "UPDATE sync_device SET device = ?1, machine = ?2, storeFile = ?3";
constexpr const char* kNoLongerWriter = "UPDATE sync_file SET written = NULL";
constexpr const char* kSaveClock = "UPDATE sync_device SET clockWall = ?1, clockCounter = ?2";
constexpr const char* kSetFolder = "UPDATE sync_device SET folder = ?1";

constexpr const char* kPosition = "SELECT position, tail, tailLength, written FROM sync_file WHERE path = ?1";
constexpr const char* kSavePosition =
    "INSERT INTO sync_file (path, position, tail, tailLength, written) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT (path) DO UPDATE SET position = excluded.position, tail = excluded.tail, "
    "tailLength = excluded.tailLength, written = excluded.written";
constexpr const char* kForgetPositions = "DELETE FROM sync_file";

constexpr const char* kAppendOutbox = "INSERT INTO sync_outbox (month, line) VALUES (?1, ?2)";
constexpr const char* kOutbox = "SELECT sequence, month, line FROM sync_outbox ORDER BY sequence";
constexpr const char* kAnyOutbox = "SELECT EXISTS (SELECT 1 FROM sync_outbox)";
constexpr const char* kRemoveOutbox = "DELETE FROM sync_outbox WHERE month = ?1 AND sequence <= ?2";

constexpr const char* kSlotWinner = "SELECT wall, counter, device, digest FROM sync_slot WHERE start = ?1";
constexpr const char* kSaveSlotWinner =
    "INSERT INTO sync_slot (start, wall, counter, device, digest) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT (start) DO UPDATE SET wall = excluded.wall, counter = excluded.counter, device = excluded.device, "
    "digest = excluded.digest";
constexpr const char* kGoalWinner =
    "SELECT goalId, wall, counter, stampDevice, digest FROM sync_goal WHERE device = ?1 AND number = ?2";
constexpr const char* kSaveGoalWinner =
    "INSERT INTO sync_goal (device, number, goalId, wall, counter, stampDevice, digest) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (device, number) DO UPDATE SET goalId = excluded.goalId, "
    "wall = excluded.wall, counter = excluded.counter, stampDevice = excluded.stampDevice, digest = excluded.digest";
constexpr const char* kGoalKeyOfLocal = "SELECT device, number FROM sync_goal WHERE goalId = ?1";

constexpr const char* kAllEvents =
    "SELECT start, end, category, name, description, actor, location, lastmodify FROM event";
constexpr const char* kClearedSlots =
    "SELECT start, wall, counter, device FROM sync_slot WHERE NOT EXISTS "
    "(SELECT 1 FROM event WHERE event.start = CAST(sync_slot.start AS TEXT))";
constexpr const char* kUpdateSlot =
    "UPDATE main.event SET end = ?2, category = ?3, name = ?4, description = ?5, actor = ?6, location = ?7, "
    "lastmodify = ?8 WHERE start = ?1";
constexpr const char* kInsertEvent =
    "INSERT INTO main.event (eventId, start, end, category, name, description, actor, location, lastmodify) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
constexpr const char* kClearSlot = "DELETE FROM main.event WHERE start = ?1";
constexpr const char* kEventIdInUse = "SELECT count(*) FROM event WHERE eventId = ?1";
constexpr const char* kHighestEventId = "SELECT max(CAST(eventId AS INTEGER)) FROM event";

constexpr const char* kAllGoals = "SELECT goalId, achieveTime, goalTitle, isAchieve FROM target";
constexpr const char* kDeletedGoals =
    "SELECT device, number, wall, counter, stampDevice FROM sync_goal WHERE goalId IS NULL OR NOT EXISTS "
    "(SELECT 1 FROM target WHERE target.goalId = sync_goal.goalId)";
constexpr const char* kGoalRowExists = "SELECT count(*) FROM target WHERE goalId = ?1";
constexpr const char* kUpdateGoal =
    "UPDATE main.target SET achieveTime = ?2, goalTitle = ?3, isAchieve = ?4 WHERE goalId = ?1";
constexpr const char* kInsertGoal =
    "INSERT INTO main.target (goalId, achieveTime, goalTitle, isAchieve) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kDeleteGoal = "DELETE FROM main.target WHERE goalId = ?1";
constexpr const char* kGoalIdInUse = "SELECT count(*) FROM target WHERE goalId = ?1";
constexpr const char* kHighestGoalId = "SELECT max(CAST(goalId AS INTEGER)) FROM target";

std::string_view stateText(GoalState state) { return state == GoalState::Achieved ? "1" : "0"; }

void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void bindNumber(sqlite3_stmt* statement, int index, std::int64_t number) {
    sqlite3_bind_int64(statement, index, number);
}

std::string columnText(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column))) : std::string();
}

std::optional<std::int64_t> integerText(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Resets a statement on every way out of a scope, so that no read stays open.
class Reset {
public:
    explicit Reset(sqlite3_stmt* statement) : statement_(statement) {}
    ~Reset() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Reset(const Reset&) = delete;
    Reset& operator=(const Reset&) = delete;

private:
    sqlite3_stmt* statement_;
};

SyncVersion versionOfRow(sqlite3_stmt* row, int first) {
    return {{sqlite3_column_int64(row, first), sqlite3_column_int64(row, first + 1), columnText(row, first + 2)},
            static_cast<std::uint64_t>(sqlite3_column_int64(row, first + 3))};
}

}  // namespace

SyncJournal::SyncJournal(sqlite3* db, WallClock wallClock) : db_(db), wallClock_(std::move(wallClock)) {}

SyncJournal::~SyncJournal() {
    for (auto& [sql, prepared] : statements_) sqlite3_finalize(prepared);
}

sqlite3_stmt* SyncJournal::statement(const char* sql) {
    if (auto found = statements_.find(sql); found != statements_.end()) return found->second;
    sqlite3_stmt* prepared = nullptr;
    const int status = sqlite3_prepare_v2(db_, sql, -1, &prepared, nullptr);
    if (status != SQLITE_OK) {
        sqlite3_finalize(prepared);
        fail(status);
    }
    statements_.emplace(sql, prepared);
    return prepared;
}

void SyncJournal::fail(int status) {
    const char* file = sqlite3_db_filename(db_, "main");
    throw StoreError(StoreError::kindOf(status), file ? file : "", sqlite3_errmsg(db_));
}

void SyncJournal::run(const char* sql) {
    const int status = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (status != SQLITE_OK) fail(status);
}

void SyncJournal::step(sqlite3_stmt* change) {
    Reset reset(change);
    const int status = sqlite3_step(change);
    if (status != SQLITE_DONE && status != SQLITE_ROW) fail(status);
}

bool SyncJournal::joined() {
    if (joined_) return *joined_;
    sqlite3_stmt* query = statement(kHasTables);
    Reset reset(query);
    const int status = sqlite3_step(query);
    if (status != SQLITE_ROW) fail(status);
    joined_ = sqlite3_column_int64(query, 0) > 0 && loadDevice().has_value();
    return *joined_;
}

std::optional<SyncJournal::Device> SyncJournal::loadDevice() {
    if (device_) return device_;
    sqlite3_stmt* query = statement(kDevice);
    Reset reset(query);
    const int status = sqlite3_step(query);
    if (status == SQLITE_DONE) return std::nullopt;
    if (status != SQLITE_ROW) fail(status);
    device_ = Device{columnText(query, 0), columnText(query, 1), columnText(query, 2)};
    clock_.emplace(device_->id, sqlite3_column_int64(query, 3), sqlite3_column_int64(query, 4));
    return device_;
}

bool SyncJournal::join() {
    if (joined()) return false;
    run(kCreateTables);
    // The tables above are new: statements prepared before them would not see them.
    for (auto& [sql, prepared] : statements_) sqlite3_finalize(prepared);
    statements_.clear();
    sqlite3_stmt* insert = statement(kInsertDevice);
    bindText(insert, 1, newDeviceIdentity());
    bindText(insert, 2, whereMade());
    bindText(insert, 3, storeFileIdentity());
    step(insert);
    device_.reset();
    clock_.reset();
    joined_ = true;
    identityChecked_ = true;
    loadDevice();
    publishWholeState();
    return true;
}

std::string SyncJournal::device() { return joined() ? loadDevice()->id : std::string(); }

HybridClock& SyncJournal::clock() {
    loadDevice();
    return *clock_;
}

void SyncJournal::saveClock() {
    sqlite3_stmt* save = statement(kSaveClock);
    bindNumber(save, 1, clock_->wall());
    bindNumber(save, 2, clock_->counter());
    step(save);
}

void SyncJournal::observe(const SyncStamp& remote) {
    HybridClock& c = clock();
    const std::int64_t wall = c.wall(), counter = c.counter();
    c.observe(remote);
    if (c.wall() != wall || c.counter() != counter) saveClock();
}

std::string SyncJournal::whereMade() const {
    // The machine's identity where systemd or D-Bus keeps one, else its name.
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(file);
        std::string id;
        if (in >> id && !id.empty()) return id;
    }
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

std::string SyncJournal::storeFileIdentity() const {
    // A copy or a restored backup is another file than the one the identity
    // was made in, even at the same path.
    const char* file = sqlite3_db_filename(db_, "main");
    struct stat info {};
    if (!file || !*file || ::stat(file, &info) != 0) return {};
    return std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino);
}

bool SyncJournal::keepIdentityOwn() {
    if (!joined()) return false;
    identityChecked_ = true;
    const Device device = *loadDevice();
    if (device.machine == whereMade() && device.storeFile == storeFileIdentity()) return false;
    takeNewIdentity();
    return true;
}

void SyncJournal::takeNewIdentity() {
    const std::string id = newDeviceIdentity();
    sqlite3_stmt* change = statement(kNewIdentity);
    bindText(change, 1, id);
    bindText(change, 2, whereMade());
    bindText(change, 3, storeFileIdentity());
    step(change);
    step(statement(kNoLongerWriter));
    // The clock goes on from its last stamp under the new name.
    const HybridClock old = clock();
    device_ = Device{id, whereMade(), storeFileIdentity()};
    clock_.emplace(id, old.wall(), old.counter());
}

std::string SyncJournal::folder() {
    if (!joined()) return {};
    sqlite3_stmt* query = statement(kDevice);
    Reset reset(query);
    if (sqlite3_step(query) != SQLITE_ROW) return {};
    return columnText(query, 5);
}

void SyncJournal::setFolder(std::string_view folder) {
    sqlite3_stmt* change = statement(kSetFolder);
    bindText(change, 1, folder);
    step(change);
}

std::optional<SyncJournal::FilePosition> SyncJournal::position(std::string_view file) {
    sqlite3_stmt* query = statement(kPosition);
    Reset reset(query);
    bindText(query, 1, file);
    const int status = sqlite3_step(query);
    if (status == SQLITE_DONE) return std::nullopt;
    if (status != SQLITE_ROW) fail(status);
    FilePosition position;
    position.position = static_cast<std::uint64_t>(sqlite3_column_int64(query, 0));
    position.tail = static_cast<std::uint64_t>(sqlite3_column_int64(query, 1));
    position.tailLength = static_cast<std::uint64_t>(sqlite3_column_int64(query, 2));
    if (sqlite3_column_type(query, 3) != SQLITE_NULL)
        position.written = static_cast<std::uint64_t>(sqlite3_column_int64(query, 3));
    return position;
}

void SyncJournal::savePosition(std::string_view file, const FilePosition& position) {
    sqlite3_stmt* save = statement(kSavePosition);
    bindText(save, 1, file);
    bindNumber(save, 2, static_cast<std::int64_t>(position.position));
    bindNumber(save, 3, static_cast<std::int64_t>(position.tail));
    bindNumber(save, 4, static_cast<std::int64_t>(position.tailLength));
    if (position.written)
        bindNumber(save, 5, static_cast<std::int64_t>(*position.written));
    else
        sqlite3_bind_null(save, 5);
    step(save);
}

void SyncJournal::forgetPositions() { step(statement(kForgetPositions)); }

void SyncJournal::putOut(const JournalEntry& entry) {
    sqlite3_stmt* append = statement(kAppendOutbox);
    bindText(append, 1, monthOf(wallClock_()));
    bindText(append, 2, syncLine::line(entry));
    step(append);
}

void SyncJournal::storeWinner(const SyncMerge::Winner& winner, std::string_view goalId) {
    const SyncStamp& stamp = winner.version.stamp;
    if (const auto* slot = std::get_if<SlotChange>(&winner.entry.change)) {
        sqlite3_stmt* save = statement(kSaveSlotWinner);
        bindNumber(save, 1, slot->start);
        bindNumber(save, 2, stamp.wall);
        bindNumber(save, 3, stamp.counter);
        bindText(save, 4, stamp.device);
        bindNumber(save, 5, static_cast<std::int64_t>(winner.version.digest));
        step(save);
        return;
    }
    const auto& goal = std::get<GoalChange>(winner.entry.change);
    sqlite3_stmt* save = statement(kSaveGoalWinner);
    bindText(save, 1, goal.goal.device);
    bindNumber(save, 2, goal.goal.number);
    if (goalId.empty())
        sqlite3_bind_null(save, 3);
    else
        bindText(save, 3, goalId);
    bindNumber(save, 4, stamp.wall);
    bindNumber(save, 5, stamp.counter);
    bindText(save, 6, stamp.device);
    bindNumber(save, 7, static_cast<std::int64_t>(winner.version.digest));
    step(save);
}

void SyncJournal::recordSlot(const SlotChange& change) {
    if (!joined()) return;
    if (!identityChecked_) keepIdentityOwn();
    JournalEntry entry{clock().tick(wallClock_()), change};
    saveClock();
    putOut(entry);
    storeWinner({SyncMerge::versionOf(entry), std::move(entry)}, {});
}

std::optional<GoalKey> SyncJournal::goalKeyOf(std::string_view goalId) {
    sqlite3_stmt* query = statement(kGoalKeyOfLocal);
    Reset reset(query);
    bindText(query, 1, goalId);
    const int status = sqlite3_step(query);
    if (status == SQLITE_ROW) return GoalKey{columnText(query, 0), sqlite3_column_int64(query, 1)};
    if (status != SQLITE_DONE) fail(status);
    // A goal made here: known by this device and its own number.
    const auto number = integerText(goalId);
    if (!number) return std::nullopt;
    return GoalKey{loadDevice()->id, *number};
}

void SyncJournal::recordGoalChange(std::string_view goalId, GoalChange change) {
    if (!joined()) return;
    if (!identityChecked_) keepIdentityOwn();
    const auto key = goalKeyOf(goalId);
    if (!key) return;  // goalIds are numbers; another text names no goal the journal can carry
    change.goal = *key;
    JournalEntry entry{clock().tick(wallClock_()), std::move(change)};
    saveClock();
    putOut(entry);
    storeWinner({SyncMerge::versionOf(entry), std::move(entry)}, goalId);
}

void SyncJournal::recordGoal(std::string_view goalId, std::string_view deadline, std::string_view title,
                             GoalState state) {
    GoalChange change;
    change.deadline = std::string(deadline);
    change.title = std::string(title);
    change.state = state;
    recordGoalChange(goalId, std::move(change));
}

void SyncJournal::removeGoal(std::string_view goalId) {
    GoalChange change;
    change.kind = ChangeKind::Removed;
    recordGoalChange(goalId, std::move(change));
}

long long SyncJournal::nextFree(long long counter, const char* inUse, const char* highest) {
    const long long next = counter + 1;
    {
        sqlite3_stmt* query = statement(inUse);
        Reset reset(query);
        bindText(query, 1, std::to_string(next));
        const int status = sqlite3_step(query);
        if (status != SQLITE_ROW) fail(status);
        if (sqlite3_column_int64(query, 0) == 0) return next;
    }
    // The counter fell behind the store: everything above the highest identifier in use is free.
    sqlite3_stmt* query = statement(highest);
    Reset reset(query);
    const int status = sqlite3_step(query);
    if (status != SQLITE_ROW) fail(status);
    return std::max(next, sqlite3_column_int64(query, 0) + 1);
}

bool SyncJournal::applySlot(const SlotChange& slot, Counters& counters) {
    const std::string start = std::to_string(slot.start);
    if (slot.kind == ChangeKind::Removed) {
        sqlite3_stmt* clear = statement(kClearSlot);
        bindText(clear, 1, start);
        step(clear);
        return sqlite3_changes(db_) > 0;
    }
    const std::string end = std::to_string(slot.end);
    sqlite3_stmt* update = statement(kUpdateSlot);
    bindText(update, 1, start);
    bindText(update, 2, end);
    bindText(update, 3, slot.category);
    bindText(update, 4, slot.name);
    bindText(update, 5, slot.description);
    bindText(update, 6, slot.actor);
    bindText(update, 7, slot.location);
    bindText(update, 8, slot.lastModify);
    step(update);
    if (sqlite3_changes(db_) > 0) return true;
    counters.events = nextFree(counters.events, kEventIdInUse, kHighestEventId);
    sqlite3_stmt* insert = statement(kInsertEvent);
    bindText(insert, 1, std::to_string(counters.events));
    bindText(insert, 2, start);
    bindText(insert, 3, end);
    bindText(insert, 4, slot.category);
    bindText(insert, 5, slot.name);
    bindText(insert, 6, slot.description);
    bindText(insert, 7, slot.actor);
    bindText(insert, 8, slot.location);
    bindText(insert, 9, slot.lastModify);
    step(insert);
    return true;
}

bool SyncJournal::applyGoal(const GoalChange& goal, std::optional<std::string>& goalId, Counters& counters) {
    bool rowExists = false;
    if (goalId) {
        sqlite3_stmt* query = statement(kGoalRowExists);
        Reset reset(query);
        bindText(query, 1, *goalId);
        const int status = sqlite3_step(query);
        if (status != SQLITE_ROW) fail(status);
        rowExists = sqlite3_column_int64(query, 0) > 0;
    }
    if (goal.kind == ChangeKind::Removed) {
        if (!rowExists) return false;
        sqlite3_stmt* remove = statement(kDeleteGoal);
        bindText(remove, 1, *goalId);
        step(remove);
        return true;
    }
    sqlite3_stmt* write = nullptr;
    if (rowExists) {
        write = statement(kUpdateGoal);
    } else {
        counters.goals = nextFree(counters.goals, kGoalIdInUse, kHighestGoalId);
        goalId = std::to_string(counters.goals);
        write = statement(kInsertGoal);
    }
    bindText(write, 1, *goalId);
    bindText(write, 2, goal.deadline);
    bindText(write, 3, goal.title);
    bindText(write, 4, stateText(goal.state));
    step(write);
    return true;
}

bool SyncJournal::apply(const SyncMerge::Winner& winner, Counters& counters) {
    if (const auto* slot = std::get_if<SlotChange>(&winner.entry.change)) {
        {
            sqlite3_stmt* query = statement(kSlotWinner);
            Reset reset(query);
            bindNumber(query, 1, slot->start);
            const int status = sqlite3_step(query);
            if (status == SQLITE_ROW && !(versionOfRow(query, 0) < winner.version)) return false;
            if (status != SQLITE_ROW && status != SQLITE_DONE) fail(status);
        }
        const bool changed = applySlot(*slot, counters);
        storeWinner(winner, {});
        return changed;
    }
    const auto& goal = std::get<GoalChange>(winner.entry.change);
    std::optional<std::string> goalId;
    {
        sqlite3_stmt* query = statement(kGoalWinner);
        Reset reset(query);
        bindText(query, 1, goal.goal.device);
        bindNumber(query, 2, goal.goal.number);
        const int status = sqlite3_step(query);
        if (status == SQLITE_ROW) {
            if (sqlite3_column_type(query, 0) != SQLITE_NULL) goalId = columnText(query, 0);
            if (!(versionOfRow(query, 1) < winner.version)) return false;
        } else if (status != SQLITE_DONE) {
            fail(status);
        }
    }
    const bool changed = applyGoal(goal, goalId, counters);
    storeWinner(winner, goalId.value_or(std::string()));
    return changed;
}

void SyncJournal::publishWholeState() {
    const std::string self = loadDevice()->id;
    std::vector<SyncMerge::Winner> derived;
    // Every stored record, with the stamp its slot holds, or for a record from
    // before this store joined, the time of its last save.
    {
        sqlite3_stmt* rows = statement(kAllEvents);
        Reset reset(rows);
        int status = SQLITE_ROW;
        while ((status = sqlite3_step(rows)) == SQLITE_ROW) {
            const auto start = integerText(columnText(rows, 0));
            const auto end = integerText(columnText(rows, 1));
            if (!start || !end) continue;  // not a slot of any day: no instant to know it by
            SlotChange slot{.start = *start,
                            .kind = ChangeKind::Written,
                            .end = *end,
                            .category = columnText(rows, 2),
                            .name = columnText(rows, 3),
                            .description = columnText(rows, 4),
                            .actor = columnText(rows, 5),
                            .location = columnText(rows, 6),
                            .lastModify = columnText(rows, 7)};
            SyncStamp stamp;
            {
                sqlite3_stmt* query = statement(kSlotWinner);
                Reset resetWinner(query);
                bindNumber(query, 1, *start);
                const int found = sqlite3_step(query);
                if (found == SQLITE_ROW) {
                    stamp = versionOfRow(query, 0).stamp;
                } else if (found == SQLITE_DONE) {
                    stamp = {lastModifySeconds(slot.lastModify).value_or(0) * 1000, 0, self};
                } else {
                    fail(found);
                }
            }
            JournalEntry entry{std::move(stamp), std::move(slot)};
            putOut(entry);
            derived.push_back({SyncMerge::versionOf(entry), std::move(entry)});
        }
        if (status != SQLITE_DONE) fail(status);
    }
    {
        sqlite3_stmt* rows = statement(kClearedSlots);
        Reset reset(rows);
        int status = SQLITE_ROW;
        while ((status = sqlite3_step(rows)) == SQLITE_ROW) {
            SlotChange slot;
            slot.start = sqlite3_column_int64(rows, 0);
            slot.kind = ChangeKind::Removed;
            putOut({{sqlite3_column_int64(rows, 1), sqlite3_column_int64(rows, 2), columnText(rows, 3)}, slot});
        }
        if (status != SQLITE_DONE) fail(status);
    }
    std::vector<std::pair<SyncMerge::Winner, std::string>> goals;
    {
        sqlite3_stmt* rows = statement(kAllGoals);
        Reset reset(rows);
        int status = SQLITE_ROW;
        while ((status = sqlite3_step(rows)) == SQLITE_ROW) {
            const std::string goalId = columnText(rows, 0);
            GoalChange goal{.goal = {},
                            .kind = ChangeKind::Written,
                            .deadline = columnText(rows, 1),
                            .title = columnText(rows, 2),
                            .state = columnText(rows, 3) == "1" ? GoalState::Achieved : GoalState::Open};
            const auto key = goalKeyOf(goalId);
            if (!key) continue;
            goal.goal = *key;
            SyncStamp stamp{0, 0, self};
            {
                sqlite3_stmt* query = statement(kGoalWinner);
                Reset resetWinner(query);
                bindText(query, 1, key->device);
                bindNumber(query, 2, key->number);
                const int found = sqlite3_step(query);
                if (found == SQLITE_ROW)
                    stamp = versionOfRow(query, 1).stamp;
                else if (found != SQLITE_DONE)
                    fail(found);
            }
            JournalEntry entry{std::move(stamp), std::move(goal)};
            putOut(entry);
            goals.push_back({{SyncMerge::versionOf(entry), std::move(entry)}, goalId});
        }
        if (status != SQLITE_DONE) fail(status);
    }
    {
        sqlite3_stmt* rows = statement(kDeletedGoals);
        Reset reset(rows);
        int status = SQLITE_ROW;
        while ((status = sqlite3_step(rows)) == SQLITE_ROW) {
            GoalChange goal;
            goal.goal = {columnText(rows, 0), sqlite3_column_int64(rows, 1)};
            goal.kind = ChangeKind::Removed;
            putOut({{sqlite3_column_int64(rows, 2), sqlite3_column_int64(rows, 3), columnText(rows, 4)}, goal});
        }
        if (status != SQLITE_DONE) fail(status);
    }
    // The stamps each slot and goal holds now: the ones it had, or the ones made above.
    // and the clock goes on after the newest of them.
    std::optional<SyncStamp> newest;
    for (const SyncMerge::Winner& winner : derived) {
        storeWinner(winner, {});
        if (!newest || *newest < winner.version.stamp) newest = winner.version.stamp;
    }
    for (const auto& [winner, goalId] : goals) {
        storeWinner(winner, goalId);
        if (!newest || *newest < winner.version.stamp) newest = winner.version.stamp;
    }
    if (newest) observe(*newest);
}

std::vector<SyncJournal::OutboxLine> SyncJournal::outbox() {
    std::vector<OutboxLine> lines;
    sqlite3_stmt* rows = statement(kOutbox);
    Reset reset(rows);
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(rows)) == SQLITE_ROW)
        lines.push_back({sqlite3_column_int64(rows, 0), columnText(rows, 1), columnText(rows, 2)});
    if (status != SQLITE_DONE) fail(status);
    return lines;
}

bool SyncJournal::hasOutbox() {
    sqlite3_stmt* query = statement(kAnyOutbox);
    Reset reset(query);
    const int status = sqlite3_step(query);
    if (status != SQLITE_ROW) fail(status);
    return sqlite3_column_int64(query, 0) != 0;
}

void SyncJournal::removeOutboxLines(std::string_view month, std::int64_t throughSequence) {
    sqlite3_stmt* remove = statement(kRemoveOutbox);
    bindText(remove, 1, month);
    bindNumber(remove, 2, throughSequence);
    step(remove);
}

std::string SyncJournal::monthOf(std::int64_t wallMilliseconds) {
    const std::time_t seconds = static_cast<std::time_t>(wallMilliseconds / 1000);
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d", parts.tm_year + 1900, parts.tm_mon + 1);
    return text;
}

std::string SyncJournal::newDeviceIdentity() {
    std::random_device entropy;
    std::string id;
    for (int i = 0; i < 4; ++i) {
        char part[8];
        std::snprintf(part, sizeof part, "%04x", static_cast<unsigned>(entropy() & 0xFFFF));
        id += part;
    }
    return id;
}

std::optional<std::int64_t> SyncJournal::lastModifySeconds(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    char sign = 0;
    int offsetHours = 0, offsetMinutes = 0;
    const std::string copy(text);
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d %c%2d%2d%n", &year, &month, &day, &hour, &minute, &second,
                    &sign, &offsetHours, &offsetMinutes, &consumed) != 9 ||
        static_cast<std::size_t>(consumed) != copy.size() || (sign != '+' && sign != '-'))
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    const std::int64_t offset = (offsetHours * 3600 + offsetMinutes * 60) * (sign == '-' ? -1 : 1);
    const std::int64_t seconds =
        duration_cast<std::chrono::seconds>(sys_days(date).time_since_epoch()).count() + hour * 3600 + minute * 60 +
        second - offset;
    return seconds < 0 ? std::nullopt : std::optional<std::int64_t>(seconds);
}

}  // namespace tolvane::model
