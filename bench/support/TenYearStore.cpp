/*
 * Fills a store with ten years of generated records and makes scratch folders for the benchmarks.
 * fillTenYears points TOLVANE_HOME at the given home before taking the store instance, writes one
 * record for every free slot of every day inside a single performBatch call, then closes the
 * connection. It answers the number of rows it inserted.
 */
#include "support/TenYearStore.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "model/Calendar.h"
#include "model/EventStore.h"
#include "model/Slots.h"

namespace tolvane::bench {

namespace cal = model::calendar;

std::size_t fillTenYears(const std::filesystem::path& home, model::Moment lastDay) {
    const auto& kinds = model::Category::kMenuOrder;
    ::setenv("TOLVANE_HOME", home.c_str(), 1);
    model::EventStore& store = model::EventStore::instance();
    long long id = 0;
    std::size_t rows = 0;
    store.performBatch([&] {
        // Starting 3652 days before lastDay and including lastDay itself, this covers 3653 days.
        for (model::Moment day = cal::addDays(lastDay, -3652); day <= lastDay; day = cal::addDays(day, 1)) {
            for (const model::SlotRow& slot : model::slots::freeSlots(day)) {
                // Ids count up from 1 across all days. That makes them unique, and they also drive
                // the category and name choices below.
                ++id;
                // The category cycles through the first five entries of kMenuOrder by id % 5, so
                // ids 1 to 5 take entries 1, 2, 3, 4, 0. Names repeat every 97 ids.
                store.insertEvent({.id = std::to_string(id),
                                   .start = slot.start,
                                   .end = slot.end,
                                   .category = kinds[static_cast<std::size_t>(id % 5)],
                                   .name = "事项 " + std::to_string(id % 97),
                                   .description = "",
                                   .people = "",
                                   .place = "",
                                   .lastModified = "2026-01-01 00:00:00 +0000"});
                ++rows;
            }
        }
        return true;
    });
    store.closeConnection();
    return rows;
}

std::filesystem::path temporaryHome(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    // mkdtemp replaces the trailing XXXXXX of the pattern in place, so each call makes a new
    // folder.
    return ::mkdtemp(pattern.data());
}

}  // namespace tolvane::bench
