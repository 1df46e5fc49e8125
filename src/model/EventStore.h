#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "model/StoreConnection.h"
#include "model/Types.h"

namespace tolvane::model {

// Every statement the program runs on events and goals. Values are bound as
// statement parameters, so whatever a user types is stored exactly as typed.
//
// Reads answer an empty list when the store cannot be read. Writes answer
// SQLite's result code: 0 on success, SQLITE_CANTOPEN when the store could not
// be opened, the failing statement's code otherwise.
class EventStore : public StoreConnection {
public:
    static EventStore& instance();

    std::vector<Event> allEvents();
    // The events with start ≤ start text ≤ end − 1.
    std::vector<Event> eventsStartingBetween(std::string_view start, std::string_view end);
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

    // Whether the store opens; openError() then says why not.
    bool isAvailable();

    // Runs `work` as one transaction under the store's lock: all of its writes
    // land together or none does. `work` answers whether to commit.
    template <typename Work>
    bool performBatch(Work&& work) {
        std::lock_guard guard(lock());
        if (!begin()) return false;
        const bool commit = work();
        return finish(commit);
    }

private:
    bool begin();
    bool finish(bool commit);
    int write(const char* sql, std::initializer_list<std::string_view> values);
    // Each result row made into a Row by `rowOf`.
    template <typename Row>
    std::vector<Row> read(const char* sql, std::initializer_list<std::string_view> values, Row (*rowOf)(sqlite3_stmt*));
    std::optional<long long> highest(const char* sql);
};

}  // namespace tolvane::model
