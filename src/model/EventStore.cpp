#include "model/EventStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "model/Calendar.h"

namespace tolvane::model {

namespace {

constexpr const char* kAllEvents =
    "SELECT eventId, start, end, category, name, description, actor, location, lastmodify FROM event";
// Starts are stored as text and the index on them orders them as text, which is
// number order only among texts of one length: each query stays within one.
constexpr const char* kEventsInRange =
    "SELECT eventId, start, end, category, name, description, actor, location, lastmodify FROM event "
    "WHERE start BETWEEN ?1 AND ?2 AND length(start) = length(?1)";
// Days before 1970 have negative starts, whose text order runs backwards.
constexpr const char* kEventsInNegativeRange =
    "SELECT eventId, start, end, category, name, description, actor, location, lastmodify FROM event "
    "WHERE start > '-' AND start < '.' AND CAST(start AS INTEGER) BETWEEN ?1 AND ?2 "
    "ORDER BY CAST(start AS INTEGER), rowid";
// The same rows as the two above, in the same order, with only what totals count.
constexpr const char* kCategoriesInRange =
    "SELECT start, category, name FROM event WHERE start BETWEEN ?1 AND ?2 AND length(start) = length(?1)";
constexpr const char* kCategoriesInNegativeRange =
    "SELECT start, category, name FROM event "
    "WHERE start > '-' AND start < '.' AND CAST(start AS INTEGER) BETWEEN ?1 AND ?2 "
    "ORDER BY CAST(start AS INTEGER), rowid";
constexpr const char* kInsertEvent =
    "INSERT INTO main.event (eventId, start, end, category, name, description, actor, location, lastmodify) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
constexpr const char* kUpdateEvent =
    "UPDATE main.event SET start = ?1, end = ?2, category = ?3, name = ?4, description = ?5, actor = ?6, "
    "location = ?7, lastmodify = ?8 WHERE eventId = ?9";
constexpr const char* kRemoveEventsInRange = "DELETE FROM main.event WHERE start BETWEEN ?1 AND ?2";
constexpr const char* kInsertGoal =
    "INSERT INTO main.target (goalId, achieveTime, goalTitle, isAchieve) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kUpdateGoal =
    "UPDATE main.target SET achieveTime = ?1, goalTitle = ?2, isAchieve = ?3 WHERE goalId = ?4";
constexpr const char* kGoalsInState =
    "SELECT goalId, achieveTime, goalTitle, isAchieve FROM target WHERE isAchieve = ?1";
constexpr const char* kHighestEventId = "SELECT max(CAST(eventId AS INTEGER)) FROM event";
constexpr const char* kHighestGoalId = "SELECT max(CAST(goalId AS INTEGER)) FROM target";
constexpr const char* kEventIdInUse = "SELECT count(*) FROM event WHERE eventId = ?1";
constexpr const char* kGoalIdInUse = "SELECT count(*) FROM target WHERE goalId = ?1";

std::string_view stateText(GoalState state) { return state == GoalState::Achieved ? "1" : "0"; }

// A column's text; NULL reads as empty.
std::string text(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column))) : std::string();
}

// A column's text without a copy, valid until the statement steps on; NULL reads as empty.
std::string_view view(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column)))
                : std::string_view();
}

// Rows of kAllEvents and kEventsInRange, whose columns come in the order of Event's fields.
EventStore::EventView eventViewOf(sqlite3_stmt* row) {
    return {.id = view(row, 0),
            .start = view(row, 1),
            .end = view(row, 2),
            .category = view(row, 3),
            .name = view(row, 4),
            .description = view(row, 5),
            .people = view(row, 6),
            .place = view(row, 7),
            .lastModified = view(row, 8)};
}

Event eventOf(const EventStore::EventView& e) {
    return {.id = std::string(e.id),
            .start = std::string(e.start),
            .end = std::string(e.end),
            .category = std::string(e.category),
            .name = std::string(e.name),
            .description = std::string(e.description),
            .people = std::string(e.people),
            .place = std::string(e.place),
            .lastModified = std::string(e.lastModified)};
}

