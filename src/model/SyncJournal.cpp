/*
 * Keeps the sync state in the store's own SQLite database: one device row with its identity and
 * hybrid clock, an outbox of journal lines by month, read positions per journal file, and the
 * winning version of each slot and goal. Local edits pass through recordSlot, recordGoal and
 * recordGoalRemoved, which stamp them with the clock, queue a line in the outbox and record
 * themselves as the winner. Remote winners pass through apply, which rewrites the store only when
 * the held version is older. Cached values (joined_, device_, clock_) last for one transaction:
 * forget drops them when a transaction begins or rolls back, and beforeCommit writes the clock
 * only when it moved.
 */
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
#include <unordered_set>

#include "model/EventStore.h"
#include "model/SyncLine.h"

namespace tolvane::model {

namespace {

// The CHECK on singleton keeps sync_device to one row. sync_goal.goalId is NULL when the goal has
// no local record, and its index serves goalKeyOf. sync_file.written is NULL when this store has
// no length of its own for that file.
constexpr const char* kCreateTables =
    "CREATE TABLE IF NOT EXISTS main.sync_device (singleton INTEGER PRIMARY KEY CHECK (singleton = 1), "
    "device TEXT NOT NULL, machine TEXT NOT NULL, storeFile TEXT NOT NULL, clockWall INTEGER NOT NULL, "
    "clockCounter INTEGER NOT NULL, folder TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE IF NOT EXISTS main.sync_outbox (sequence INTEGER PRIMARY KEY, month TEXT NOT NULL, "
    "line TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS main.sync_slot (start INTEGER PRIMARY KEY, wall INTEGER NOT NULL, "
    "counter INTEGER NOT NULL, device TEXT NOT NULL, digest INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS main.sync_goal (device TEXT NOT NULL, number INTEGER NOT NULL, goalId TEXT, "
    "wall INTEGER NOT NULL, counter INTEGER NOT NULL, stampDevice TEXT NOT NULL, digest INTEGER NOT NULL, "
    "PRIMARY KEY (device, number));"
    "CREATE INDEX IF NOT EXISTS main.sync_goal_local ON sync_goal (goalId);"
    "CREATE TABLE IF NOT EXISTS main.sync_file (path TEXT PRIMARY KEY, position INTEGER NOT NULL, "
    "tail INTEGER NOT NULL, tailLength INTEGER NOT NULL, written INTEGER);";

// Looks up the table by name first, so a store that never joined is not asked for a table it
// lacks.
constexpr const char* kHasTables =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'sync_device'";
constexpr const char* kDevice = "SELECT device, machine, storeFile, clockWall, clockCounter FROM sync_device";
constexpr const char* kFolder = "SELECT folder FROM sync_device";
// The clock starts at wall 0, counter 0, and the folder takes its default of the empty text.
constexpr const char* kInsertDevice =
    "INSERT INTO main.sync_device (singleton, device, machine, storeFile, clockWall, clockCounter) "
    "VALUES (1, ?1, ?2, ?3, 0, 0)";
constexpr const char* kNewIdentity = "UPDATE main.sync_device SET device = ?1, machine = ?2, storeFile = ?3";
// After a change of identity, no file length is any longer counted as written by this store.
constexpr const char* kNoLongerWriter = "UPDATE main.sync_file SET written = NULL";
constexpr const char* kSaveClock = "UPDATE main.sync_device SET clockWall = ?1, clockCounter = ?2";
constexpr const char* kSetFolder = "UPDATE main.sync_device SET folder = ?1";

constexpr const char* kPositions = "SELECT path, position, tail, tailLength, written FROM sync_file";
constexpr const char* kSavePosition =
    "INSERT INTO main.sync_file (path, position, tail, tailLength, written) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT (path) DO UPDATE SET position = excluded.position, tail = excluded.tail, "
    "tailLength = excluded.tailLength, written = excluded.written";
constexpr const char* kForgetPositions = "DELETE FROM main.sync_file";

constexpr const char* kAppendOutbox = "INSERT INTO main.sync_outbox (month, line) VALUES (?1, ?2)";
constexpr const char* kOutbox = "SELECT sequence, month, line FROM sync_outbox ORDER BY sequence";
constexpr const char* kWaiting = "SELECT count(*) FROM sync_outbox";
// Removes a month's lines only up to the given sequence, so lines queued after the outbox was read
// stay.
constexpr const char* kRemoveOutbox = "DELETE FROM main.sync_outbox WHERE month = ?1 AND sequence <= ?2";

constexpr const char* kSlotWinner = "SELECT wall, counter, device, digest FROM sync_slot WHERE start = ?1";
constexpr const char* kSlotWinners = "SELECT start, wall, counter, device, digest FROM sync_slot";
constexpr const char* kSaveSlotWinner =
    "INSERT INTO main.sync_slot (start, wall, counter, device, digest) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT (start) DO UPDATE SET wall = excluded.wall, counter = excluded.counter, device = excluded.device, "
    "digest = excluded.digest";
constexpr const char* kGoalWinner =
    "SELECT goalId, wall, counter, stampDevice, digest FROM sync_goal WHERE device = ?1 AND number = ?2";
constexpr const char* kGoalWinners =
    "SELECT device, number, goalId, wall, counter, stampDevice, digest FROM sync_goal";
constexpr const char* kSaveGoalWinner =
    "INSERT INTO main.sync_goal (device, number, goalId, wall, counter, stampDevice, digest) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (device, number) DO UPDATE SET goalId = excluded.goalId, "
    "wall = excluded.wall, counter = excluded.counter, stampDevice = excluded.stampDevice, digest = excluded.digest";
constexpr const char* kGoalKeyOfLocal = "SELECT device, number FROM sync_goal WHERE goalId = ?1";

void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // SQLITE_TRANSIENT has SQLite copy the bytes, so the view may end once binding returns; the
    // explicit length means no terminator is needed.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void bindNumber(sqlite3_stmt* statement, int index, std::int64_t number) {
    sqlite3_bind_int64(statement, index, number);
}

std::string columnText(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    // A NULL column gives the empty text; the length comes from sqlite3_column_bytes rather than a
    // terminator.
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column))) : std::string();
}

