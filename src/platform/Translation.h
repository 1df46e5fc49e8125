#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tolvane::platform {

// The languages the program speaks. The Chinese texts are the source texts, so
// Chinese needs no translation loaded at all.
enum class Language { Chinese, English };

// TOLVANE_LANG ("zh" or "en") decides when set; otherwise the first of
// LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG that is set and not
// empty: English for "en…", Chinese for everything else (C and POSIX included).
Language languageOfEnvironment();

// "zh" or "en", as TOLVANE_LANG spells them.
const char* languageCode(Language language);

// Looks up a text the user will see. The core has no Qt; the program that
// speaks another language installs a translator backed by Qt's translation
// files. Without one, or when it has no entry, the source text is the answer.
// `n` picks a plural form where the translation has them (-1: none).
//
// Call it with the literal context and text so that lupdate finds them:
//     platform::translate("tolvane::cli::CommandLine", "请输入事项名称!")
std::string translate(const char* context, const char* source, int n = -1);

// Marks a text of a static table for lupdate without looking it up; the table's
// user calls translate() with the same context when it shows the text.
#define TOLVANE_TRANSLATE_NOOP(context, text) text

// The text with %1 … %9 replaced by the arguments, in one pass, so that an
// argument holding "%2" (a name the user typed) stays as it is. A translation
// may put the arguments in any order or leave some out.
std::string withArguments(std::string_view text, std::initializer_list<std::string_view> arguments);

// The function translate() asks. Install once, at start-up, before texts are
// looked up; nullptr returns to the source texts.
using Translator = std::string (*)(const char* context, const char* source, int n);
void installTranslator(Translator translator);

}  // namespace tolvane::platform
