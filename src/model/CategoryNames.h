#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/Category.h"

// The five categories as people read and type them. The store keeps the
// Chinese names whatever the language; they are shown translated, and either
// name is understood.
namespace tolvane::model::categoryNames {

// The name a category is shown by in the language in use ("Productive work"
// for 高效工作 in English); a stored text that names no category as it is.
std::string shown(const Category& category);

// The category a person typed: its stored Chinese name, or its name in the
// language in use (letter case aside). Nothing when the text names none.
std::optional<Category> named(std::string_view typed);

// The first character of the shown name: a category's mark in the month grid.
std::string mark(const Category& category);

}  // namespace tolvane::model::categoryNames
