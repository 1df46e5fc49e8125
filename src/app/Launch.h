#pragma once

namespace tolvane::app {

// Opens the window and runs until it closes; answers the exit status. Where no
// display is available it says so in one line and answers -1, and the caller
// prints today's day list instead.
int runWindow(int argc, char** argv);

}  // namespace tolvane::app
