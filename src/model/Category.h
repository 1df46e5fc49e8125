#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolvane::model {

// What a recorded slot was spent on: one of the five categories, each with its
// fixed colour. The store keeps a category by its Chinese name; a text stored
// by something else that names none of the five is kept as it is (it shows
// and counts apart, and is exported unchanged), and an empty one means none.
class Category {
public:
    enum class Kind : std::uint8_t { Productive, Amusement, Rest, Forced, Wasted, None, Other };

    // The five in the order the category menu and the category picker list them.
    static constexpr std::array<Kind, 5> kMenuOrder = {Kind::Productive, Kind::Amusement, Kind::Rest, Kind::Forced,
                                                       Kind::Wasted};
    // The order of the chart's five entries (not the menu's order).
    static constexpr std::array<Kind, 5> kChartOrder = {Kind::Productive, Kind::Wasted, Kind::Rest, Kind::Amusement,
                                                        Kind::Forced};
    // The colour of a text that names no category, and of none.
    static constexpr std::uint32_t kFallbackColor = 0x73AC3F;

    Category() = default;
    // One of the five (Kind::None and Kind::Other make an empty category).
    Category(Kind kind);  // NOLINT(google-explicit-constructor): a kind is a category

    // The category a stored text names.
    static Category fromStored(std::string_view text);

    Kind kind() const { return kind_; }
    // One of the five.
    bool isKnown() const { return kind_ != Kind::None && kind_ != Kind::Other; }
    bool isNone() const { return kind_ == Kind::None; }
    // The text the store holds: a category's Chinese name, another text as it was stored.
    std::string_view storedName() const;
    // 0xRRGGBB; the fallback for a text that names no category.
    std::uint32_t color() const;

    bool operator==(const Category&) const = default;

private:
    Kind kind_ = Kind::None;
    std::string other_;  // the stored text, for Kind::Other only
};

// The stored (Chinese) name of one of the five.
std::string_view storedNameOf(Category::Kind kind);

}  // namespace tolvane::model
