// Feeds arbitrary bytes to the three import readers: the program's own JSON and
// CSV export and Timewarrior's export. Whatever the bytes, a reader answers a
// plan or a reason; a plan holds only records on a slot of the day with texts
// that are UTF-8, a category of the five and a name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/EventImport.h"
#include "model/Slots.h"
#include "platform/JsonReader.h"

namespace {

using namespace tolvane;

void check(const model::EventImport::Reading& reading) {
    if (!reading.plan) {
        if (reading.error.empty()) std::abort();
        return;
    }
    for (const auto& record : reading.plan->records) {
        if (!model::slots::isCategory(record.texts.category) || record.texts.name.empty()) std::abort();
        if (!platform::JsonReader::isUtf8(record.texts.name) || !platform::JsonReader::isUtf8(record.texts.description))
            std::abort();
        if (record.slot.start.empty() || record.slot.start >= record.slot.end) std::abort();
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
    check(model::EventImport::readTimewarrior(bytes, "无效工作", now));
    return 0;
}
