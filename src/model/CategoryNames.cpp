/*
 * Turns categories into the names people see and reads back what they type. shown() translates a
 * known category's stored name under one context. named() tries each of the five in menu order
 * against both the stored and the shown name. mark() takes the first character of the shown name.
 */
#include "model/CategoryNames.h"

#include <algorithm>
#include <array>

#include "model/Calendar.h"
#include "platform/Translation.h"

namespace tolvane::model::categoryNames {

namespace {

constexpr const char* kContext = "tolvane::model::categoryNames";

// The stored names, marked for lupdate: they are the source texts of the shown ones.
[[maybe_unused]] constexpr std::array<const char*, 5> kShownNames = {
    TOLVANE_TRANSLATE_NOOP("tolvane::model::categoryNames", "高效工作"),
    TOLVANE_TRANSLATE_NOOP("tolvane::model::categoryNames", "尽情娱乐"),
    TOLVANE_TRANSLATE_NOOP("tolvane::model::categoryNames", "休息放松"),
    TOLVANE_TRANSLATE_NOOP("tolvane::model::categoryNames", "强迫工作"),
    TOLVANE_TRANSLATE_NOOP("tolvane::model::categoryNames", "无效工作"),
};

// Case folding covers only ASCII A to Z, so other letters must match exactly, and texts of unequal
// byte length never match.
bool sameLetters(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::string shown(const Category& category) {
    // None gives an empty text and Other its stored text, both untranslated.
    if (!category.isKnown()) return std::string(category.storedName());
    // The stored name is the translation key, so it must match an entry of kShownNames under
    // kContext.
    return platform::translate(kContext, std::string(category.storedName()).c_str());
}

std::optional<Category> named(std::string_view typed) {
    for (const Category::Kind kind : Category::kMenuOrder) {
        const Category category(kind);
        if (typed == category.storedName() || sameLetters(shown(category), typed)) return category;
    }
    return std::nullopt;
}

std::string mark(const Category& category) { return calendar::charactersBetween(0, 1, shown(category)); }

}  // namespace tolvane::model::categoryNames
