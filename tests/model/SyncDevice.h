#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "model/StoreSync.h"
#include "model/SyncJournal.h"
#include "platform/Preferences.h"

namespace tolvane::testsupport {

inline std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One machine's store for the sync tests: a copy of the seed database in a
// folder of its own, its own preferences, its own connection, and a wall clock
// the test sets. Local writes go the way the store's writes go once they
// record into the journal: the row and the journal in one transaction.
class SyncDevice {
public:
    explicit SyncDevice(const std::filesystem::path& folder) : folder_(folder) {
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::filesystem::path(TOLVANE_TEST_RESOURCES) / "MOVA.sqlite", storePath());
        open();
    }
    ~SyncDevice() { sqlite3_close(db_); }
    SyncDevice(const SyncDevice&) = delete;
    SyncDevice& operator=(const SyncDevice&) = delete;

    std::filesystem::path storePath() const { return folder_ / "MOVA.sqlite"; }
    sqlite3* db() const { return db_; }
    platform::Preferences& preferences() { return *preferences_; }

    // The wall clock of this machine, in milliseconds; it moves only when told.
    std::int64_t wall = 1'800'000'000'000;  // after the lastmodify of what it records
    model::SyncJournal::WallClock clock() {
        return [this] { return wall; };
    }

    void open() {
        ASSERT_EQ(sqlite3_open_v2(storePath().c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(db_, 5000);
        preferences_ = std::make_unique<platform::Preferences>(folder_ / "tolvane.plist");
    }
    void close() {
        sqlite3_close(db_);
        db_ = nullptr;
    }

    // Records one slot (start and end in seconds) as recording does.
    void record(std::int64_t start, const std::string& name, const std::string& category = "高效工作",
                const std::string& place = "") {
        model::SlotChange slot{.start = start,
                               .kind = model::ChangeKind::Written,
                               .end = start + 1800,
                               .category = category,
                               .name = name,
                               .description = "",
                               .actor = "",
                               .location = place,
                               .lastModify = "2026-12-01 02:00:00 +0000"};
        write([&](model::SyncJournal& journal) {
            const std::string startText = std::to_string(start);
            if (run("UPDATE event SET end = ?2, category = ?3, name = ?4, location = ?5, lastmodify = ?6 WHERE start = ?1",
                    {startText, std::to_string(slot.end), category, name, place, slot.lastModify}) == 0) {
                long long id = preferences_->integer("countPage") + 1;
                while (count("SELECT count(*) FROM event WHERE eventId = ?1", {std::to_string(id)})) ++id;
                run("INSERT INTO event (eventId, start, end, category, name, description, actor, location, lastmodify) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, '', '', ?6, ?7)",
                    {std::to_string(id), startText, std::to_string(slot.end), category, name, place, slot.lastModify});
                preferences_->raiseInteger("countPage", id);
            }
            journal.recordSlot(slot);
        });
    }

    // Many slots recorded in one transaction, as an import does.
    void recordMany(std::int64_t first, int count, const std::string& name) {
        write([&](model::SyncJournal& journal) {
            long long id = preferences_->integer("countPage");
            for (int i = 0; i < count; ++i) {
                const std::int64_t start = first + 1800 * i;
                while (this->count("SELECT count(*) FROM event WHERE eventId = ?1", {std::to_string(++id)})) {}
                model::SlotChange slot{.start = start,
                                       .kind = model::ChangeKind::Written,
                                       .end = start + 1800,
                                       .category = "高效工作",
                                       .name = name + std::to_string(i),
                                       .description = "",
                                       .actor = "",
                                       .location = "",
                                       .lastModify = "2026-12-01 02:00:00 +0000"};
                run("INSERT INTO event (eventId, start, end, category, name, description, actor, location, lastmodify) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, '', '', '', ?6)",
                    {std::to_string(id), std::to_string(start), std::to_string(slot.end), slot.category, slot.name,
                     slot.lastModify});
                journal.recordSlot(slot);
            }
            preferences_->raiseInteger("countPage", id);
        });
    }

    void clear(std::int64_t start) {
        write([&](model::SyncJournal& journal) {
            run("DELETE FROM event WHERE start = ?1", {std::to_string(start)});
            model::SlotChange slot;
            slot.start = start;
            slot.kind = model::ChangeKind::Removed;
            journal.recordSlot(slot);
        });
    }

    // Adds a goal; answers its local goalId.
    std::string addGoal(const std::string& title, const std::string& deadline = "2027年01月01日前") {
        std::string goalId;
        write([&](model::SyncJournal& journal) {
            long long id = preferences_->integer("pageMark") + 1;
            while (count("SELECT count(*) FROM target WHERE goalId = ?1", {std::to_string(id)})) ++id;
            goalId = std::to_string(id);
            run("INSERT INTO target (goalId, achieveTime, goalTitle, isAchieve) VALUES (?1, ?2, ?3, '0')",
                {goalId, deadline, title});
            preferences_->raiseInteger("pageMark", id);
            journal.recordGoal(goalId, deadline, title, model::GoalState::Open);
        });
        return goalId;
    }

    void editGoal(const std::string& goalId, const std::string& title, model::GoalState state) {
        write([&](model::SyncJournal& journal) {
            const std::string deadline = "2027年02月01日前";
            if (run("UPDATE target SET achieveTime = ?2, goalTitle = ?3, isAchieve = ?4 WHERE goalId = ?1",
                    {goalId, deadline, title, state == model::GoalState::Achieved ? "1" : "0"}))
                journal.recordGoal(goalId, deadline, title, state);
        });
    }

    void deleteGoal(const std::string& goalId) {
        write([&](model::SyncJournal& journal) {
            if (run("DELETE FROM target WHERE goalId = ?1", {goalId})) journal.removeGoal(goalId);
        });
    }

    model::SyncReport sync(const std::filesystem::path& syncFolder) {
        return model::StoreSync(db_, syncFolder, *preferences_, clock()).run();
    }

    // What the store holds, without its local identifiers, in a fixed order.
    struct Content {
        std::vector<std::vector<std::string>> events;
        std::vector<std::vector<std::string>> goals;
        bool operator==(const Content&) const = default;
    };
    Content content() const {
        Content content;
        content.events = rows("SELECT start, end, category, name, description, actor, location, lastmodify FROM event "
                              "ORDER BY CAST(start AS INTEGER)");
        content.goals = rows("SELECT achieveTime, goalTitle, isAchieve FROM target");
        std::sort(content.goals.begin(), content.goals.end());
        return content;
    }

    std::vector<std::vector<std::string>> rows(const std::string& sql) const {
        std::vector<std::vector<std::string>> result;
        sqlite3_stmt* query = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &query, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        while (sqlite3_step(query) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(query); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query, i));
                row.emplace_back(text ? text : "");
            }
            result.push_back(std::move(row));
        }
        sqlite3_finalize(query);
        return result;
    }

    int count(const std::string& sql, std::vector<std::string> values = {}) const {
        sqlite3_stmt* query = prepare(sql, values);
        const int result = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int(query, 0) : -1;
        sqlite3_finalize(query);
        return result;
    }

    // Runs a change; answers how many rows it changed.
    int run(const std::string& sql, std::vector<std::string> values) const {
        sqlite3_stmt* change = prepare(sql, values);
        EXPECT_EQ(sqlite3_step(change), SQLITE_DONE) << sqlite3_errmsg(db_);
        sqlite3_finalize(change);
        return sqlite3_changes(db_);
    }

private:
    template <typename Work>
    void write(Work&& work) {
        ASSERT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        {
            model::SyncJournal journal(db_, clock());
            work(journal);
        }
        ASSERT_EQ(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }

    sqlite3_stmt* prepare(const std::string& sql, const std::vector<std::string>& values) const {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        for (std::size_t i = 0; i < values.size(); ++i)
            sqlite3_bind_text(statement, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
        return statement;
    }

    std::filesystem::path folder_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<platform::Preferences> preferences_;
};

}  // namespace tolvane::testsupport
