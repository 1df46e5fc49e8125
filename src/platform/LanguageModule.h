#pragma once

#include <filesystem>
#include <string>

#include "platform/Translation.h"

// The translations live in a small shared module that links Qt Core. The
// command line loads it only when it speaks a language other than the source
// texts' Chinese, so a Chinese start loads no Qt at all.
namespace tolvane::platform::LanguageModule {

// The module's file name, and the C function it exports: given a language
// code ("en"), the module's lookup for it, or nullptr when it has none. Only C
// types cross between the module and the program, so neither depends on how
// the other was linked (the command line carries its own C++ library). A
// lookup's answer, the translated text or `source` itself, stays valid until
// the thread's next lookup.
inline constexpr const char* kFileName = "libtolvane-language.so";
inline constexpr const char* kEntryPoint = "tolvane_language_lookup";
using Lookup = const char* (*)(const char* context, const char* source, int n);
using EntryPoint = Lookup (*)(const char* languageCode);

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
