#pragma once

#include <filesystem>
#include <ostream>

// The window is a program of its own, installed beside the command line, so
// that a command never loads Qt: `tolvane` with no command hands over to it.
namespace tolvane::cli::WindowProgram {

inline constexpr const char* kFileName = "tolvane-window";

// TOLVANE_WINDOW_PROGRAM when set (handOff() refuses it unless it is an
// absolute path); otherwise tolvane-window in the folder of `program` (the
// running program, /proc/self/exe, when empty).
std::filesystem::path locate(const std::filesystem::path& program = {});

// Replaces this process with the window program, with the same arguments and
// environment. Returns only when that fails, after saying why on `err`: the
// exit status to end with.
int handOff(char** argv, std::ostream& err);

}  // namespace tolvane::cli::WindowProgram
