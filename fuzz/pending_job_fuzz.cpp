// Feeds arbitrary bytes to the record store as the content of its pending-job
// file, through the same reading and filling a session start uses. Whatever
// shape the bytes have, reading must not fail; bytes taken as a pending job must
// fill the store with exactly their records, no more of a kind than the store
// keeps, every one of them writable as JSON, and the store must write them out
// again as a file the reader takes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#include "analytics/TallyInternal.h"
#include "analytics/TallyJsonWriter.h"
#include "platform/PropertyList.h"

namespace {

using tolvane::analytics::TallyInternal;
using tolvane::platform::Value;
using tolvane::platform::ValueArray;
using tolvane::platform::ValueMap;

void check(bool condition) {
    if (!condition) std::abort();
}

const ValueArray* listIn(const ValueMap& dictionary, const char* name) {
    const Value* body = dictionary.find("body");
    if (!body) return nullptr;
    const Value* list = body->asMap().find(name);
    return list ? &list->asArray() : nullptr;
}

void checkSame(const ValueArray& filled, const ValueArray* read) {
    check(read ? filled == *read : filled.empty());
    check(filled.size() <= TallyInternal::kMaxPendingRecords);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The crash-version rule reads the user defaults: give them a home of their own.
    char pattern[] = "/tmp/pending-job-fuzz-XXXXXX";
    const char* home = ::mkdtemp(pattern);
    if (!home) std::abort();
    ::setenv("TOLVANE_HOME", home, 1);
    ::setenv("TOLVANE_LOG", "0", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ValueMap read = TallyInternal::pendingJobFromBytes(bytes);

    TallyInternal store;
    store.fillJobDataFromDictionary(read);
    checkSame(store.launches(), listIn(read, "launch"));
    checkSame(store.terminates(), listIn(read, "terminate"));
    checkSame(store.events(), listIn(read, "event"));
    checkSame(store.ekv(), listIn(read, "ekv"));
    // No crash is recorded in these defaults, so error records never come back.
    check(store.errors().empty());

    if (const auto dictionary = store.toDictionary(false)) {
        check(tolvane::analytics::TallyJsonWriter().stringWithObject(Value(*dictionary)).has_value());
        const auto xml = tolvane::platform::PropertyList::serialize(Value(*dictionary));
        check(xml.has_value());
        check(!TallyInternal::pendingJobFromBytes(*xml).empty());
    }
    return 0;
}
