#include "model/ChartFile.h"

#include <cstdio>

#include "model/SeedFiles.h"
#include "platform/PropertyList.h"

namespace tolvane::model::ChartFile {

using platform::Value;
using platform::ValueArray;
using platform::ValueMap;

std::array<std::string, 5> categoryShares(const std::vector<SlotRow>& rows) {
    std::array<int, 5> counts{};
    for (const SlotRow& row : rows) {
        if (row.isFree()) continue;
        for (std::size_t c = 0; c < kChartCategories.size(); ++c)
            if (row.event->category == kChartCategories[c]) ++counts[c];
    }
    std::array<std::string, 5> shares;
    for (std::size_t c = 0; c < shares.size(); ++c) {
        // Single precision, divide first: the figures the chart has always shown.
        const float share =
            rows.empty() ? 0.0f : static_cast<float>(counts[c]) / static_cast<float>(rows.size()) * 100.0f;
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
    const auto root = platform::PropertyList::read(path());
    if (!root || !root->isMap()) return shares;
    const Value* data = root->asMap().find("data");
    if (!data || !data->isArray()) return shares;
    for (std::size_t i = 0; i < shares.size() && i < data->asArray().size(); ++i) {
        const Value& entry = data->asArray()[i];
        if (!entry.isMap()) continue;
        if (const Value* value = entry.asMap().find("value"); value && value->isString()) shares[i] = value->asString();
    }
    return shares;
}

}  // namespace tolvane::model::ChartFile
