// A sync in a process of its own, for the tests to kill part way:
// sync_child STORE PREFERENCES FOLDER
#include <cstdio>

#include "model/EventStore.h"
#include "model/StoreSync.h"
#include "platform/Preferences.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: sync_child STORE PREFERENCES FOLDER\n");
        return 2;
    }
    tolvane::model::EventStore store{std::filesystem::path(argv[1])};
    tolvane::platform::Preferences preferences(argv[2]);
    const auto report = tolvane::model::StoreSync(store, argv[3], preferences).run();
    std::printf("sent %d\n", report.sent);
    return report.outcome == tolvane::model::SyncReport::Outcome::Done ? 0 : 1;
}
