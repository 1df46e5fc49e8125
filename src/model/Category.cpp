/*
 * Maps the five category kinds to their stored names and colours through the one kKnown table, and
 * builds categories back from stored text. Every lookup, by kind or by name, is a linear search of
 * that table. A kind with no entry there behaves as None or Other: an empty name and the fallback
 * colour.
 */
#include "model/Category.h"

#include <algorithm>

namespace tolvane::model {

namespace {

struct Known {
    Category::Kind kind;
    std::string_view storedName;
    std::uint32_t color;
};

constexpr std::array<Known, 5> kKnown = {{
    {Category::Kind::Productive, "高效工作", 0xFEFE56},
    {Category::Kind::Amusement, "尽情娱乐", 0x06B1EB},
    {Category::Kind::Rest, "休息放松", 0x91D164},
    {Category::Kind::Forced, "强迫工作", 0xFFBF42},
    {Category::Kind::Wasted, "无效工作", 0xF1001A},
}};

const Known* known(Category::Kind kind) {
    const auto found = std::find_if(kKnown.begin(), kKnown.end(), [kind](const Known& k) { return k.kind == kind; });
    return found == kKnown.end() ? nullptr : &*found;
}

}  // namespace

// Any kind without a table entry (None, Other) collapses to None, so Category(Kind::Other) never
// carries a text.
Category::Category(Kind kind) : kind_(known(kind) ? kind : Kind::None) {}

Category Category::fromStored(std::string_view text) {
    Category category;
    if (text.empty()) return category;
    const auto found =
        std::find_if(kKnown.begin(), kKnown.end(), [text](const Known& k) { return k.storedName == text; });
    if (found != kKnown.end()) {
        category.kind_ = found->kind;
    } else {
        // Matching is exact, byte for byte; unmatched text keeps its bytes so storedName() gives
        // them back unchanged.
        category.kind_ = Kind::Other;
        category.other_ = std::string(text);
    }
    return category;
}

std::string_view Category::storedName() const {
    if (kind_ == Kind::Other) return other_;
    return storedNameOf(kind_);
}

std::uint32_t Category::color() const {
    const Known* k = known(kind_);
    return k ? k->color : kFallbackColor;
}

std::string_view storedNameOf(Category::Kind kind) {
    const Known* k = known(kind);
    return k ? k->storedName : std::string_view();
}

}  // namespace tolvane::model
