#include "model/TimeReport.h"

#include <algorithm>
#include <unordered_map>

#include "model/Calendar.h"
#include "model/EventStore.h"
#include "model/Slots.h"

namespace tolvane::model::TimeReport {

Report tally(EventStore& store, Moment firstDay, Moment lastDay) {
    Report report;
    for (std::string_view category : slots::kCategories) report.categories.push_back({std::string(category), 0});
    const Moment last = calendar::startOfDay(lastDay);
    for (Moment day = calendar::startOfDay(firstDay); day <= last;
         day = calendar::startOfDay(calendar::addDays(day, 1)))
        ++report.days;
    report.slots = report.days * slots::kSlotCount;
    if (report.days == 0) return report;

    const std::string from = calendar::stampAt("7:00", firstDay);
    const std::string to = std::to_string(calendar::timestampValue(calendar::stampAt("23:59", lastDay)) + 1);
    // When several records share a slot the day list shows the one stored last; so does the count.
    std::unordered_map<std::string, Event> shown;
    for (Event& event : store.eventsStartingBetween(from, to)) shown[event.start] = std::move(event);

    std::unordered_map<std::string, int> byCategory, byName;
    for (const auto& [start, event] : shown) {
        if (event.category.empty()) continue;  // shows as free
        ++report.recordedSlots;
        ++byCategory[event.category];
        ++byName[event.name];
    }
    for (Line& line : report.categories) {
        auto found = byCategory.find(line.label);
        if (found == byCategory.end()) continue;
        line.slots = found->second;
        byCategory.erase(found);
    }
    std::vector<Line> others;
    for (const auto& [category, count] : byCategory) others.push_back({category, count});
    std::sort(others.begin(), others.end(), [](const Line& a, const Line& b) { return a.label < b.label; });
    report.categories.insert(report.categories.end(), others.begin(), others.end());
    for (const auto& [name, count] : byName) report.names.push_back({name, count});
    std::sort(report.names.begin(), report.names.end(),
              [](const Line& a, const Line& b) { return a.slots != b.slots ? a.slots > b.slots : a.label < b.label; });
    return report;
}

}  // namespace tolvane::model::TimeReport
