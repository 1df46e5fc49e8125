#pragma once

#include <string_view>

// Rules about what people type that more than one part of the program applies.
namespace tolvane::model::textRules {

// Whether a text holds nothing but white space a keyboard types (an empty
// text does too): ASCII blanks, the no-break space, the typographic spaces
// and the ideographic space of Chinese input.
bool isBlank(std::string_view text);

// What the event editor of earlier versions stored as the description of every
// event whose description was never touched: its prompt, in Chinese whatever
// the window's language.
inline constexpr std::string_view kFormerDescriptionPrompt = "\n请输入事项说明";

// A stored description as what it says: the former prompt says nothing. The
// rows that hold it stay as they are; they read as empty everywhere.
std::string_view descriptionOf(std::string_view stored);

}  // namespace tolvane::model::textRules
