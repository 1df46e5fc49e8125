#include "model/ChartFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "model/SeedFiles.h"
#include "platform/PropertyList.h"

namespace tolvane::model::ChartFile {

using platform::Value;
using platform::ValueArray;
using platform::ValueMap;

std::array<std::string, 5> categoryShares(const std::vector<SlotRow>& rows) {
    std::array<int, 5> counts{};
    std::size_t total = 0;
    for (const SlotRow& row : rows) {
        // A slot the clocks skipped is no time of the period.
        if (!row.hasTime()) continue;
        ++total;
        if (row.isFree()) continue;
        const auto& order = Category::kChartOrder;
        const auto at = std::find(order.begin(), order.end(), row.event->category.kind());
        if (at != order.end()) ++counts[static_cast<std::size_t>(at - order.begin())];
    }
    std::array<std::string, 5> shares;
    for (std::size_t c = 0; c < shares.size(); ++c) {
        // Single precision, divide first: the figures the chart has always shown.
        const float share = total == 0 ? 0.0f : static_cast<float>(counts[c]) / static_cast<float>(total) * 100.0f;
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(share));
        shares[c] = text;
    }
    return shares;
}

std::filesystem::path path() {
    return SeedFiles::seed("piechart_data.plist", SeedFiles::kDocuments, "piechart_data.plist");
}

bool writeShares(const std::vector<SlotRow>& rows) {
    ValueArray data;
    for (std::string& share : categoryShares(rows)) data.push_back(Value(ValueMap{{"value", Value(std::move(share))}}));
    // The figures follow from the store and are written again on every load:
    // replaced atomically for the chart, not worth a flush to disk each time.
    return platform::PropertyList::write(path(), Value(ValueMap{{"data", Value(std::move(data))}}),
                                         platform::Durability::Unsynced, platform::Links::Follow);
}

std::array<std::string, 5> readShares() {
    std::array<std::string, 5> shares{"0.00", "0.00", "0.00", "0.00", "0.00"};
    const auto values = readValues();
    if (!values) return shares;
    for (std::size_t i = 0; i < shares.size() && i < values->size(); ++i)
        if (!(*values)[i].empty()) shares[i] = (*values)[i];
    return shares;
}

std::optional<std::vector<std::string>> readValues() {
    const auto root = platform::PropertyList::read(path());
    if (!root || !root->isMap()) return std::nullopt;
    const Value* data = root->asMap().find("data");
    if (!data || !data->isArray()) return std::nullopt;
    std::vector<std::string> values;
    values.reserve(data->asArray().size());
    for (const Value& entry : data->asArray()) {
        const Value* value = entry.isMap() ? entry.asMap().find("value") : nullptr;
        values.push_back(value && value->isString() ? value->asString() : std::string());
    }
    return values;
}

float shareOf(std::string_view valueText) {
    // The leading number after any blanks, whatever follows it, and in any
    // locale the window runs in (the file always writes a decimal point).
    const auto first = valueText.find_first_not_of(" \t\n");
    if (first == std::string_view::npos) return 0.0f;
    float share = 0;
    const auto [end, error] = std::from_chars(valueText.data() + first, valueText.data() + valueText.size(), share);
    if (error != std::errc()) return 0.0f;
    return std::isfinite(share) && share > 0 ? share : 0.0f;
}

}  // namespace tolvane::model::ChartFile
