#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/Types.h"

namespace tolvane::model {
class EventStore;
}

// Taking the record elsewhere: every stored event of a range of days, as JSON
// (one array of objects, one object a line) or as CSV (RFC 4180, a header row,
// UTF-8). Both carry every field under the store's column names, with the
// slot's start and end as local ISO 8601 times with their UTC offset, so that
// the same instant is found again in any time zone.
namespace tolvane::model::EventExport {

enum class Format { Json, Csv };

// The columns of both formats, in their order.
inline constexpr std::array<std::string_view, 9> kColumns = {"eventId",     "start", "end",      "category",  "name",
                                                             "description", "actor", "location", "lastmodify"};

// The events whose slot starts on the days from `firstDay` to `lastDay`
// (either open), earliest first. Empty when the store cannot be read: the
// caller checks the store opens first.
std::vector<Event> eventsOfDays(EventStore& store, std::optional<Moment> firstDay, std::optional<Moment> lastDay);

struct Written {
    bool complete = false;          // false when the stream refused a write
    std::size_t repairedTexts = 0;  // texts that were not UTF-8, written with U+FFFD
};

// Writes the events whose slot starts on the days from `firstDay` to `lastDay`
// (either open), earliest first, as they are read from the store: no more
// than their text is held at once, and output goes out in large writes.
// Throws StoreError, before anything is written, when the store cannot be read.
Written write(std::ostream& out, EventStore& store, std::optional<Moment> firstDay, std::optional<Moment> lastDay,
              Format format);

// An event's fields in the order of kColumns, as they are exported.
std::array<std::string, 9> exportedFields(const Event& event);

}  // namespace tolvane::model::EventExport