// Accepts only text that is wholly a decimal integer: "42" gives 42, while "", " 42", "+42" and
// "42a" give none.
std::optional<std::int64_t> integerText(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Reads wall, counter, device and digest from four columns starting at `first`; the digest is
// stored as a signed 64-bit value by storeWinner and cast back here, so its bits come back
// unchanged.
SyncVersion versionOfRow(sqlite3_stmt* row, int first) {
    return {{sqlite3_column_int64(row, first), sqlite3_column_int64(row, first + 1), columnText(row, first + 2)},
            static_cast<std::uint64_t>(sqlite3_column_int64(row, first + 3))};
}

// Binder for statements that take no parameters.
const std::function<void(sqlite3_stmt*)> kNothingToBind = [](sqlite3_stmt*) {};

// A slot covers the half-open second [start, start + 1s).
constexpr std::chrono::seconds kOneSecond{1};

}  // namespace

SyncJournal::SyncJournal(EventStore& store) : store_(store), wallClock_(HybridClock::systemMilliseconds) {}

void SyncJournal::setWallClock(WallClock clock) {
    std::lock_guard guard(store_.lock());
    wallClock_ = std::move(clock);
}

// Drops every cached value so the next call reads the database again; an unsaved clock tick is
// dropped with it, as a rollback undoes the lines it stamped.
void SyncJournal::forget() {
    joined_.reset();
    device_.reset();
    clock_.reset();
    identityChecked_ = false;
    clockToSave_ = false;
}

void SyncJournal::transactionBegins() { forget(); }

void SyncJournal::beforeCommit() {
    // Writes the clock inside the committing transaction, so the saved clock and the lines it
    // stamped are kept together.
    if (clockToSave_) saveClock();
}

void SyncJournal::rolledBack() { forget(); }

bool SyncJournal::joined() {
    std::lock_guard guard(store_.lock());
    // Known for a transaction; outside one another program may join at any time.
    if (!store_.inTransaction()) forget();
    if (joined_) return *joined_;
    // Joined means the tables exist and the device row is there.
    joined_ = store_.single(kHasTables, kNothingToBind).value_or(0) > 0 && loadDevice().has_value();
    return *joined_;
}

