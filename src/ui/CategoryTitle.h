#pragma once

#include <QString>
#include <string_view>

namespace tolvane::ui {

// How a stored category is shown. Categories are stored by their Chinese
// names whatever the language; the window shows them in its own language. A
// name that is not one of the five shows as stored.
QString categoryTitle(std::string_view stored);

}  // namespace tolvane::ui
