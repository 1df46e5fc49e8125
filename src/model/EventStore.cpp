/*
 * Runs every statement on events, goals, given identifiers and the running record over one SQLite
 * connection. Reads go through each, which binds, steps every row into a callback, resets, and
 * throws unless the rows ended normally. Writes go through write, which throws on anything but
 * completion and answers the rows changed. Each public change runs through journaled, which joins
 * the running transaction or opens one, so its journal entry lands with it. begin clears the
 * per-transaction state, finish writes pending identifiers and the journal before COMMIT and then
 * calls the change observer, and rollBack clears the same state.
 */
#include "model/EventStore.h"

#include <sqlite3.h>

#include <limits>
#include <utility>
#include <string>
#include <vector>

#include "model/StoreSchema.h"
#include "model/TextRules.h"

namespace tolvane::model {

namespace {

using Kind = StoreError::Kind;

// The columns come in the order of Event's fields, and eventViewOf reads them by position. The
// start goes through TOLVANE_START_INSTANT, and the end is cast to an integer as it is read.
#define TOLVANE_EVENT_COLUMNS                                                                                  \
    "eventId, " TOLVANE_START_INSTANT ", CAST(end AS INTEGER), category, name, description, actor, location, " \
                                      "lastmodify"

constexpr const char* kAllEvents = "SELECT " TOLVANE_EVENT_COLUMNS " FROM event";
// Ordering by start and then rowid puts events of one start in the order they were inserted.
constexpr const char* kEventsInRange =
    "SELECT " TOLVANE_EVENT_COLUMNS " FROM event WHERE " TOLVANE_START_INSTANT " >= ?1 AND " TOLVANE_START_INSTANT
    " < ?2 ORDER BY " TOLVANE_START_INSTANT ", rowid";
constexpr const char* kCategoriesInRange =
    "SELECT " TOLVANE_START_INSTANT ", category, name FROM event WHERE " TOLVANE_START_INSTANT
    " >= ?1 AND " TOLVANE_START_INSTANT " < ?2 ORDER BY " TOLVANE_START_INSTANT ", rowid";
// Uses the same start expression and half-open range as the reads, so a removal takes exactly the
// rows kEventsInRange would list.
constexpr const char* kRemoveEventsInRange =
    "DELETE FROM main.event WHERE " TOLVANE_START_INSTANT " >= ?1 AND " TOLVANE_START_INSTANT " < ?2";
// Several events can share a start, and DISTINCT makes each one come back once, so each cleared
// slot is journaled once.
constexpr const char* kStartsInRange =
    "SELECT DISTINCT " TOLVANE_START_INSTANT " FROM event WHERE " TOLVANE_START_INSTANT " >= ?1 AND "
    TOLVANE_START_INSTANT " < ?2";
constexpr const char* kStartOfEvent = "SELECT " TOLVANE_START_INSTANT " FROM event WHERE eventId = ?1";
#undef TOLVANE_EVENT_COLUMNS

// Instants are bound as integers: into the TEXT columns they go as their
// decimal text, exactly as the store has always held them.
constexpr const char* kInsertEvent =
    "INSERT INTO main.event (eventId, start, end, category, name, description, actor, location, lastmodify) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
constexpr const char* kUpdateEvent =
    "UPDATE main.event SET start = ?1, end = ?2, category = ?3, name = ?4, description = ?5, actor = ?6, "
    "location = ?7, lastmodify = ?8 WHERE eventId = ?9";
constexpr const char* kInsertGoal =
    "INSERT INTO main.target (goalId, achieveTime, goalTitle, isAchieve) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kUpdateGoal =
    "UPDATE main.target SET achieveTime = ?1, goalTitle = ?2, isAchieve = ?3 WHERE goalId = ?4";
constexpr const char* kRemoveGoal = "DELETE FROM main.target WHERE goalId = ?1";
constexpr const char* kGoalsInState =
    "SELECT goalId, achieveTime, goalTitle, isAchieve FROM target WHERE isAchieve = ?1";
constexpr const char* kGoalById = "SELECT goalId, achieveTime, goalTitle, isAchieve FROM target WHERE goalId = ?1";
// Casting compares identifiers as numbers, so "10" counts above "9". Over an empty table max gives
// NULL, which single reads as nothing.
constexpr const char* kHighestEventId = "SELECT max(CAST(eventId AS INTEGER)) FROM event";
constexpr const char* kHighestGoalId = "SELECT max(CAST(goalId AS INTEGER)) FROM target";
constexpr const char* kEventIdInUse = "SELECT count(*) FROM event WHERE eventId = ?1";
constexpr const char* kGoalIdInUse = "SELECT count(*) FROM target WHERE goalId = ?1";
// Kept apart from the records, so removing the newest event or goal does not let its number be
// given again.
constexpr const char* kHighestGiven = "SELECT value FROM highest_identifier WHERE kind = ?1";
// The upsert only ever raises the value: if a higher one is already stored, max keeps it.
constexpr const char* kRaiseHighestGiven =
    "INSERT INTO main.highest_identifier (kind, value) VALUES (?1, ?2) "
    "ON CONFLICT (kind) DO UPDATE SET value = max(value, excluded.value)";

constexpr const char* kRemoveEvent = "DELETE FROM main.event WHERE eventId = ?1";

// The running record's table can be missing, so runningEntry checks for it before reading from it.
constexpr const char* kRunningTableExists =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'running_record'";
constexpr const char* kRunningEntry =
    "SELECT start, category, name, description, actor, location, overwrite, looked_at_until, stopped_itself_at "
    "FROM running_record WHERE one = 1";
// The key column one is always 1, so INSERT OR REPLACE keeps at most one running entry.
constexpr const char* kPutRunningEntry =
    "INSERT OR REPLACE INTO main.running_record (one, start, category, name, description, actor, location, "
    "overwrite, looked_at_until, stopped_itself_at) VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
constexpr const char* kRemoveRunningEntry = "DELETE FROM main.running_record";
constexpr const char* kRemoveFilledSlots = "DELETE FROM main.running_slot";
constexpr const char* kFilledSlots =
    "SELECT eventId, start, written_over, category, name, description, actor, location, lastmodify "
    "FROM running_slot ORDER BY start, rowid";
constexpr const char* kAddFilledSlot =
    "INSERT OR REPLACE INTO main.running_slot (eventId, start, written_over, category, name, description, actor, "
    "location, lastmodify) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
constexpr const char* kRemoveFilledSlot = "DELETE FROM main.running_slot WHERE eventId = ?1";

// Achieved is stored as "1" and open as "0". goalOf reads any text other than "1" as open.
std::string_view stateText(GoalState state) { return state == GoalState::Achieved ? "1" : "0"; }

// A column's text without a copy, valid until the statement steps on; NULL reads as empty.
std::string_view view(sqlite3_stmt* row, int column) {
    // The text is fetched before the byte count, so the count matches the text as SQLite converted
    // it. The view can hold bytes past a NUL.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column)))
                : std::string_view();
}

// The column is read as a count of seconds, so a start stored as decimal text comes back as its
// number. A NULL reads as 0 under SQLite's rules.
Moment instant(sqlite3_stmt* row, int column) {
    return Moment(std::chrono::seconds(sqlite3_column_int64(row, column)));
}

// Rows of kAllEvents and kEventsInRange, whose columns come in the order of Event's fields.
EventStore::EventView eventViewOf(sqlite3_stmt* row) {
    return {.id = view(row, 0),
            .start = instant(row, 1),
            .end = instant(row, 2),
            .category = view(row, 3),
            .name = view(row, 4),
            // Every reader (screens, command line, export) sees the description this one way.
            .description = textRules::descriptionOf(view(row, 5)),
            .people = view(row, 6),
            .place = view(row, 7),
            .lastModified = view(row, 8)};
}

// Copies every view into owned strings, so the Event outlives the row it came from. The category
// text goes through Category::fromStored.
Event eventOf(const EventStore::EventView& e) {
    return {.id = std::string(e.id),
            .start = e.start,
            .end = e.end,
            .category = Category::fromStored(e.category),
            .name = std::string(e.name),
            .description = std::string(e.description),
            .people = std::string(e.people),
            .place = std::string(e.place),
            .lastModified = std::string(e.lastModified)};
}

Goal goalOf(sqlite3_stmt* row) {
    return {.id = std::string(view(row, 0)),
            .deadline = std::string(view(row, 1)),
            .title = std::string(view(row, 2)),
            .state = view(row, 3) == stateText(GoalState::Achieved) ? GoalState::Achieved : GoalState::Open};
}

void bindText(sqlite3_stmt* statement, int index, std::string_view value) {
    // The length is passed, so the view need not end in a NUL. SQLITE_TRANSIENT makes SQLite take
    // its own copy, so the view may end right after the bind.
    sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

void bindInstant(sqlite3_stmt* statement, int index, Moment value) {
    // Bound as a 64-bit count of seconds. A TEXT column stores it as its decimal text.
    sqlite3_bind_int64(statement, index, value.time_since_epoch().count());
}

// Binds the six texts in the column order category, name, description, people, place and
// lastModified, from parameter `first`. That is 4 for an insert, 3 for an update and 4 for a
// filled slot's earlier record.
void bindEventTexts(sqlite3_stmt* s, const Event& e, int first) {
    bindText(s, first, e.category.storedName());
    bindText(s, first + 1, e.name);
    bindText(s, first + 2, e.description);
    bindText(s, first + 3, e.people);
    bindText(s, first + 4, e.place);
    bindText(s, first + 5, e.lastModified);
}

// Binds the half-open range [from, until) to ?1 and ?2. The lambda holds copies of both instants,
// so it stays usable after the caller's arguments are gone.
std::function<void(sqlite3_stmt*)> range(Moment from, Moment until) {
    return [from, until](sqlite3_stmt* s) {
        bindInstant(s, 1, from);
        bindInstant(s, 2, until);
    };
}

// The binder for statements without parameters.
const std::function<void(sqlite3_stmt*)> kNothingToBind = [](sqlite3_stmt*) {};

}  // namespace

EventStore::EventStore() = default;

EventStore::EventStore(std::filesystem::path file) : StoreConnection(std::move(file)) {}

EventStore::~EventStore() = default;

// One store for the whole process, built on first use at the standard file.
EventStore& EventStore::instance() {
    static EventStore store;
    return store;
}

// SQLite leaves autocommit mode only between BEGIN and COMMIT or ROLLBACK. With no connection
// there is no transaction.
bool EventStore::inTransaction() const { return db() && sqlite3_get_autocommit(db()) == 0; }

void EventStore::setChangeObserver(std::function<void()> observer) {
    std::lock_guard guard(lock());
    changeObserver_ = std::move(observer);
}

bool EventStore::isAvailable() {
    std::lock_guard guard(lock());
    return ensureOpen();
}

// Callers hold the store's lock. A statement that cannot be prepared is reported as a read failure
// with the connection's error code.
sqlite3_stmt* EventStore::prepared(const char* sql) {
    if (!ensureOpen()) throw StoreError(Kind::Unavailable, filePath(), openError());
    sqlite3_stmt* statement = this->statement(sql);
    if (!statement) throw failure(sqlite3_errcode(db()), Kind::ReadFailed);
    return statement;
}

StoreError EventStore::failure(int status, Kind readOrWrite) const {
    // With a connection, its last error message says more than the generic text of the status
    // code.
    const std::string reason = db() ? sqlite3_errmsg(db()) : sqlite3_errstr(status);
    return StoreError(StoreError::kindOf(status, readOrWrite), filePath(), reason);
}

void EventStore::each(const char* sql, const std::function<void(sqlite3_stmt*)>& bind,
                      const std::function<void(sqlite3_stmt*)>& row) {
    // The lock is held for the whole read, so no other thread steps or resets this statement while
    // rows are handed out.
    std::lock_guard guard(lock());
    sqlite3_stmt* query = prepared(sql);
    bind(query);
    int status = SQLITE_ROW;
    try {
        while ((status = sqlite3_step(query)) == SQLITE_ROW) row(query);
    } catch (...) {
        // The statement is reset even when the callback throws, so it never stays halfway through
        // a read.
        sqlite3_reset(query);
        throw;
    }
    sqlite3_reset(query);
    // Anything but the end of the rows (a damaged page, an input/output error)
    // means the rows read so far are not the whole answer.
    if (status != SQLITE_DONE) throw failure(status, Kind::ReadFailed);
}

// Answers the first non-NULL value of the first column and ignores later rows. For example,
// count(*) gives 0, while max() over no rows gives NULL and so nothing.
std::optional<long long> EventStore::single(const char* sql, const std::function<void(sqlite3_stmt*)>& bind) {
    std::optional<long long> value;
    each(sql, bind, [&value](sqlite3_stmt* row) {
        if (!value && sqlite3_column_type(row, 0) != SQLITE_NULL) value = sqlite3_column_int64(row, 0);
    });
    return value;
}

// Unlike prepared, which serves the reads, a statement that fails to prepare here is reported as a
// write failure.
int EventStore::write(const char* sql, const std::function<void(sqlite3_stmt*)>& bind) {
    std::lock_guard guard(lock());
    if (!ensureOpen()) throw StoreError(Kind::Unavailable, filePath(), openError());
    sqlite3_stmt* change = statement(sql);
    if (!change) throw failure(sqlite3_errcode(db()), Kind::WriteFailed);
    bind(change);
    const int status = sqlite3_step(change);
    if (status != SQLITE_DONE) {
        // The error is built before the reset, so its message is the one this step left on the
        // connection.
        const StoreError error = failure(status, Kind::WriteFailed);
        sqlite3_reset(change);
        throw error;
    }
    sqlite3_reset(change);
    // sqlite3_changes counts the rows changed by the last completed statement on the connection,
    // which here is this one. An update or delete with an unknown identifier gives 0.
    return sqlite3_changes(db());
}

std::vector<Event> EventStore::allEvents() {
    std::vector<Event> events;
    // Each view is copied at once, because its texts end when the visitor returns.
    visitAllEvents([&events](const EventView& e) { events.push_back(eventOf(e)); });
    return events;
}

std::vector<Event> EventStore::eventsStartingBetween(Moment from, Moment until) {
    std::vector<Event> events;
    visitEventsStartingBetween(from, until, [&events](const EventView& e) { events.push_back(eventOf(e)); });
    return events;
}

void EventStore::visitAllEvents(const EventVisitor& visit) {
    each(kAllEvents, kNothingToBind, [&visit](sqlite3_stmt* row) { visit(eventViewOf(row)); });
}

void EventStore::visitEventsStartingBetween(Moment from, Moment until, const EventVisitor& visit) {
    each(kEventsInRange, range(from, until), [&visit](sqlite3_stmt* row) { visit(eventViewOf(row)); });
}

// Only start, category and name are filled in, so end stays at the epoch and the other texts stay
// empty.
void EventStore::visitCategoriesStartingBetween(Moment from, Moment until, const EventVisitor& visit) {
    each(kCategoriesInRange, range(from, until), [&visit](sqlite3_stmt* row) {
        visit({.id = {}, .start = instant(row, 0), .category = view(row, 1), .name = view(row, 2)});
    });
}

// The changes a person makes, each journaled in its own transaction.

void EventStore::insertEvent(const Event& e) {
    // The journal entry is recorded after the insert and in the same transaction. If the insert
    // throws, nothing is journaled and the transaction rolls back.
    journaled([&] {
        putEvent(e);
        journal_.recordSlot(SlotChange::written(e));
    });
}

void EventStore::updateEvent(const Event& e) {
    journaled([&] {
        // An event moved to another start leaves its old slot empty, unless
        // another event of that start stays there.
        std::optional<Moment> before;
        // The old start must be read before the rewrite, because afterwards the row holds the new
        // one. It is read only when the journal has joined.
        if (journal_.joined()) before = startOf(e.id);
        // No row had this identifier, so nothing changed and nothing is journaled.
        if (rewriteEvent(e) == 0) return;
        journal_.recordSlot(SlotChange::written(e));
        // Instants are whole seconds, so [before, before + 1s) holds exactly the events of that
        // start. Moving an event from 9:00 to 9:30 with nothing else at 9:00 journals 9:30 written
        // and 9:00 cleared.
        if (before && *before != e.start && eventsStartingBetween(*before, *before + std::chrono::seconds(1)).empty())
            journal_.recordSlot(SlotChange::cleared(*before));
    });
}

int EventStore::removeEventsStartingBetween(Moment from, Moment until) {
    // An empty or reversed range removes nothing and opens no transaction.
    if (from >= until) return 0;
    int removed = 0;
    journaled([&] {
        // The starts are read inside the removal's transaction: no other
        // writer adds one between the read and the removal.
        const std::vector<Moment> starts = journal_.joined() ? startsBetween(from, until) : std::vector<Moment>();
        removed = eraseEventsStartingBetween(from, until);
        for (const Moment start : starts) journal_.recordSlot(SlotChange::cleared(start));
    });
    return removed;
}

int EventStore::removeEvent(std::string_view id) {
    int removed = 0;
    journaled([&] {
        // The start is read before the erase, because afterwards the row is gone and startOf would
        // find nothing.
        const std::optional<Moment> start = journal_.joined() ? startOf(id) : std::nullopt;
        removed = eraseEvent(id);
        if (removed == 0 || !start) return;
        // The slot holds what is left there, or nothing.
        const std::vector<Event> left = eventsStartingBetween(*start, *start + std::chrono::seconds(1));
        journal_.recordSlot(left.empty() ? SlotChange::cleared(*start) : SlotChange::written(left.front()));
    });
    return removed;
}

void EventStore::insertGoal(const Goal& g) {
    journaled([&] {
        putGoal(g);
        journal_.recordGoal(g);
    });
}

void EventStore::updateGoal(const Goal& g) {
    journaled([&] {
        // Only an update that found the goal is journaled.
        if (rewriteGoal(g) > 0) journal_.recordGoal(g);
    });
}

int EventStore::removeGoal(std::string_view goalId) {
    int removed = 0;
    journaled([&] {
        removed = eraseGoal(goalId);
        // Zero means no goal had that identifier, so the journal records nothing.
        if (removed > 0) journal_.recordGoalRemoved(goalId);
    });
    return removed;
}

// The statements themselves.

void EventStore::putEvent(const Event& e) {
    write(kInsertEvent, [&e](sqlite3_stmt* s) {
        bindText(s, 1, e.id);
        bindInstant(s, 2, e.start);
        bindInstant(s, 3, e.end);
        bindEventTexts(s, e, 4);
    });
}

int EventStore::rewriteEvent(const Event& e) {
    return write(kUpdateEvent, [&e](sqlite3_stmt* s) {
        bindInstant(s, 1, e.start);
        bindInstant(s, 2, e.end);
        bindEventTexts(s, e, 3);
        // The identifier goes last to ?9, the WHERE clause, matching the placeholders of
        // kUpdateEvent.
        bindText(s, 9, e.id);
    });
}

int EventStore::eraseEventsStartingBetween(Moment from, Moment until) {
    // An empty or reversed range runs no statement at all.
    if (from >= until) return 0;
    return write(kRemoveEventsInRange, range(from, until));
}

std::vector<Moment> EventStore::startsBetween(Moment from, Moment until) {
    std::vector<Moment> starts;
    each(kStartsInRange, range(from, until), [&starts](sqlite3_stmt* row) { starts.push_back(instant(row, 0)); });
    return starts;
}

std::optional<Moment> EventStore::startOf(std::string_view eventId) {
    // Nothing when no event has that identifier, since the query then yields no row.
    const auto seconds = single(kStartOfEvent, [eventId](sqlite3_stmt* s) { bindText(s, 1, eventId); });
    if (!seconds) return std::nullopt;
    return Moment(std::chrono::seconds(*seconds));
}

int EventStore::eraseEvent(std::string_view id) {
    return write(kRemoveEvent, [id](sqlite3_stmt* s) { bindText(s, 1, id); });
}

// The running record's own tables: where a record runs on this machine, not
// the record itself (the slots it fills are written as recording writes them).

std::optional<RunningEntry> EventStore::runningEntry() {
    // The lock is held across the table check and the row read, so no other thread of this store
    // writes between them.
    std::lock_guard guard(lock());
    // A missing running_record table means no entry, not a read failure.
    if (single(kRunningTableExists, kNothingToBind).value_or(0) == 0) return std::nullopt;
    std::optional<RunningEntry> entry;
    // The WHERE one = 1 clause yields one row at most, so `entry` is set once or stays empty.
    each(kRunningEntry, kNothingToBind, [&entry](sqlite3_stmt* row) {
        entry = RunningEntry{.start = instant(row, 0),
                             .category = Category::fromStored(view(row, 1)),
                             .name = std::string(view(row, 2)),
                             .description = std::string(view(row, 3)),
                             .people = std::string(view(row, 4)),
                             .place = std::string(view(row, 5)),
                             .overlap = sqlite3_column_int(row, 6) ? Overlap::WriteOver : Overlap::KeepRecorded,
                             .lookedAtUntil = instant(row, 7),
                             .stoppedItselfAt = sqlite3_column_type(row, 8) == SQLITE_NULL
                                                    ? std::nullopt
                                                    : std::optional<Moment>(instant(row, 8))};
    });
    return entry;
}

void EventStore::putRunningEntry(const RunningEntry& e) {
    write(kPutRunningEntry, [&e](sqlite3_stmt* s) {
        bindInstant(s, 1, e.start);
        bindText(s, 2, e.category.storedName());
        bindText(s, 3, e.name);
        bindText(s, 4, e.description);
        bindText(s, 5, e.people);
        bindText(s, 6, e.place);
        // The overlap is stored as 1 for WriteOver and 0 for KeepRecorded. runningEntry reads any
        // nonzero value as WriteOver.
        sqlite3_bind_int(s, 7, e.overlap == Overlap::WriteOver ? 1 : 0);
        bindInstant(s, 8, e.lookedAtUntil);
        if (e.stoppedItselfAt)
            bindInstant(s, 9, *e.stoppedItselfAt);
        else
            sqlite3_bind_null(s, 9);
    });
}

void EventStore::removeRunningEntry() {
    // The lock is held across both deletes, so no other thread of this store runs between them.
    std::lock_guard guard(lock());
    write(kRemoveRunningEntry, kNothingToBind);
    write(kRemoveFilledSlots, kNothingToBind);
}

std::vector<FilledSlot> EventStore::filledSlots() {
    std::vector<FilledSlot> slots;
    each(kFilledSlots, kNothingToBind, [&slots](sqlite3_stmt* row) {
        FilledSlot slot{.eventId = std::string(view(row, 0)), .start = instant(row, 1), .before = std::nullopt};
        // A nonzero written_over means the slot held a record before. That record's texts sit in
        // the later columns, and its end is not kept.
        if (sqlite3_column_int(row, 2))
            slot.before = Event{.id = slot.eventId,
                                .start = slot.start,
                                .end = {},
                                .category = Category::fromStored(view(row, 3)),
                                .name = std::string(view(row, 4)),
                                .description = std::string(view(row, 5)),
                                .people = std::string(view(row, 6)),
                                .place = std::string(view(row, 7)),
                                .lastModified = std::string(view(row, 8))};
        slots.push_back(std::move(slot));
    });
    return slots;
}

void EventStore::addFilledSlot(const FilledSlot& slot) {
    write(kAddFilledSlot, [&slot](sqlite3_stmt* s) {
        bindText(s, 1, slot.eventId);
        bindInstant(s, 2, slot.start);
        // The written_over flag is 1 only with an earlier record. Otherwise parameters 4 to 9,
        // which bindEventTexts would fill, are bound to NULL.
        sqlite3_bind_int(s, 3, slot.before ? 1 : 0);
        if (slot.before) {
            bindEventTexts(s, *slot.before, 4);
        } else {
            for (int column = 4; column <= 9; ++column) sqlite3_bind_null(s, column);
        }
    });
}

void EventStore::removeFilledSlot(std::string_view eventId) {
    write(kRemoveFilledSlot, [eventId](sqlite3_stmt* s) { bindText(s, 1, eventId); });
}

void EventStore::putGoal(const Goal& g) {
    write(kInsertGoal, [&g](sqlite3_stmt* s) {
        bindText(s, 1, g.id);
        bindText(s, 2, g.deadline);
        bindText(s, 3, g.title);
        bindText(s, 4, stateText(g.state));
    });
}

int EventStore::rewriteGoal(const Goal& g) {
    return write(kUpdateGoal, [&g](sqlite3_stmt* s) {
        bindText(s, 1, g.deadline);
        bindText(s, 2, g.title);
        bindText(s, 3, stateText(g.state));
        bindText(s, 4, g.id);
    });
}

int EventStore::eraseGoal(std::string_view goalId) {
    return write(kRemoveGoal, [goalId](sqlite3_stmt* s) { bindText(s, 1, goalId); });
}

std::optional<Goal> EventStore::goal(std::string_view goalId) {
    std::optional<Goal> found;
    each(
        kGoalById, [goalId](sqlite3_stmt* s) { bindText(s, 1, goalId); },
        [&found](sqlite3_stmt* row) {
            // Only the first matching row is kept.
            if (!found) found = goalOf(row);
        });
    return found;
}

void EventStore::execute(const char* sql) {
    std::lock_guard guard(lock());
    if (!ensureOpen()) throw StoreError(Kind::Unavailable, filePath(), openError());
    // sqlite3_exec runs each statement in `sql` in turn and stops at the first that fails.
    const int status = sqlite3_exec(db(), sql, nullptr, nullptr, nullptr);
    if (status != SQLITE_OK) throw failure(status, Kind::WriteFailed);
}

std::vector<Goal> EventStore::goals(GoalState state) {
    std::vector<Goal> goals;
    each(
        kGoalsInState, [state](sqlite3_stmt* s) { bindText(s, 1, stateText(state)); },
        [&goals](sqlite3_stmt* row) { goals.push_back(goalOf(row)); });
    return goals;
}

long long EventStore::allocateEventId(long long counter) {
    return allocate(counter, "event", kEventIdInUse, kHighestEventId);
}

long long EventStore::allocateGoalId(long long counter) {
    return allocate(counter, "goal", kGoalIdInUse, kHighestGoalId);
}

// Say the counter is 41, the stored highest is 40 and no row uses 42: the answer is 42. If 42 is
// already taken, for example by a synced record, the answer jumps past the highest identifier in
// use: 58 when that is 57.
long long EventStore::allocate(long long counter, std::string_view kind, const char* inUse, const char* highestInUse) {
    constexpr long long kMost = std::numeric_limits<long long>::max();
    std::lock_guard guard(lock());
    // Inside a transaction no other writer moves the highest given: it is read
    // once and written back once, at the commit.
    const bool inTransaction = db() && sqlite3_get_autocommit(db()) == 0;
    // A reference into the member, so the value given here carries over to the next call in the
    // same transaction.
    std::optional<long long>& given = kind == "event" ? givenEvents_ : givenGoals_;
    // In a transaction the stored highest is read only once. For example, two allocations in one
    // batch give 42 and then 43, even though nothing has been written back yet.
    if (!given || !inTransaction)
        given = single(kHighestGiven, [kind](sqlite3_stmt* s) { bindText(s, 1, kind); }).value_or(0);
    // Above the counter and above whatever this store gave before: the
    // preferences may have been set aside, or come from another machine.
    long long above = std::max({counter, 0LL, *given});
    // above + 1 is formed only below the largest long long, so it cannot overflow.
    if (above < kMost) {
        const std::string next = std::to_string(above + 1);
        // Only the next candidate is checked. If it is taken, the answer jumps above every
        // identifier in use instead of probing one at a time.
        if (single(inUse, [&next](sqlite3_stmt* s) { bindText(s, 1, next); }).value_or(0) != 0)
            above = std::max(above, single(highestInUse, kNothingToBind).value_or(0));
    }
    if (above >= kMost)
        throw StoreError(Kind::WriteFailed, filePath(),
                         "every identifier up to " + std::to_string(kMost) + " has been given");
    given = above + 1;
    // Outside a transaction the highest is stored at once. Inside one, finish stores it before
    // COMMIT, and a rollback discards it.
    if (!inTransaction)
        writeHighestGiven();
    else
        givenToWrite_ = true;
    return above + 1;
}

void EventStore::writeHighestGiven() {
    for (const auto& [kind, given] :
         {std::pair<std::string_view, std::optional<long long>>{"event", givenEvents_}, {"goal", givenGoals_}}) {
        if (!given) continue;
        write(kRaiseHighestGiven, [kind = kind, value = *given](sqlite3_stmt* s) {
            bindText(s, 1, kind);
            sqlite3_bind_int64(s, 2, value);
        });
    }
    givenToWrite_ = false;
}

void EventStore::begin() {
    // performBatch calls this under the store's lock.
    if (!ensureOpen()) throw StoreError(Kind::Unavailable, filePath(), openError());
    // The cached identifiers and flags are cleared before BEGIN, so nothing from an earlier
    // transaction carries over.
    givenEvents_.reset();
    givenGoals_.reset();
    givenToWrite_ = false;
    changedHere_ = false;
    journal_.transactionBegins();
    // BEGIN IMMEDIATE takes the write lock at once. Another connection's write therefore cannot
    // slip between this transaction's reads and writes.
    const int status = sqlite3_exec(db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (status != SQLITE_OK) throw failure(status, Kind::WriteFailed);
}

void EventStore::finish() {
    try {
        // Pending identifiers and the journal are written inside the transaction. If either fails,
        // everything rolls back together.
        if (givenToWrite_) writeHighestGiven();
        journal_.beforeCommit();
    } catch (...) {
        rollBack();
        throw;
    }
    const int status = sqlite3_exec(db(), "COMMIT", nullptr, nullptr, nullptr);
    if (status == SQLITE_OK) {
        // The flag is cleared before the observer runs. The observer is called only when a change
        // made here committed, and the lock is still held.
        const bool changed = std::exchange(changedHere_, false);
        if (changed && changeObserver_) changeObserver_();
        return;
    }
    // The error is built before the rollback, so its message is the one COMMIT left.
    const StoreError error = failure(status, Kind::WriteFailed);
    rollBack();
    throw error;
}

void EventStore::rollBack() {
    givenEvents_.reset();
    givenGoals_.reset();
    givenToWrite_ = false;
    changedHere_ = false;
    journal_.rolledBack();
    // ROLLBACK is sent only while a transaction is still open, because some SQLite errors already
    // end it on their own.
    if (sqlite3_get_autocommit(db()) == 0) sqlite3_exec(db(), "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace tolvane::model