// Takes no lock, so callers must hold the store lock. It caches the device and builds the clock
// from the saved wall and counter, and it returns none while there is no device row.
std::optional<SyncJournal::Device> SyncJournal::loadDevice() {
    if (device_) return device_;
    std::optional<Device> device;
    std::int64_t wall = 0, counter = 0;
    store_.each(kDevice, kNothingToBind, [&](sqlite3_stmt* row) {
        device = Device{columnText(row, 0), columnText(row, 1), columnText(row, 2)};
        wall = sqlite3_column_int64(row, 3);
        counter = sqlite3_column_int64(row, 4);
    });
    if (!device) return std::nullopt;
    device_ = device;
    clock_.emplace(device_->id, wall, counter);
    return device_;
}

// Returns false when already joined. It creates the tables and the device row, clears the cached
// "not joined", and marks the identity as checked because it was made here just now. It then
// publishes every existing record, so the store's current contents reach the outbox.
bool SyncJournal::join() {
    std::lock_guard guard(store_.lock());
    // joined() takes the same lock again while this guard holds it, so the store lock must allow
    // one thread to take it more than once.
    if (joined()) return false;
    store_.execute(kCreateTables);
    store_.write(kInsertDevice, [this](sqlite3_stmt* s) {
        bindText(s, 1, newDeviceIdentity());
        bindText(s, 2, whereMade());
        bindText(s, 3, storeFileIdentity());
    });
    forget();
    joined_ = true;
    identityChecked_ = true;
    loadDevice();
    publishWholeState();
    return true;
}

std::string SyncJournal::device() {
    std::lock_guard guard(store_.lock());
    return joined() ? loadDevice()->id : std::string();
}

// clock_ is only set by loadDevice, so callers must be joined before asking for it.
HybridClock& SyncJournal::clock() {
    loadDevice();
    return *clock_;
}

void SyncJournal::saveClock() {
    store_.write(kSaveClock, [this](sqlite3_stmt* s) {
        bindNumber(s, 1, clock_->wall());
        bindNumber(s, 2, clock_->counter());
    });
    clockToSave_ = false;
}

// Moves the clock past a remote stamp, and marks it to be saved only when its wall or counter
// changed.
void SyncJournal::observe(const SyncStamp& remote) {
    std::lock_guard guard(store_.lock());
    HybridClock& c = clock();
    const std::int64_t wall = c.wall(), counter = c.counter();
    c.observe(remote);
    if (c.wall() != wall || c.counter() != counter) clockToSave_ = true;
}

std::string SyncJournal::whereMade() const {
    // The machine's identity where systemd or D-Bus keeps one, else its name.
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(file);
        std::string id;
        // Takes the first word of the file; an empty or missing file falls through to the next
        // one, then to the host name.
        if (in >> id && !id.empty()) return id;
    }
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

std::string SyncJournal::storeFileIdentity() const {
    // A copy or a restored backup is another file than the one the identity
    // was made in, even at the same path.
    struct stat info {};
    if (::stat(store_.filePath().c_str(), &info) != 0) return {};
    // Gives "device:inode" of the store file, or the empty text when stat fails.
    return std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino);
}

// Returns true only when a new identity was taken, that is when the machine or the store file
// differs from those saved with the identity, so two copies of one store do not write under one
// device name.
bool SyncJournal::keepIdentityOwn() {
    std::lock_guard guard(store_.lock());
    if (!joined()) return false;
    identityChecked_ = true;
    const Device device = *loadDevice();
    if (device.machine == whereMade() && device.storeFile == storeFileIdentity()) return false;
    takeNewIdentity();
    return true;
}

void SyncJournal::takeNewIdentity() {
    std::lock_guard guard(store_.lock());
    const std::string id = newDeviceIdentity();
    const std::string machine = whereMade(), storeFile = storeFileIdentity();
    store_.write(kNewIdentity, [&](sqlite3_stmt* s) {
        bindText(s, 1, id);
        bindText(s, 2, machine);
        bindText(s, 3, storeFile);
    });
    store_.write(kNoLongerWriter, kNothingToBind);
    // The clock goes on from its last stamp under the new name.
    const HybridClock old = clock();
    // The old clock was copied before this, so its wall and counter carry over.
    device_ = Device{id, machine, storeFile};
    clock_.emplace(id, old.wall(), old.counter());
}

