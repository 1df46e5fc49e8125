#pragma once

#include <string>
#include <string_view>

// The five categories as people read and type them. The store keeps the
// Chinese names whatever the language; they are shown translated, and either
// name is understood.
namespace tolvane::model::categoryNames {

// The name a category is shown by in the language in use ("Productive work"
// for 高效工作 in English). A text that names no category comes back as it is.
std::string shown(std::string_view stored);

// The stored name of the category a person typed: the stored Chinese name, or
// the name shown in the language in use (letter case aside). Empty when the
// text names no category.
std::string stored(std::string_view typed);

// The first character of the shown name: a category's mark in the month grid.
std::string mark(std::string_view stored);

}  // namespace tolvane::model::categoryNames
