#pragma once

#include <filesystem>
#include <string>

#include "platform/Translation.h"

// The translations live in a small shared module that links Qt Core. The
// command line loads it only when it speaks a language other than the source
// texts' Chinese, so a Chinese start loads no Qt at all.
namespace tolvane::platform::LanguageModule {

// The module's file name, and the C function it exports: given a language
// code ("en"), the translator for it, or nullptr when it has none.
inline constexpr const char* kFileName = "libtolvane-language.so";
inline constexpr const char* kEntryPoint = "tolvane_language_translator";
using EntryPoint = Translator (*)(const char* languageCode);

// Where the module is: beside the program (the build tree), else in the
// install's library folder relative to the program. Empty when neither has it.
std::filesystem::path locate();

// Installs the translator for `language`. Chinese needs nothing and loads
// nothing. Answers false, with the reason in `error`, when the module or its
// translation cannot be loaded; the source texts are used then.
bool use(Language language, std::string& error);

// use() for the language of the environment; a failure is one line in the log.
void useLanguageOfEnvironment();

}  // namespace tolvane::platform::LanguageModule