// Rows of kGoalsInState.
Goal goalOf(sqlite3_stmt* row) {
    return {.id = text(row, 0),
            .deadline = text(row, 1),
            .title = text(row, 2),
            .state = text(row, 3) == stateText(GoalState::Achieved) ? GoalState::Achieved : GoalState::Open};
}

void bind(sqlite3_stmt* statement, std::initializer_list<std::string_view> values) {
    int index = 1;
    for (std::string_view value : values)
        sqlite3_bind_text(statement, index++, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

}  // namespace

EventStore& EventStore::instance() {
    static EventStore store;
    return store;
}

bool EventStore::isAvailable() {
    std::lock_guard guard(lock());
    return ensureOpen();
}

void EventStore::each(const char* sql, std::initializer_list<std::string_view> values,
                      const std::function<void(sqlite3_stmt*)>& row) {
    std::lock_guard guard(lock());
    sqlite3_stmt* query = prepared(sql);
    bind(query, values);
    int status = SQLITE_ROW;
    try {
        while ((status = sqlite3_step(query)) == SQLITE_ROW) row(query);
    } catch (...) {
        sqlite3_reset(query);
        throw;
    }
    sqlite3_reset(query);
    // Anything but the end of the rows (a damaged page, an input/output error)
    // means the rows read so far are not the whole answer.
    if (status != SQLITE_DONE) throw failure(status);
}

template <typename Row>
std::vector<Row> EventStore::read(const char* sql, std::initializer_list<std::string_view> values,
                                  Row (*rowOf)(sqlite3_stmt*)) {
    std::vector<Row> rows;
    each(sql, values, [&](sqlite3_stmt* query) { rows.push_back(rowOf(query)); });
    return rows;
}

int EventStore::write(const char* sql, std::initializer_list<std::string_view> values) {
    std::lock_guard guard(lock());
    if (!ensureOpen()) {
        failureReason_ = openError();
        return SQLITE_CANTOPEN;
    }
    sqlite3_stmt* change = statement(sql);
    if (!change) {
        failureReason_ = sqlite3_errmsg(db());
        return sqlite3_errcode(db());
    }
    bind(change, values);
    const int status = sqlite3_step(change);
    if (status != SQLITE_DONE) failureReason_ = sqlite3_errmsg(db());
    sqlite3_reset(change);
    return status == SQLITE_DONE ? SQLITE_OK : status;
}

std::vector<Event> EventStore::allEvents() {
    std::vector<Event> events;
    visitAllEvents([&events](const EventView& e) { events.push_back(eventOf(e)); });
    return events;
}

std::vector<Event> EventStore::eventsStartingBetween(std::string_view start, std::string_view end) {
    std::vector<Event> events;
    visitEventsStartingBetween(start, end, [&events](const EventView& e) { events.push_back(eventOf(e)); });
    return events;
}

void EventStore::visitAllEvents(const EventVisitor& visit) {
    each(kAllEvents, {}, [&visit](sqlite3_stmt* row) { visit(eventViewOf(row)); });
}

void EventStore::visitEventsStartingBetween(std::string_view start, std::string_view end, const EventVisitor& visit) {
    eachStartingBetween(kEventsInRange, kEventsInNegativeRange, start, end,
                        [&visit](sqlite3_stmt* query) { visit(eventViewOf(query)); });
}

void EventStore::visitCategoriesStartingBetween(std::string_view start, std::string_view end,
                                                const EventVisitor& visit) {
    eachStartingBetween(kCategoriesInRange, kCategoriesInNegativeRange, start, end, [&visit](sqlite3_stmt* query) {
        visit({.start = view(query, 0), .category = view(query, 1), .name = view(query, 2)});
    });
}

void EventStore::eachStartingBetween(const char* sql, const char* negativeSql, std::string_view start,
                                     std::string_view end, const std::function<void(sqlite3_stmt*)>& row) {
    const long long first = calendar::timestampValue(start), last = calendar::timestampValue(end) - 1;
    if (first < 0) each(negativeSql, {std::to_string(first), std::to_string(std::min(last, -1LL))}, row);
    // One query per count of digits, in rising order; a day crosses a new count
    // of digits only on a handful of dates in history.
    for (long long low = std::max(first, 0LL); low <= last;) {
        long long ceiling = 9;
        while (ceiling < low) ceiling = ceiling * 10 + 9;
        const long long high = std::min(last, ceiling);
        each(sql, {std::to_string(low), std::to_string(high)}, row);
        if (high == last) break;
        low = high + 1;
    }
}

int EventStore::insertEvent(const Event& e) {
    return write(kInsertEvent,
                 {e.id, e.start, e.end, e.category, e.name, e.description, e.people, e.place, e.lastModified});
}

int EventStore::updateEvent(const Event& e) {
    return write(kUpdateEvent,
                 {e.start, e.end, e.category, e.name, e.description, e.people, e.place, e.lastModified, e.id});
}

int EventStore::removeEventsStartingBetween(std::string_view start, std::string_view end, int& removed) {
    std::lock_guard guard(lock());
    removed = 0;
    const std::string last = std::to_string(calendar::timestampValue(end) - 1);
    const int status = write(kRemoveEventsInRange, {start, last});
    if (status == SQLITE_OK) removed = sqlite3_changes(db());
    return status;
}

int EventStore::insertGoal(const Goal& g) {
    return write(kInsertGoal, {g.id, g.deadline, g.title, stateText(g.state)});
}

int EventStore::updateGoal(const Goal& g) {
    return write(kUpdateGoal, {g.deadline, g.title, stateText(g.state), g.id});
}

std::vector<Goal> EventStore::goals(GoalState state) { return read(kGoalsInState, {stateText(state)}, goalOf); }

std::optional<long long> EventStore::single(const char* sql, std::initializer_list<std::string_view> values) {
    std::lock_guard guard(lock());
    sqlite3_stmt* query = prepared(sql);
    bind(query, values);
    const int status = sqlite3_step(query);
    std::optional<long long> value;
    if (status == SQLITE_ROW && sqlite3_column_type(query, 0) != SQLITE_NULL) value = sqlite3_column_int64(query, 0);
    sqlite3_reset(query);
    if (status != SQLITE_ROW && status != SQLITE_DONE) throw failure(status);
    return value;
}

std::optional<long long> EventStore::highestEventId() { return single(kHighestEventId, {}); }
std::optional<long long> EventStore::highestGoalId() { return single(kHighestGoalId, {}); }

long long EventStore::nextEventId(long long counter) {
    return nextFree(counter, kEventIdInUse, [this] { return highestEventId(); });
}

long long EventStore::nextGoalId(long long counter) {
    return nextFree(counter, kGoalIdInUse, [this] { return highestGoalId(); });
}

long long EventStore::nextFree(long long counter, const char* inUse,
                               const std::function<std::optional<long long>()>& highest) {
    const long long next = counter + 1;
    if (single(inUse, {std::to_string(next)}).value_or(0) == 0) return next;
    // The counter fell behind the store (preferences reset, or restored from
    // elsewhere): everything above the highest identifier in use is free.
    return std::max(next, highest().value_or(0) + 1);
}

sqlite3_stmt* EventStore::prepared(const char* sql) {
    if (!ensureOpen()) throw StoreError(StoreError::Kind::Unavailable, databasePath(), openError());
    sqlite3_stmt* query = statement(sql);
    if (!query) throw failure(sqlite3_errcode(db()));
    return query;
}

StoreError EventStore::failure(int status) const {
    const std::string reason = db() ? sqlite3_errmsg(db()) : sqlite3_errstr(status);
    return StoreError(StoreError::kindOf(status), databasePath(), reason);
}

bool EventStore::begin() {
    if (!ensureOpen()) {
        failureReason_ = openError();
        return false;
    }
    if (sqlite3_exec(db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    failureReason_ = sqlite3_errmsg(db());
    return false;
}

bool EventStore::finish(bool commit) {
    if (commit && sqlite3_exec(db(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    if (commit) failureReason_ = sqlite3_errmsg(db());
    sqlite3_exec(db(), "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

}  // namespace tolvane::model
