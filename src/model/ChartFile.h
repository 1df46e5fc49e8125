#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Types.h"

// The chart data file: the five category shares of the period loaded last.
namespace tolvane::model::ChartFile {

// The five shares, in chart order (Category::kChartOrder), as percent of all
// rows that have time, written "%.2f". A list without such rows gives five "0.00".
std::array<std::string, 5> categoryShares(const std::vector<SlotRow>& rows);

// Counts the rows and rewrites the chart data file atomically.
bool writeShares(const std::vector<SlotRow>& rows);

// The chart data file's path, seeded from the resources the first time.
std::filesystem::path path();

// The shares as the chart data file holds them now (five "0.00" when it cannot be read).
std::array<std::string, 5> readShares();

// Every entry's value text in the file's order, as many as it holds (an entry
// without a text value gives ""); nothing when the file cannot be read or
// holds no list of entries.
std::optional<std::vector<std::string>> readValues();

// The share a value text stands for, in percent: its leading number, and 0
// when it does not start with one (or names no finite share above 0).
float shareOf(std::string_view valueText);

}  // namespace tolvane::model::ChartFile
