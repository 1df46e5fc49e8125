#pragma once

#include <functional>
#include <string_view>

// The client's warnings about what it was handed (an over-long label, a bad event
// identifier): written whatever the debug-log setting, to the platform log unless
// someone listens in instead.
namespace tolvane::analytics::TLYWarning {

void write(std::string_view line);

// Takes the warnings instead of the platform log (tests read them); an empty
// listener restores the platform log.
void setListener(std::function<void(std::string_view)> listener);

}  // namespace tolvane::analytics::TLYWarning