std::string SyncJournal::folder() {
    std::lock_guard guard(store_.lock());
    // Empty when not joined or when no folder was set.
    if (!joined()) return {};
    std::string folder;
    store_.each(kFolder, kNothingToBind, [&folder](sqlite3_stmt* row) { folder = columnText(row, 0); });
    return folder;
}

void SyncJournal::setFolder(std::string_view folder) {
    // Takes neither the lock nor a joined check, so callers must provide both.
    store_.write(kSetFolder, [folder](sqlite3_stmt* s) { bindText(s, 1, folder); });
}

std::unordered_map<std::string, SyncJournal::FilePosition> SyncJournal::positions() {
    std::lock_guard guard(store_.lock());
    std::unordered_map<std::string, FilePosition> positions;
    if (!joined()) return positions;
    store_.each(kPositions, kNothingToBind, [&positions](sqlite3_stmt* row) {
        FilePosition position;
        position.position = static_cast<std::uint64_t>(sqlite3_column_int64(row, 1));
        position.tail = static_cast<std::uint64_t>(sqlite3_column_int64(row, 2));
        position.tailLength = static_cast<std::uint64_t>(sqlite3_column_int64(row, 3));
        // A NULL written column leaves `written` empty.
        if (sqlite3_column_type(row, 4) != SQLITE_NULL)
            position.written = static_cast<std::uint64_t>(sqlite3_column_int64(row, 4));
        positions.emplace(columnText(row, 0), position);
    });
    return positions;
}

void SyncJournal::savePosition(std::string_view file, const FilePosition& position) {
    store_.write(kSavePosition, [&](sqlite3_stmt* s) {
        bindText(s, 1, file);
        bindNumber(s, 2, static_cast<std::int64_t>(position.position));
        bindNumber(s, 3, static_cast<std::int64_t>(position.tail));
        bindNumber(s, 4, static_cast<std::int64_t>(position.tailLength));
        if (position.written)
            bindNumber(s, 5, static_cast<std::int64_t>(*position.written));
        else
            sqlite3_bind_null(s, 5);
    });
}

void SyncJournal::forgetPositions() { store_.write(kForgetPositions, kNothingToBind); }

void SyncJournal::putOut(const JournalEntry& entry) {
    // The month comes from the wall clock at queue time, in UTC, rather than from the entry's
    // stamp.
    const std::string month = monthOf(wallClock_());
    const std::string line = syncLine::line(entry);
    store_.write(kAppendOutbox, [&](sqlite3_stmt* s) {
        bindText(s, 1, month);
        bindText(s, 2, line);
    });
}

// Saves the version as the current winner: a slot is keyed by its start in seconds, a goal by its
// device and number. An empty goalId is stored as NULL.
void SyncJournal::storeWinner(const SyncMerge::Winner& winner, std::string_view goalId) {
    const SyncStamp& stamp = winner.version.stamp;
    const auto digest = static_cast<std::int64_t>(winner.version.digest);
    if (const auto* slot = std::get_if<SlotChange>(&winner.entry.change)) {
        store_.write(kSaveSlotWinner, [&](sqlite3_stmt* s) {
            bindNumber(s, 1, slot->start.time_since_epoch().count());
            bindNumber(s, 2, stamp.wall);
            bindNumber(s, 3, stamp.counter);
            bindText(s, 4, stamp.device);
            bindNumber(s, 5, digest);
        });
        return;
    }
    const auto& goal = std::get<GoalChange>(winner.entry.change);
    store_.write(kSaveGoalWinner, [&](sqlite3_stmt* s) {
        bindText(s, 1, goal.goal.device);
        bindNumber(s, 2, goal.goal.number);
        if (goalId.empty())
            sqlite3_bind_null(s, 3);
        else
            bindText(s, 3, goalId);
        bindNumber(s, 4, stamp.wall);
        bindNumber(s, 5, stamp.counter);
        bindText(s, 6, stamp.device);
        bindNumber(s, 7, digest);
    });
}

