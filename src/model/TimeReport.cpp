#include "model/TimeReport.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "model/Calendar.h"
#include "model/EventStore.h"
#include "model/Slots.h"

namespace tolvane::model::TimeReport {

namespace {

// One stored record of the range, reduced to what the report counts.
struct Counted {
    Moment start{};
    int category = 0;  // into the report's categories, or -1 for none
    int name = 0;      // into the names seen
};

}  // namespace

Report tally(EventStore& store, Moment firstDay, Moment lastDay) {
    Report report;
    for (const Category::Kind kind : Category::kMenuOrder)
        report.categories.push_back({std::string(storedNameOf(kind)), 0});
    const Date first = calendar::dateOf(firstDay), last = calendar::dateOf(lastDay);
    if (std::chrono::sys_days(first) > std::chrono::sys_days(last)) return report;
    report.days = static_cast<int>((std::chrono::sys_days(last) - std::chrono::sys_days(first)).count() + 1);
    // Every instant a slot of the range starts at, from the day list's own
    // slots; a slot the clocks skip is no time and not counted.
    const std::vector<Moment> slotStarts = slots::slotStartsOfDays(first, last);
    report.slots = static_cast<int>(slotStarts.size());
    if (slotStarts.empty()) return report;

    // The records of the range in the order the day list reads them, each
    // kept when its start is a slot's, with its category and name numbered.
    std::vector<Counted> counted;
    std::unordered_map<std::string, int> nameNumbers;
    std::vector<std::string_view> names;
    store.visitCategoriesStartingBetween(slotStarts.front(), slotStarts.back() + std::chrono::seconds(1),
                                         [&](const EventStore::EventView& event) {
        if (!std::binary_search(slotStarts.begin(), slotStarts.end(), event.start)) return;  // shows nowhere
        int category = -1;
        if (!event.category.empty()) {
            const auto known = std::find_if(report.categories.begin(), report.categories.end(),
                                            [&](const Line& line) { return line.label == event.category; });
            category = static_cast<int>(known - report.categories.begin());
            if (known == report.categories.end()) report.categories.push_back({std::string(event.category), 0});
        }
        auto [number, added] = nameNumbers.try_emplace(std::string(event.name), static_cast<int>(names.size()));
        if (added) names.push_back(number->first);
        counted.push_back({event.start, category, number->second});
    });

    // When several records share a slot the day list shows the one read last; so does the count.
    const auto byStart = [](const Counted& a, const Counted& b) { return a.start < b.start; };
    if (!std::is_sorted(counted.begin(), counted.end(), byStart))
        std::stable_sort(counted.begin(), counted.end(), byStart);
    std::vector<int> nameSlots(names.size(), 0);
    for (std::size_t i = 0; i < counted.size(); ++i) {
        if (i + 1 < counted.size() && counted[i + 1].start == counted[i].start) continue;
        const Counted& shown = counted[i];
        if (shown.category < 0) continue;  // shows as free
        ++report.recordedSlots;
        ++report.categories[static_cast<std::size_t>(shown.category)].slots;
        ++nameSlots[static_cast<std::size_t>(shown.name)];
    }
    // Categories beyond the five, by name; names largest first, then by name.
    const auto byLabel = [](const Line& a, const Line& b) { return a.label < b.label; };
    const auto others = report.categories.begin() + static_cast<std::ptrdiff_t>(Category::kMenuOrder.size());
    std::sort(others, report.categories.end(), byLabel);
    report.categories.erase(std::remove_if(others,
                                           report.categories.end(), [](const Line& line) { return line.slots == 0; }),
                            report.categories.end());
    for (std::size_t i = 0; i < names.size(); ++i)
        if (nameSlots[i] > 0) report.names.push_back({std::string(names[i]), nameSlots[i]});
    std::sort(report.names.begin(), report.names.end(),
              [](const Line& a, const Line& b) { return a.slots != b.slots ? a.slots > b.slots : a.label < b.label; });
    return report;
}

}  // namespace tolvane::model::TimeReport
