#include "model/EventStore.h"

#include <algorithm>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

#include "model/Calendar.h"

namespace tolvane::model {

namespace {

constexpr std::initializer_list<const char*> kEventKeys = {"eventId", "start",       "end",   "category",  "name",
                                                           "description", "actor", "location", "lastmodify"};
constexpr std::initializer_list<const char*> kGoalKeys = {"goalId", "achieveTime", "goalTitle", "isAchieve"};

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
constexpr const char* kInsertGoal =
    "INSERT INTO main.target (goalId, achieveTime, goalTitle, isAchieve) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kUpdateGoal =
    "UPDATE main.target SET achieveTime = ?1, goalTitle = ?2, isAchieve = ?3 WHERE goalId = ?4";
constexpr const char* kGoalsInState = "SELECT goalId, achieveTime, goalTitle, isAchieve FROM target WHERE isAchieve = ?1";
constexpr const char* kHighestEventId = "SELECT max(CAST(eventId AS INTEGER)) FROM event";
constexpr const char* kHighestGoalId = "SELECT max(CAST(goalId AS INTEGER)) FROM target";

std::string_view field(const Record& record, const char* key) {
    auto it = record.find(key);
    return it == record.end() ? std::string_view() : std::string_view(it->second);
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

Records EventStore::read(const char* sql, std::initializer_list<std::string_view> values,
                      std::initializer_list<const char*> keys) {
    std::lock_guard guard(lock());
    Records rows;
    if (!ensureOpen()) return rows;
    sqlite3_stmt* query = statement(sql);
    if (!query) return rows;
    bind(query, values);
    std::vector<std::pair<std::string_view, int>> sortedKeys;
    for (const char* key : keys) sortedKeys.emplace_back(key, static_cast<int>(sortedKeys.size()));
    std::sort(sortedKeys.begin(), sortedKeys.end());
    while (sqlite3_step(query) == SQLITE_ROW) {
        Record row;
        // Keys go in in sorted order, so each one is appended at the end of the map.
        for (const auto& [key, column] : sortedKeys) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query, column));
            const int size = sqlite3_column_bytes(query, column);
            row.emplace_hint(row.end(), key, text ? std::string(text, static_cast<std::size_t>(size)) : std::string());
        }
        rows.push_back(std::move(row));
    }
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

Records EventStore::allEvents() { return read(kAllEvents, {}, kEventKeys); }

Records EventStore::eventsStartingBetween(std::string_view start, std::string_view end) {
    const std::string last = std::to_string(calendar::timestampValue(end) - 1);
    return read(kEventsInRange, {start, last}, kEventKeys);
}

int EventStore::insertEvent(const Record& e) {
    return write(kInsertEvent, {field(e, "eventId"), field(e, "start"), field(e, "end"), field(e, "category"),
                                field(e, "name"), field(e, "description"), field(e, "actor"), field(e, "location"),
                                field(e, "lastmodify")});
}

int EventStore::updateEvent(const Record& e) {
    return write(kUpdateEvent, {field(e, "start"), field(e, "end"), field(e, "category"), field(e, "name"),
                                field(e, "description"), field(e, "actor"), field(e, "location"),
                                field(e, "lastmodify"), field(e, "eventId")});
}

int EventStore::insertGoal(const Record& g) {
    return write(kInsertGoal, {field(g, "goalId"), field(g, "achieveTime"), field(g, "goalTitle"), field(g, "isAchieve")});
}

int EventStore::updateGoal(const Record& g) {
    return write(kUpdateGoal, {field(g, "achieveTime"), field(g, "goalTitle"), field(g, "isAchieve"), field(g, "goalId")});
}

Records EventStore::goals(std::string_view state) { return read(kGoalsInState, {state}, kGoalKeys); }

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
