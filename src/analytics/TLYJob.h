#pragma once

#include <optional>
#include <string>

#include "platform/Value.h"

namespace tolvane::analytics {

// The records of one upload, copied from the record store when the upload is
// decided, with the header it is sent under.
class TLYJob {
public:
    platform::ValueArray launches;
    platform::ValueArray terminates;
    platform::ValueArray events;
    platform::ValueArray ekv;
    platform::ValueArray errors;
    platform::ValueMap header;

    // Whether any of the five lists holds a record.
    bool hasTask() const;
    // Empties the five lists; the header stays.
    void clear();

    // {"launch", "terminate", "event", "error", "ekv"}, each only when non-empty.
    platform::ValueMap body() const;
    // {"body": body()} and, on request, "header".
    platform::ValueMap toDictionary(bool withHeader) const;
    // Keeps the header, then the compact JSON of toDictionary(true); none when
    // the writer refuses a value (a date or bytes smuggled into a record).
    std::optional<std::string> toJsonWithHeader(platform::ValueMap header);
};

}  // namespace tolvane::analytics
