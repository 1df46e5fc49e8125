#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "platform/Value.h"

// Small helpers for what the command line prints.
namespace tolvane::cli::Output {

// Columns a text takes in a terminal: Chinese characters take two.
int displayWidth(std::string_view text);
// The text padded with blanks to `width` columns, or cut (with "…") to fit.
std::string fit(std::string_view text, int width);

// Compact JSON of a value, one line.
void writeJson(std::ostream& out, const platform::Value& value);

}  // namespace tolvane::cli::Output
