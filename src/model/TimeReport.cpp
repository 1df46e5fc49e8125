#include "model/TimeReport.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>

#include "model/Calendar.h"
#include "model/EventStore.h"
#include "model/Slots.h"

namespace tolvane::model::TimeReport {

namespace {

// One stored record of the range, reduced to what the report counts.
struct Counted {
    long long start = 0;
    int category = 0;  // into the report's categories, or -1 for none
    int name = 0;      // into the names seen
};

// The instant a timestamp text names, when it is written the way the program
// writes timestamps: a slot shows a record only when the texts are the same.
std::optional<long long> exactStamp(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    if ((text[0] == '0' && text.size() > 1) || text[0] == '+') return std::nullopt;
    if (text[0] == '-' && (text.size() == 1 || text[1] == '0')) return std::nullopt;
    return value;
}

}  // namespace

Report tally(EventStore& store, Moment firstDay, Moment lastDay) {
    Report report;
    for (std::string_view category : slots::kCategories) report.categories.push_back({std::string(category), 0});
    // Every instant a slot of the range starts at, from the day list's own slots.
    std::vector<long long> slotStarts = slots::slotStartsOfDays(firstDay, lastDay);
    report.days = static_cast<int>(slotStarts.size() / slots::kSlotCount);
    report.slots = report.days * slots::kSlotCount;
    if (report.days == 0) return report;
    std::sort(slotStarts.begin(), slotStarts.end());
    slotStarts.erase(std::unique(slotStarts.begin(), slotStarts.end()), slotStarts.end());

    // The records of the range in the order the day list reads them, each
    // kept when its start is a slot's, with its category and name numbered.
    std::vector<Counted> counted;
    std::unordered_map<std::string, int> nameNumbers;
    std::vector<std::string_view> names;
    const std::string from = calendar::stampAt("7:00", firstDay);
    const std::string to = std::to_string(calendar::timestampValue(calendar::stampAt("23:59", lastDay)) + 1);
    store.visitCategoriesStartingBetween(from, to, [&](const EventStore::EventView& event) {
        const auto start = exactStamp(event.start);
        if (!start || !std::binary_search(slotStarts.begin(), slotStarts.end(), *start)) return;  // shows nowhere
        int category = -1;
        if (!event.category.empty()) {
            const auto known = std::find_if(report.categories.begin(), report.categories.end(),
                                            [&](const Line& line) { return line.label == event.category; });
            category = static_cast<int>(known - report.categories.begin());
            if (known == report.categories.end()) report.categories.push_back({std::string(event.category), 0});
        }
        auto [number, added] = nameNumbers.try_emplace(std::string(event.name), static_cast<int>(names.size()));
        if (added) names.push_back(number->first);
        counted.push_back({*start, category, number->second});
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
    std::sort(report.categories.begin() + slots::kCategories.size(), report.categories.end(), byLabel);
    report.categories.erase(std::remove_if(report.categories.begin() + slots::kCategories.size(),
                                           report.categories.end(), [](const Line& line) { return line.slots == 0; }),
                            report.categories.end());
    for (std::size_t i = 0; i < names.size(); ++i)
        if (nameSlots[i] > 0) report.names.push_back({std::string(names[i]), nameSlots[i]});
    std::sort(report.names.begin(), report.names.end(),
              [](const Line& a, const Line& b) { return a.slots != b.slots ? a.slots > b.slots : a.label < b.label; });
    return report;
}

}  // namespace tolvane::model::TimeReport
