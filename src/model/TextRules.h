#pragma once

#include <string_view>

// Rules about what people type that more than one part of the program applies.
namespace tolvane::model::textRules {

// Whether a text holds nothing but white space a keyboard types (an empty
// text does too): ASCII blanks, the no-break space, the typographic spaces
// and the ideographic space of Chinese input.
bool isBlank(std::string_view text);

}  // namespace tolvane::model::textRules
