#pragma once

#include <ostream>
#include <string>
#include <vector>

// The command-line face of Tolvane over the same model the window uses.
namespace tolvane::cli::CommandLine {

// Exit statuses: 0 done, 1 refused or the store failed, 2 a usage error (nothing written).
inline constexpr int kOk = 0;
inline constexpr int kRefused = 1;
inline constexpr int kUsage = 2;

int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// What `tolvane help` prints.
std::string usage();

}  // namespace tolvane::cli::CommandLine