// Checks the identity once per transaction before stamping, so a copied store takes a new name
// before writing anything under the old one. The new stamp is recorded as the winner, so a remote
// change needs a newer version to replace it.
void SyncJournal::stampAndPutOut(JournalEntry entry, std::string_view goalId) {
    if (!identityChecked_) keepIdentityOwn();
    entry.stamp = clock().tick(wallClock_());
    clockToSave_ = true;
    putOut(entry);
    storeWinner({SyncMerge::versionOf(entry), std::move(entry)}, goalId);
}

void SyncJournal::recordSlot(const SlotChange& change) {
    std::lock_guard guard(store_.lock());
    if (!joined()) return;
    stampAndPutOut({{}, change}, {});
}

// A goal received from another device is found through its stored mapping, and the first matching
// row is used.
std::optional<GoalKey> SyncJournal::goalKeyOf(std::string_view goalId) {
    std::optional<GoalKey> key;
    store_.each(
        kGoalKeyOfLocal, [goalId](sqlite3_stmt* s) { bindText(s, 1, goalId); },
        [&key](sqlite3_stmt* row) {
            if (!key) key = GoalKey{columnText(row, 0), sqlite3_column_int64(row, 1)};
        });
    if (key) return key;
    // A goal made here: known by this device and its own number.
    const auto number = integerText(goalId);
    if (!number) return std::nullopt;
    return GoalKey{loadDevice()->id, *number};
}

void SyncJournal::recordGoalChange(std::string_view goalId, GoalChange change) {
    std::lock_guard guard(store_.lock());
    if (!joined()) return;
    if (!identityChecked_) keepIdentityOwn();
    const auto key = goalKeyOf(goalId);
    if (!key) return;  // goalIds are numbers; another text names no goal the journal can carry
    change.goal = *key;
    stampAndPutOut({{}, std::move(change)}, goalId);
}

void SyncJournal::recordGoal(const Goal& goal) {
    // The goal's key is filled in by recordGoalChange, so it starts empty here.
    recordGoalChange(goal.id, {.goal = {},
                               .kind = ChangeKind::Written,
                               .deadline = goal.deadline,
                               .title = goal.title,
                               .state = goal.state});
}

void SyncJournal::recordGoalRemoved(std::string_view goalId) {
    recordGoalChange(goalId, GoalChange::removed({}));
}

std::optional<SyncVersion> SyncJournal::heldSlot(Moment start) {
    std::optional<SyncVersion> held;
    store_.each(
        kSlotWinner, [start](sqlite3_stmt* s) { bindNumber(s, 1, start.time_since_epoch().count()); },
        [&held](sqlite3_stmt* row) { held = versionOfRow(row, 0); });
    return held;
}

// Returns whether the store changed.
bool SyncJournal::applySlot(const SlotChange& slot, Counters& counters) {
    // A slot is every event of its start: read, updated and removed by its
    // instant, through the store's comparison of numbers.
    const Moment until = slot.start + kOneSecond;
    // A removal reports a change only when at least one event was erased.
    if (slot.kind == ChangeKind::Removed) return store_.eraseEventsStartingBetween(slot.start, until) > 0;
    const std::vector<Event> stored = store_.eventsStartingBetween(slot.start, until);
    if (stored.empty()) {
        // allocateEventId receives the last id handed out and its result is kept in counters, so a
        // batch of applies continues from the previous one.
        counters.events = store_.allocateEventId(counters.events);
        store_.putEvent(slot.event(std::to_string(counters.events)));
        return true;
    }
    bool changed = false;
    // Each event at that second takes the slot's content and keeps its own id; events already
    // equal are skipped, so `changed` reports only real rewrites.
    for (const Event& event : stored) {
        const Event now = slot.event(event.id);
        if (now == event) continue;
        store_.rewriteEvent(now);
        changed = true;
    }
    return changed;
}

