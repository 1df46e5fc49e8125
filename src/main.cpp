#include <iostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "platform/LanguageModule.h"
#include "platform/Translation.h"
#ifdef TOLVANE_WITH_WINDOW
#include "LanguageModuleDigest.h"
#include "cli/WindowProgram.h"
#include "platform/Display.h"
#endif

// The command line. It loads neither Qt nor libcurl, so a command starts in a
// few milliseconds; with no command it hands over to the window program.
int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
#ifdef TOLVANE_WITH_WINDOW
    if (arguments.empty() && tolvane::platform::displayAvailable())
        return tolvane::cli::WindowProgram::handOff(argv, std::cerr);
#endif
#ifdef TOLVANE_WITH_WINDOW
    tolvane::platform::LanguageModule::useLanguageOfEnvironment(kLanguageModuleDigest);
#else
    // Built without the window, and so without the language module.
    tolvane::platform::LanguageModule::useLanguageOfEnvironment(std::nullopt);
#endif
#ifdef TOLVANE_WITH_WINDOW
    // No command: the window, or today's day list where there is no display.
    if (arguments.empty())
        std::cerr << "tolvane: "
                  << tolvane::platform::translate("tolvane::cli::CommandLine",
                                                  "no display available; here is today's day list instead")
                  << '\n';
#endif
    return tolvane::cli::CommandLine::run(arguments, std::cout, std::cerr);
}
