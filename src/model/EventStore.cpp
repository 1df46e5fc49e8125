#include "model/EventStore.h"

#include <sqlite3.h>
#include <string>
#include <vector>

#include "model/Calendar.h"

namespace tolvane::model {

namespace {

constexpr const char* kAllEvents =
    "SELECT eventId, start, end, category, name, description, actor, location, lastmodify FROM event";
constexpr const char* kEventsInRange =
    "SELECT eventId, start, end, category, name, description, actor, location, lastmodify FROM event "
    "WHERE start BETWEEN ?1 AND ?2";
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

std::string_view stateText(GoalState state) { return state == GoalState::Achieved ? "1" : "0"; }

// A column's text; NULL reads as empty.
std::string text(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column))) : std::string();
}

// Rows of kAllEvents and kEventsInRange, whose columns come in the order of Event's fields.
Event eventOf(sqlite3_stmt* row) {
    return {.id = text(row, 0),
            .start = text(row, 1),
            .end = text(row, 2),
            .category = text(row, 3),
            .name = text(row, 4),
            .description = text(row, 5),
            .people = text(row, 6),
            .place = text(row, 7),
            .lastModified = text(row, 8)};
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

template <typename Row>
std::vector<Row> EventStore::read(const char* sql, std::initializer_list<std::string_view> values,
                                  Row (*rowOf)(sqlite3_stmt*)) {
    std::lock_guard guard(lock());
    std::vector<Row> rows;
    if (!ensureOpen()) return rows;
    sqlite3_stmt* query = statement(sql);
    if (!query) return rows;
    bind(query, values);
    while (sqlite3_step(query) == SQLITE_ROW) rows.push_back(rowOf(query));
    sqlite3_reset(query);
    return rows;
}

int EventStore::write(const char* sql, std::initializer_list<std::string_view> values) {
    std::lock_guard guard(lock());
    if (!ensureOpen()) return SQLITE_CANTOPEN;
    sqlite3_stmt* change = statement(sql);
    if (!change) return sqlite3_errcode(db());
    bind(change, values);
    const int status = sqlite3_step(change);
    sqlite3_reset(change);
    return status == SQLITE_DONE ? SQLITE_OK : status;
}

std::vector<Event> EventStore::allEvents() { return read(kAllEvents, {}, eventOf); }

std::vector<Event> EventStore::eventsStartingBetween(std::string_view start, std::string_view end) {
    const std::string last = std::to_string(calendar::timestampValue(end) - 1);
    return read(kEventsInRange, {start, last}, eventOf);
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

std::optional<long long> EventStore::highest(const char* sql) {
    std::lock_guard guard(lock());
    if (!ensureOpen()) return std::nullopt;
    sqlite3_stmt* query = statement(sql);
    if (!query || sqlite3_step(query) != SQLITE_ROW || sqlite3_column_type(query, 0) == SQLITE_NULL) {
        if (query) sqlite3_reset(query);
        return std::nullopt;
    }
    const long long value = sqlite3_column_int64(query, 0);
    sqlite3_reset(query);
    return value;
}

std::optional<long long> EventStore::highestEventId() { return highest(kHighestEventId); }
std::optional<long long> EventStore::highestGoalId() { return highest(kHighestGoalId); }

bool EventStore::begin() {
    if (!ensureOpen()) return false;
    return sqlite3_exec(db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool EventStore::finish(bool commit) {
    if (commit && sqlite3_exec(db(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    sqlite3_exec(db(), "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

}  // namespace tolvane::model