// goalId is both input and output. When the goal has no local record, a new id is allocated and
// written back through it, so apply can store the mapping.
bool SyncJournal::applyGoal(const GoalChange& goal, std::optional<std::string>& goalId, Counters& counters) {
    const std::optional<Goal> stored = goalId ? store_.goal(*goalId) : std::nullopt;
    // Removing a goal that has no local record changes nothing.
    if (goal.kind == ChangeKind::Removed) return stored && store_.eraseGoal(stored->id) > 0;
    Goal now{.id = {}, .deadline = goal.deadline, .title = goal.title, .state = goal.state};
    if (stored) {
        now.id = stored->id;
        if (now == *stored) return false;
        store_.rewriteGoal(now);
        return true;
    }
    counters.goals = store_.allocateGoalId(counters.goals);
    now.id = std::to_string(counters.goals);
    goalId = now.id;
    store_.putGoal(now);
    return true;
}

bool SyncJournal::apply(const SyncMerge::Winner& winner, Counters& counters) {
    std::lock_guard guard(store_.lock());
    if (const auto* slot = std::get_if<SlotChange>(&winner.entry.change)) {
        // An equal or newer held version means the change was already applied or replaced, so
        // nothing is written.
        if (const auto held = heldSlot(slot->start); held && !(*held < winner.version)) return false;
        const bool changed = applySlot(*slot, counters);
        // The winner is stored even when the content was already equal, so the held version still
        // moves forward.
        storeWinner(winner, {});
        return changed;
    }
    const auto& goal = std::get<GoalChange>(winner.entry.change);
    std::optional<std::string> goalId;
    std::optional<SyncVersion> held;
    store_.each(
        kGoalWinner,
        [&goal](sqlite3_stmt* s) {
            bindText(s, 1, goal.goal.device);
            bindNumber(s, 2, goal.goal.number);
        },
        [&](sqlite3_stmt* row) {
            // A NULL goalId stays empty, and applyGoal then creates a new local goal.
            if (sqlite3_column_type(row, 0) != SQLITE_NULL) goalId = columnText(row, 0);
            held = versionOfRow(row, 1);
        });
    if (held && !(*held < winner.version)) return false;
    const bool changed = applyGoal(goal, goalId, counters);
    storeWinner(winner, goalId.value_or(std::string()));
    return changed;
}

// Queues a line for every current event and goal, using the stamp held for it or a fallback stamp.
// It also queues removals for slots and goals whose held stamps no longer match a record, then
// moves the clock past the newest stamp it put out.
void SyncJournal::publishWholeState() {
    std::lock_guard guard(store_.lock());
    const std::string self = loadDevice()->id;
    std::optional<SyncStamp> newest;
    const auto putOutHeld = [&](JournalEntry entry, std::string_view goalId) {
        if (!newest || *newest < entry.stamp) newest = entry.stamp;
        putOut(entry);
        storeWinner({SyncMerge::versionOf(entry), std::move(entry)}, goalId);
    };

    // The stamps the store holds, read once.
    std::unordered_map<std::int64_t, SyncStamp> slotStamps;
    store_.each(kSlotWinners, kNothingToBind, [&slotStamps](sqlite3_stmt* row) {
        slotStamps.emplace(sqlite3_column_int64(row, 0), versionOfRow(row, 1).stamp);
    });
    struct HeldGoal {
        GoalKey key;
        std::string goalId;
        SyncStamp stamp;
    };
    std::vector<HeldGoal> goalStamps;
    store_.each(kGoalWinners, kNothingToBind, [&goalStamps](sqlite3_stmt* row) {
        goalStamps.push_back({{columnText(row, 0), sqlite3_column_int64(row, 1)},
                              sqlite3_column_type(row, 2) == SQLITE_NULL ? std::string() : columnText(row, 2),
                              versionOfRow(row, 3).stamp});
    });

    // Every stored record, with the stamp its slot holds, or for a record from
    // before this store joined, the time of its last save.
    std::unordered_set<std::int64_t> recorded;
    for (const Event& event : store_.allEvents()) {
        const std::int64_t start = event.start.time_since_epoch().count();
        recorded.insert(start);
        const auto held = slotStamps.find(start);
        SyncStamp stamp = held != slotStamps.end()
                              ? held->second
                              : SyncStamp{lastModifySeconds(event.lastModified).value_or(0) * 1000, 0, self};
        putOutHeld({std::move(stamp), SlotChange::written(event)}, {});
    }
    // Slots cleared since: their tombstones.
    for (const auto& [start, stamp] : slotStamps)
        if (!recorded.count(start)) putOut({stamp, SlotChange::cleared(Moment(std::chrono::seconds(start)))});

    std::unordered_set<std::string> kept;
    // Goals in both states are published; a goal that has no key is skipped and is not counted as
    // kept.
    for (const GoalState state : {GoalState::Open, GoalState::Achieved}) {
        for (const Goal& goal : store_.goals(state)) {
            const auto key = goalKeyOf(goal.id);
            if (!key) continue;
            kept.insert(goal.id);
            SyncStamp stamp{0, 0, self};
            // A linear search, where a later match replaces an earlier one; with no match the
            // stamp stays at wall 0, counter 0.
            for (const HeldGoal& held : goalStamps)
                if (held.key == *key) stamp = held.stamp;
            putOutHeld({std::move(stamp), GoalChange{.goal = *key,
                                                     .kind = ChangeKind::Written,
                                                     .deadline = goal.deadline,
                                                     .title = goal.title,
                                                     .state = goal.state}},
                       goal.id);
        }
    }
    // Goals deleted since.
    for (const HeldGoal& held : goalStamps)
        if (held.goalId.empty() || !kept.count(held.goalId))
            putOut({held.stamp, GoalChange::removed(held.key)});
    // The clock goes on after the newest stamp put out.
    if (newest) observe(*newest);
}

