#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace tolvane::model {

// Records travel between the store, the model and the screens as maps of text
// values; which keys are present matters (a free slot row has only start and end).
using Record = std::map<std::string, std::string>;
using Records = std::vector<Record>;

// A point in time, to the second. Timestamps are its decimal text.
using Moment = std::chrono::sys_seconds;

}  // namespace tolvane::model
