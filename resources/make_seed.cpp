// Builds the seed database from schema.sql at build time.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sqlite3.h>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seed SCHEMA.sql OUT.sqlite\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    const std::string schema((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An unreadable schema file fails with 1 before the output is touched. Reading to the end also
    // sets failbit, which is why eof is excused.
    if (!in && !in.eof()) return 1;
    // Any old output is removed first, so the schema runs on an empty database.
    std::remove(argv[2]);
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[2], &db) != SQLITE_OK) return 1;
    char* error = nullptr;
    const int status = sqlite3_exec(db, schema.c_str(), nullptr, nullptr, &error);
    if (status != SQLITE_OK) std::fprintf(stderr, "make_seed: %s\n", error ? error : "failed");
    sqlite3_free(error);
    sqlite3_close(db);
    return status == SQLITE_OK ? 0 : 1;
}
