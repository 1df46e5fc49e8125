// Feeds arbitrary bytes to the import readers: the program's own JSON and CSV
// export and Timewarrior's export. Whatever the bytes, a reader answers the
// records or a reason; a record lies on slots of its day (or, starting on no
// slot boundary, at its own times) with texts that are UTF-8, a category of
// the five and a name. Read in pieces of a few bytes, as a pipe may hand them
// over, the bytes give the very same answer as read whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/Calendar.h"
#include "model/EventImport.h"
#include "model/Slots.h"
#include "model/TextRules.h"
#include "platform/JsonReader.h"

namespace {

using namespace tolvane;
namespace EventImport = model::EventImport;

bool sameRecords(const EventImport::Reading& a, const EventImport::Reading& b) {
    if (a.error != b.error || a.plan.has_value() != b.plan.has_value()) return false;
    if (!a.plan) return true;
    if (a.plan->records.size() != b.plan->records.size()) return false;
    for (std::size_t i = 0; i < a.plan->records.size(); ++i) {
        const auto& x = a.plan->records[i];
        const auto& y = b.plan->records[i];
        if (x.texts != y.texts || x.slots != y.slots || x.placement != y.placement)
            return false;
    }
    return true;
}

void check(const EventImport::Reading& reading) {
    if (!reading.plan) {
        if (reading.error.empty()) std::abort();
        return;
    }
    for (const auto& record : reading.plan->records) {
        if (!record.texts.category.isKnown() || model::textRules::isBlank(record.texts.name)) std::abort();
        if (!platform::JsonReader::isUtf8(record.texts.name) || !platform::JsonReader::isUtf8(record.texts.description))
            std::abort();
        if (record.placement == EventImport::Placement::OwnTimes) {
            if (record.slots.size() != 1 || record.slots[0].start >= record.slots[0].end) std::abort();
            if (model::slots::slotStartingAt(record.slots[0].start, model::calendar::dateOf(record.slots[0].start)))
                std::abort();
            continue;
        }
        // Slots with time of their own day, in order.
        for (std::size_t i = 0; i < record.slots.size(); ++i) {
            const auto& slot = record.slots[i];
            if (slot.start >= slot.end) std::abort();
            if (i > 0 && record.slots[i - 1].start >= slot.start) std::abort();
            if (!model::slots::slotStartingAt(slot.start, model::calendar::dateOf(slot.start))) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("TZ", "Asia/Shanghai", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const model::Moment now{std::chrono::seconds(1777852800)};
    const EventImport::Options own{.format = EventImport::Format::Own, .fallbackCategory = {}, .now = now};
    const EventImport::Options timewarrior{
        .format = EventImport::Format::Timewarrior, .fallbackCategory = model::Category::Kind::Wasted, .now = now};
    for (const auto& options : {own, timewarrior}) {
        const auto whole = EventImport::read(bytes, options);
        check(whole);
        if (!sameRecords(whole, EventImport::read(bytes, options, 1 + size % 7))) std::abort();
    }
    return 0;
}
