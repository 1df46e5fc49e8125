// Feeds arbitrary bytes to the three import readers: the program's own JSON and
// CSV export and Timewarrior's export. Whatever the bytes, a reader answers a
// plan or a reason; a plan holds only records on a slot of the day with texts
// that are UTF-8, a category of the five and a name.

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

void check(const model::EventImport::Reading& reading) {
    if (!reading.plan) {
        if (reading.error.empty()) std::abort();
        return;
    }
    for (const auto& record : reading.plan->records) {
        if (!record.texts.category.isKnown() || model::textRules::isBlank(record.texts.name)) std::abort();
        if (!platform::JsonReader::isUtf8(record.texts.name) || !platform::JsonReader::isUtf8(record.texts.description))
            std::abort();
        // A slot with time of its own day, and the record's times are the slot's.
        if (record.slot.start >= record.slot.end) std::abort();
        if (!model::slots::slotStartingAt(record.slot.start, model::calendar::dateOf(record.slot.start))) std::abort();
        if (record.texts.start != record.slot.start || record.texts.end != record.slot.end) std::abort();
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
    check(model::EventImport::readOwnJson(bytes, now));
    check(model::EventImport::readOwnCsv(bytes, now));
    check(model::EventImport::readTimewarrior(bytes, model::Category::Kind::Wasted, now));
    return 0;
}
