#pragma once

#include <filesystem>

#include "model/Types.h"

namespace tolvane::bench {

// Fills the store under `home` (a TOLVANE_HOME) with ten years of fully
// recorded days ending with `lastDay`: 34 records a day, about 124,000 rows.
// Answers the number of rows written.
std::size_t fillTenYears(const std::filesystem::path& home, model::Moment lastDay);

// A fresh folder under the temporary folder.
std::filesystem::path temporaryHome(const char* name);

}  // namespace tolvane::bench
