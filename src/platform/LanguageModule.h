#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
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

// What the loader maps of a module digests to: its ELF header, its program
// headers and the bytes of every loadable segment (not what a strip may take
// away). None when the file is no ELF of this kind of machine, or is cut short
// inside those bytes.
std::optional<std::uint64_t> loadedBytesDigest(const std::filesystem::path& module);

// Installs the translator for `language`. Chinese needs nothing and loads
// nothing. The module is loaded only when what the loader would map of it
// digests to `expectedDigest`, which the build took of the module it made: a
// module cut short or with bytes changed would crash the program as it is
// mapped or run. Answers false, with the reason in `error`, when the module
// or its translation cannot be loaded; the source texts are used then.
bool use(Language language, std::optional<std::uint64_t> expectedDigest, std::string& error);

// use() for the language of the environment; a failure is one line in the log.
void useLanguageOfEnvironment(std::optional<std::uint64_t> expectedDigest);

}  // namespace tolvane::platform::LanguageModule