std::vector<SyncJournal::OutboxLine> SyncJournal::outbox() {
    std::lock_guard guard(store_.lock());
    std::vector<OutboxLine> lines;
    store_.each(kOutbox, kNothingToBind, [&lines](sqlite3_stmt* row) {
        lines.push_back({sqlite3_column_int64(row, 0), columnText(row, 1), columnText(row, 2)});
    });
    return lines;
}

std::int64_t SyncJournal::waiting() {
    std::lock_guard guard(store_.lock());
    if (!joined()) return 0;
    return store_.single(kWaiting, kNothingToBind).value_or(0);
}

void SyncJournal::removeOutboxLines(std::string_view month, std::int64_t throughSequence) {
    store_.write(kRemoveOutbox, [&](sqlite3_stmt* s) {
        bindText(s, 1, month);
        bindNumber(s, 2, throughSequence);
    });
}

// Integer division drops the milliseconds, and gmtime_r splits the result in UTC into a
// zero-padded year and month, the name part of a monthly journal file.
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
    // Four 16-bit draws, each printed as four hex digits, give a 16-character identity; a draw of
    // 0x00ab, for example, adds "00ab".
    for (int i = 0; i < 4; ++i) {
        char part[8];
        std::snprintf(part, sizeof part, "%04x", static_cast<unsigned>(entropy() & 0xFFFF));
        id += part;
    }
    return id;
}

// Parses "YYYY-MM-DD HH:MM:SS ±HHMM" into seconds since the Unix epoch in UTC, and returns none
// for any other shape, for trailing text, for an impossible date or time, or for a result before
// the epoch.
std::optional<std::int64_t> SyncJournal::lastModifySeconds(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    char sign = 0;
    int offsetHours = 0, offsetMinutes = 0;
    const std::string copy(text);
    // %n is not counted among the nine conversions; it gives the number of characters used, so any
    // text after the offset fails the check below.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d %c%2d%2d%n", &year, &month, &day, &hour, &minute, &second,
                    &sign, &offsetHours, &offsetMinutes, &consumed) != 9 ||
        static_cast<std::size_t>(consumed) != copy.size() || (sign != '+' && sign != '-'))
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    // A second of 60 is allowed for a leap second.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    // The offset is subtracted from the local time: 02:00:00 at +0200 gives 7200 − 7200 = 0
    // seconds past that day's midnight in UTC.
    const std::int64_t offset = (offsetHours * 3600 + offsetMinutes * 60) * (sign == '-' ? -1 : 1);
    const std::int64_t seconds =
        duration_cast<std::chrono::seconds>(sys_days(date).time_since_epoch()).count() + hour * 3600 + minute * 60 +
        second - offset;
    return seconds < 0 ? std::nullopt : std::optional<std::int64_t>(seconds);
}

}  // namespace tolvane::model
