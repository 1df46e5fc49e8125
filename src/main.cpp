#include <iostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#ifdef TOLVANE_WITH_WINDOW
#include "app/Launch.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
#ifdef TOLVANE_WITH_WINDOW
    // No command: the window, or today's day list where there is no display.
    if (arguments.empty()) {
        if (const int status = tolvane::app::runWindow(argc, argv); status >= 0) return status;
    }
#endif
    return tolvane::cli::CommandLine::run(arguments, std::cout, std::cerr);
}
