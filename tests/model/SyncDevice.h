#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/Calendar.h"
#include "model/EventImport.h"
#include "model/EventRecorder.h"
#include "model/EventRemoval.h"
#include "model/EventStore.h"
#include "model/GoalBook.h"
#include "model/Slots.h"
#include "model/StoreSync.h"
#include "platform/Preferences.h"

namespace tolvane::testsupport {

inline std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The slots the sync tests record in: slot n is slot n % 34 of the n / 34-th
// day after 2026-12-01, in the zone in use.
inline model::Date syncDay(int slot) {
    return model::calendar::addDays(model::Date{std::chrono::year(2026), std::chrono::month(12), std::chrono::day(1)},
                                    slot / model::slots::kSlotCount);
}
inline model::SlotEdge slotEdge(int slot) { return model::SlotEdge(slot % model::slots::kSlotCount); }
inline model::Moment slotStart(int slot) { return model::slots::edgeInstant(slotEdge(slot), syncDay(slot)); }

// The tables of a store file, as another program opening it would see them.
inline std::vector<std::string> tablesOf(const std::filesystem::path& file) {
    std::vector<std::string> tables;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, "SELECT name || ': ' || coalesce(sql, '') FROM sqlite_master ORDER BY name", -1, &query,
                           nullptr);
        while (sqlite3_step(query) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return tables;
}

// What a store holds, without its local identifiers, in a fixed order.
struct StoreContent {
    std::vector<std::vector<std::string>> events;
    std::vector<std::vector<std::string>> goals;
    bool operator==(const StoreContent&) const = default;
};

inline StoreContent contentOf(model::EventStore& store) {
    StoreContent content;
    for (const model::Event& e : store.allEvents())
        content.events.push_back({std::to_string(e.start.time_since_epoch().count()),
                                  std::to_string(e.end.time_since_epoch().count()),
                                  std::string(e.category.storedName()), e.name, e.description, e.people, e.place,
                                  e.lastModified});
    std::sort(content.events.begin(), content.events.end(), [](const auto& a, const auto& b) {
        return std::stoll(a[0]) != std::stoll(b[0]) ? std::stoll(a[0]) < std::stoll(b[0]) : a < b;
    });
    for (const model::GoalState state : {model::GoalState::Open, model::GoalState::Achieved})
        for (const model::Goal& goal : store.goals(state))
            content.goals.push_back({goal.deadline, goal.title, goal.state == model::GoalState::Achieved ? "1" : "0"});
    std::sort(content.goals.begin(), content.goals.end());
    return content;
}

// One machine for the sync tests: a copy of the seed database in a folder of
// its own, its own store object on it, its own preferences, and a wall clock
// the test sets. Its changes go through the program's own write paths
// (recording, import, removal, the goal book), which journal them.
class SyncDevice {
public:
    explicit SyncDevice(const std::filesystem::path& folder) : folder_(folder) {
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::filesystem::path(TOLVANE_TEST_RESOURCES) / "MOVA.sqlite", storePath());
        store_ = std::make_unique<model::EventStore>(storePath());
        store_->journal().setWallClock([this] { return wall; });
        preferences_ = std::make_unique<platform::Preferences>(folder_ / "tolvane.plist");
    }
    SyncDevice(const SyncDevice&) = delete;
    SyncDevice& operator=(const SyncDevice&) = delete;

    std::filesystem::path storePath() const { return folder_ / "MOVA.sqlite"; }
    model::EventStore& store() { return *store_; }
    platform::Preferences& preferences() { return *preferences_; }
    std::string identity() { return store_->journal().device(); }

    // The wall clock of this machine, in milliseconds; it moves only when told.
    std::int64_t wall = 1'800'000'000'000;
    model::Moment now() const { return model::Moment(std::chrono::seconds(wall / 1000)); }

    // Lets go of the file (to copy or replace it); the next use opens it again.
    void close() { store_->closeConnection(); }

    // Records one slot as the editor's ✓ does.
    void record(int slot, const std::string& name, const std::string& category = "高效工作",
                const std::string& place = "") {
        model::EventRecorder::EventDraft draft;
        draft.day = syncDay(slot);
        draft.from = slotEdge(slot);
        draft.to = model::SlotEdge(slotEdge(slot).index() + 1);
        draft.name = name;
        draft.category = model::Category::fromStored(category);
        draft.place = place;
        ASSERT_TRUE(model::EventRecorder::recordEvent(*store_, *preferences_, draft, now()).saved());
    }

    // Many slots from `first` on in one transaction, as an import writes them.
    void recordMany(int first, int count, const std::string& name) {
        model::EventImport::Plan plan;
        for (int i = 0; i < count; ++i) {
            const std::vector<model::SlotRow> rows =
                model::slots::slotsBetween(syncDay(first + i), slotEdge(first + i),
                                           model::SlotEdge(slotEdge(first + i).index() + 1));
            if (rows.empty()) continue;
            model::EventImport::Record record;
            record.slots = {rows.front()};
            record.texts.category = model::Category::fromStored("高效工作");
            record.texts.name = name + std::to_string(i);
            record.texts.lastModified = model::EventRecorder::lastModifyText(now());
            plan.records.push_back(std::move(record));
        }
        model::EventImport::apply(*store_, *preferences_, plan, model::EventImport::Existing::Replace);
    }

    void clear(int slot) {
        model::EventRemoval::removeSlots(*store_, syncDay(slot), slotEdge(slot),
                                         model::SlotEdge(slotEdge(slot).index() + 1));
    }

    // Adds a goal; answers its local goalId.
    std::string addGoal(const std::string& title, const std::string& deadline = "2027年01月01日前") {
        const auto result = model::GoalBook::addGoal(*store_, *preferences_, deadline, title);
        EXPECT_TRUE(result.saved());
        return result.goalId;
    }
    void editGoal(const std::string& goalId, const std::string& title) {
        model::GoalBook::editGoal(*store_, goalId, "2027年02月01日前", title);
    }
    void markDone(const std::string& goalId) { model::GoalBook::markDone(*store_, goalId); }
    void deleteGoal(const std::string& goalId) { model::GoalBook::deleteGoal(*store_, goalId); }

    model::SyncReport sync(const std::filesystem::path& syncFolder) {
        return model::StoreSync(*store_, syncFolder, *preferences_).run();
    }

    using Content = StoreContent;
    Content content() { return contentOf(*store_); }

    // The names of the recorded slots, earliest first.
    std::vector<std::string> names() {
        std::vector<std::string> names;
        for (const model::Event& e : store_->eventsStartingBetween(model::EventStore::kEarliest,
                                                                   model::EventStore::kLatest))
            names.push_back(e.name);
        return names;
    }
    // The events of one slot.
    std::vector<model::Event> eventsOf(int slot) {
        return store_->eventsStartingBetween(slotStart(slot), slotStart(slot) + std::chrono::seconds(1));
    }

private:
    std::filesystem::path folder_;
    std::unique_ptr<model::EventStore> store_;
    std::unique_ptr<platform::Preferences> preferences_;
};

}  // namespace tolvane::testsupport
