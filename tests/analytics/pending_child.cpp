// A program that plays the analytics client's sessions against the pending-job
// file under the current TOLVANE_HOME, for the tests that kill it:
//   pending_child start <ready file>   a session start reads the file, then the
//                                      ready file appears and the child waits
//                                      to be killed
//   pending_child sessions <count>     <count> sessions, each reading the file,
//                                      adding one event and saving
//   pending_child start                a session start, then a save; exits 0
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "analytics/TLYEvent.h"
#include "analytics/TallyInternal.h"

int main(int argc, char** argv) {
    using tolvane::analytics::TallyInternal;
    using tolvane::analytics::TLYEvent;
    const std::string_view how = argc > 1 ? argv[1] : "";
    if (how == "start") {
        TallyInternal store;
        store.loadJobFromFileAndInstance();
        if (argc > 2) {
            std::ofstream(argv[2]) << "ready";
            for (;;) ::pause();
        }
        store.saveJobAndClean(true);
        store.waitForSaves();
        return 0;
    }
    if (how == "sessions" && argc > 2) {
        const int count = std::atoi(argv[2]);
        const std::string tag = std::to_string(::getpid());
        for (int i = 0; i < count; ++i) {
            TallyInternal store;
            store.loadJobFromFileAndInstance();
            store.addEvent(TLYEvent("child", tag + "-" + std::to_string(i), 1, "S", 1700000000).attributes());
            store.saveJobAndClean(true);
            store.waitForSaves();
        }
        return 0;
    }
    return 2;
}
