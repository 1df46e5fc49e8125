#include "cli/WindowProgram.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/CommandLine.h"
#include "platform/TerminalText.h"
#include "platform/Translation.h"

namespace tolvane::cli::WindowProgram {

namespace fs = std::filesystem;

fs::path locate(const fs::path& program) {
    if (const char* chosen = std::getenv("TOLVANE_WINDOW_PROGRAM"); chosen && *chosen) return chosen;
    fs::path self = program;
    if (self.empty()) {
        std::error_code error;
        self = fs::read_symlink("/proc/self/exe", error);
        if (error) return kFileName;
    }
    return self.parent_path() / kFileName;
}

int handOff(char** argv, std::ostream& err) {
    const fs::path window = locate();
    // A relative name would be looked up in whatever folder the program was
    // started from, and run whatever sits there under that name.
    if (window.is_relative()) {
        err << "tolvane: "
            << platform::withArguments(
                   platform::translate("tolvane::cli::WindowProgram",
                                       "TOLVANE_WINDOW_PROGRAM must be an absolute path, not %1; no window was started"),
                   {platform::terminalText::visible(window.string())})
            << '\n';
        return CommandLine::kRefused;
    }
    // The same process, so whoever started `tolvane` (a desktop, a script
    // waiting for it, a signal) deals with the window itself.
    ::execv(window.c_str(), argv);
    const int reason = errno;
    err << "tolvane: "
        << platform::withArguments(
               platform::translate("tolvane::cli::WindowProgram", "the window program could not be started: %1 (%2)"),
               {platform::terminalText::visible(window.string()), std::strerror(reason)})
        << '\n';
    return CommandLine::kRefused;
}

}  // namespace tolvane::cli::WindowProgram
