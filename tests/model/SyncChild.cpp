// A sync in a process of its own, for the tests to kill part way:
// sync_child STORE PREFERENCES FOLDER
#include <sqlite3.h>

#include <cstdio>

#include "model/StoreSync.h"
#include "platform/Preferences.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: sync_child STORE PREFERENCES FOLDER\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
    sqlite3_busy_timeout(db, 5000);
    tolvane::platform::Preferences preferences(argv[2]);
    const auto report = tolvane::model::StoreSync(db, argv[3], preferences).run();
    std::printf("sent %d\n", report.sent);
    sqlite3_close(db);
    return report.outcome == tolvane::model::SyncReport::Outcome::Done ? 0 : 1;
}
