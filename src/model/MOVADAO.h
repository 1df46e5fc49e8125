#pragma once

#include <optional>
#include <string_view>

#include "model/TBBaseDAO.h"
#include "model/Types.h"

namespace tolvane::model {

// Every statement the program runs on events and goals. Values are bound as
// statement parameters, so whatever a user types is stored exactly as typed.
//
// Reads answer an empty list when the store cannot be read. Writes answer
// SQLite's result code: 0 on success, SQLITE_CANTOPEN when the store could not
// be opened, the failing statement's code otherwise.
class MOVADAO : public TBBaseDAO {
public:
    static MOVADAO& instance();

    Records getEventsByDate();
    // The event records with start ≤ start text ≤ end − 1.
    Records getEventsByDateWithOneMonth(std::string_view start, std::string_view end);
    int insertEventsByDate(const Record& event);
    int updateEventsByEventId(const Record& event);

    int insertMarkByDate(const Record& goal);
    int updateMarkByEventId(const Record& goal);
    // Goals whose isAchieve is "0" (open) or "1" (achieved).
    Records getMarkAll(std::string_view state);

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
