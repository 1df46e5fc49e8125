#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/StoreConnection.h"
#include "model/StoreError.h"
#include "model/Types.h"

namespace tolvane::model {

// Every statement the program runs on events and goals. Values are bound as
// statement parameters, so whatever a user types is stored exactly as typed.
//
// Reads throw StoreError when the store cannot be opened or read: a partial or
// empty answer would pass for days without records. Writes answer SQLite's
// result code: 0 on success, SQLITE_CANTOPEN when the store could not be
// opened, the failing statement's code otherwise; failureReason() says why.
class EventStore : public StoreConnection {
public:
    // An event's texts as the store holds them, handed over while a read goes
    // on: the views end when the visitor returns. For reads of many records
    // that need no copy of each.
    struct EventView {
        std::string_view id, start, end, category, name, description, people, place, lastModified;
    };
    using EventVisitor = std::function<void(const EventView&)>;

    static EventStore& instance();

    std::vector<Event> allEvents();
    // The events with start ≤ start text ≤ end − 1.
    std::vector<Event> eventsStartingBetween(std::string_view start, std::string_view end);
    // The same rows in the same order, one at a time.
    void visitAllEvents(const EventVisitor& visit);
    void visitEventsStartingBetween(std::string_view start, std::string_view end, const EventVisitor& visit);
    // Of the same rows in the same order only the start, category and name
    // (the other views are empty): what totals of many days need.
    void visitCategoriesStartingBetween(std::string_view start, std::string_view end, const EventVisitor& visit);
    int insertEvent(const Event& event);
    int updateEvent(const Event& event);
    // Removes the events with start ≤ start text ≤ end − 1 (the slots of that
    // range); `removed` says how many rows went.
    int removeEventsStartingBetween(std::string_view start, std::string_view end, int& removed);

    // A goal's state is stored in isAchieve: "0" while open, "1" once achieved.
    int insertGoal(const Goal& goal);
    int updateGoal(const Goal& goal);
    std::vector<Goal> goals(GoalState state);

    // The highest identifier in use, when any row has one.
    std::optional<long long> highestEventId();
    std::optional<long long> highestGoalId();
    // The identifier to give next, above a counter: counter + 1 unless that is
    // taken, else above the highest in use. Inside a transaction (performBatch)
    // no other writer can take it before the insert.
    long long nextEventId(long long counter);
    long long nextGoalId(long long counter);

    // Why the last write, begin or commit failed.
    const std::string& failureReason() const { return failureReason_; }

    // Whether the store opens; openError() then says why not.
    bool isAvailable();

    // Runs `work` as one transaction under the store's lock: all of its writes
    // land together or none does. `work` answers whether to commit.
    // A StoreError thrown by `work` rolls back and passes on.
    template <typename Work>
    bool performBatch(Work&& work) {
        std::lock_guard guard(lock());
        if (!begin()) return false;
        bool commit = false;
        try {
            commit = work();
        } catch (...) {
            finish(false);
            throw;
        }
        return finish(commit);
    }

private:
    bool begin();
    bool finish(bool commit);
    int write(const char* sql, std::initializer_list<std::string_view> values);
    // Hands each result row to `row`; throws when the rows stop short of the end.
    void each(const char* sql, std::initializer_list<std::string_view> values,
              const std::function<void(sqlite3_stmt*)>& row);
    // `each` over the rows with start ≤ start text ≤ end − 1: `sql` for the
    // non-negative ones, `negativeSql` for the ones before 1970.
    void eachStartingBetween(const char* sql, const char* negativeSql, std::string_view start, std::string_view end,
                             const std::function<void(sqlite3_stmt*)>& row);
    // Each result row made into a Row by `rowOf`.
    template <typename Row>
    std::vector<Row> read(const char* sql, std::initializer_list<std::string_view> values, Row (*rowOf)(sqlite3_stmt*));
    // The first column of the first row, if any.
    std::optional<long long> single(const char* sql, std::initializer_list<std::string_view> values);
    long long nextFree(long long counter, const char* inUse, const std::function<std::optional<long long>()>& highest);
    // The statement, ready to bind; throws when the store does not open.
    sqlite3_stmt* prepared(const char* sql);
    StoreError failure(int status) const;

    std::string failureReason_;
};

}  // namespace tolvane::model
