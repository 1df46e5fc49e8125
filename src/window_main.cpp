#include <iostream>
#include <string>
#include <vector>

#include "LanguageModuleDigest.h"
#include "app/Launch.h"
#include "cli/CommandLine.h"
#include "platform/LanguageModule.h"

// The window program, which `tolvane` with no command hands over to. Started
// with a command, or where there is no display, it is the command line too,
// as the one program of old was.
int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        if (const int status = tolvane::app::runWindow(argc, argv); status >= 0) return status;
    }
    tolvane::platform::LanguageModule::useLanguageOfEnvironment(kLanguageModuleDigest);
    return tolvane::cli::CommandLine::run(arguments, std::cout, std::cerr);
}
