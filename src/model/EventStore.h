#pragma once

#include <optional>
#include <string_view>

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

    Records allEvents();
    // The event records with start ≤ start text ≤ end − 1.
    Records eventsStartingBetween(std::string_view start, std::string_view end);
    int insertEvent(const Record& event);
    int updateEvent(const Record& event);

    int insertGoal(const Record& goal);
    int updateGoal(const Record& goal);
    // Goals whose isAchieve is "0" (open) or "1" (achieved).
    Records goals(std::string_view state);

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
    Records read(const char* sql, std::initializer_list<std::string_view> values,
                 std::initializer_list<const char*> keys);
    std::optional<long long> highest(const char* sql);
};

}  // namespace tolvane::model
