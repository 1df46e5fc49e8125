#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/RunningEntry.h"
#include "model/StoreConnection.h"
#include "model/StoreError.h"
#include "model/SyncJournal.h"
#include "model/Types.h"

namespace tolvane::model {

// Every statement the program runs on events and goals. Values are bound as
// statement parameters, so whatever a user types is stored exactly as typed.
//
// Instants are compared as numbers, here and only here: a start is the
// integer value of its stored text, read through one expression
// (StoreSchema.h) that an index covers. Reads and writes alike throw
// StoreError when the store cannot be opened, read or written: a partial or
// empty answer would pass for days without records, and a write that did not
// land must never look like one that did.
//
// Every change of the record goes through insertEvent, updateEvent,
// removeEventsStartingBetween, removeEvent, insertGoal, updateGoal and
// removeGoal, and each of them writes it to the sync journal in the change's
// own transaction (a store that never synced has no journal, and the journal
// does nothing). The running record's own tables are this machine's alone.
class EventStore : public StoreConnection {
public:
    EventStore();
    // A store at a file of its own beside the standard one, which must exist:
    // a second store in one process (the tests and benchmarks of sync).
    explicit EventStore(std::filesystem::path file);
    ~EventStore() override;

    // An event as the store holds it, handed over while a read goes on: the
    // texts end when the visitor returns. For reads of many records that need
    // no copy of each.
    struct EventView {
        std::string_view id;
        Moment start{}, end{};
        std::string_view category, name, description, people, place, lastModified;
    };
    using EventVisitor = std::function<void(const EventView&)>;

    // The widest range of starts, for a read of everything in order.
    static constexpr Moment kEarliest = Moment(std::chrono::seconds(std::numeric_limits<long long>::min()));
    static constexpr Moment kLatest = Moment(std::chrono::seconds(std::numeric_limits<long long>::max()));

    static EventStore& instance();

    // Every event, in the order the store keeps them.
    std::vector<Event> allEvents();
    // The events that start at or after `from` and before `until`, earliest
    // first; among events of one start, in the order they were stored.
    std::vector<Event> eventsStartingBetween(Moment from, Moment until);
    void visitAllEvents(const EventVisitor& visit);
    void visitEventsStartingBetween(Moment from, Moment until, const EventVisitor& visit);
    // Of the same rows in the same order only the start, category and name
    // (the other texts are empty): what totals of many days need.
    void visitCategoriesStartingBetween(Moment from, Moment until, const EventVisitor& visit);

    void insertEvent(const Event& event);
    // Rewrites the event with the same identifier.
    void updateEvent(const Event& event);
    // Removes the events that start at or after `from` and before `until`;
    // answers how many went.
    int removeEventsStartingBetween(Moment from, Moment until);

    // Removes the event with that identifier; answers how many went (0 or 1).
    int removeEvent(std::string_view id);

    // The running record (table running_record, one row at most); nothing
    // when none runs, or when the store lacks the table (one opened where it
    // could not be added: nothing can have started there).
    std::optional<RunningEntry> runningEntry();
    // Puts the entry in place of whatever was there.
    void putRunningEntry(const RunningEntry& entry);
    // The entry and the slots it filled.
    void removeRunningEntry();
    // The slots the running record wrote (table running_slot), earliest first.
    std::vector<FilledSlot> filledSlots();
    void addFilledSlot(const FilledSlot& slot);
    void removeFilledSlot(std::string_view eventId);

    // A goal's state is stored in isAchieve: "0" while open, "1" once achieved.
    void insertGoal(const Goal& goal);
    void updateGoal(const Goal& goal);
    // Removes the goal with that identifier; answers how many went (0 or 1).
    // Its identifier is not given again.
    int removeGoal(std::string_view goalId);
    std::vector<Goal> goals(GoalState state);
    // The goal with that identifier, open or achieved.
    std::optional<Goal> goal(std::string_view goalId);

    // The identifier to give a new event or goal, above `counter` (the
    // preference that numbers them) and above every identifier this store
    // ever gave, whatever became of the preference. Call it inside the
    // write's transaction (performBatch): the store keeps the number as given,
    // and no other writer can take it before the insert.
    long long allocateEventId(long long counter);
    long long allocateGoalId(long long counter);

    // Whether the store opens; openError() then says why not.
    bool isAvailable();

    // The store's side of sync: its identity, its journal, where its folder's files were read to.
    SyncJournal& journal() { return journal_; }
    // Called after each commit of a change made here through the writes
    // above (not the merge of a sync), on the thread that made it, while the
    // store is still held: the window syncs after every save through it,
    // whatever screen saved.
    void setChangeObserver(std::function<void()> observer);

    // Runs `work` as one transaction under the store's lock: all of its writes
    // land together or none does. `work` answers whether to commit; the answer
    // is returned. A StoreError thrown by `work` rolls back and passes on; a
    // transaction that cannot begin or commit throws one too.
    template <typename Work>
    bool performBatch(Work&& work) {
        std::lock_guard guard(lock());
        begin();
        bool commit = false;
        try {
            commit = work();
        } catch (...) {
            rollBack();
            throw;
        }
        if (!commit) {
            rollBack();
            return false;
        }
        finish();
        return true;
    }

private:
    // The journal runs its statements on this store's connection, under its
    // lock, and lays changes from elsewhere over the store with the writes
    // below, which journal nothing.
    friend class SyncJournal;

    bool inTransaction() const;
    // Runs a change with its journal in one transaction: the caller's, or one of its own.
    template <typename Change>
    void journaled(Change&& change) {
        std::lock_guard guard(lock());
        if (inTransaction()) {
            change();
            changedHere_ = true;
            return;
        }
        performBatch([&] {
            change();
            changedHere_ = true;
            return true;
        });
    }
    void putEvent(const Event& event);
    int rewriteEvent(const Event& event);
    int eraseEventsStartingBetween(Moment from, Moment until);
    int eraseEvent(std::string_view id);
    void putGoal(const Goal& goal);
    int rewriteGoal(const Goal& goal);
    int eraseGoal(std::string_view goalId);
    std::optional<Moment> startOf(std::string_view eventId);
    // The starts of the events in a range, each once.
    std::vector<Moment> startsBetween(Moment from, Moment until);
    // Runs statements that take no values (the journal's tables made); throws when they fail.
    void execute(const char* sql);

    void begin();
    void finish();
    void rollBack();
    // Runs a statement that changes the store; answers how many rows it changed.
    int write(const char* sql, const std::function<void(sqlite3_stmt*)>& bind);
    // Hands each result row to `row`; throws when the rows stop short of the end.
    void each(const char* sql, const std::function<void(sqlite3_stmt*)>& bind,
              const std::function<void(sqlite3_stmt*)>& row);
    std::optional<long long> single(const char* sql, const std::function<void(sqlite3_stmt*)>& bind);
    long long allocate(long long counter, std::string_view kind, const char* inUse, const char* highestInUse);
    void writeHighestGiven();
    // The statement, ready to bind; throws when the store does not open.
    sqlite3_stmt* prepared(const char* sql);
    StoreError failure(int status, StoreError::Kind readOrWrite) const;

    // The highest identifiers given, as the running transaction knows them.
    std::optional<long long> givenEvents_, givenGoals_;
    bool givenToWrite_ = false;
    SyncJournal journal_{*this};
    bool changedHere_ = false;  // in the running transaction
    std::function<void()> changeObserver_;
};

}  // namespace tolvane::model
