#pragma once

#include <cstdio>
#include <cstring>
#include <ctime>

namespace tolvane::bench {

// Prints "first-frame <monotonic ns>" and "rss-kb <resident kB>" for the
// benchmark that started this process.
inline void reportFirstFrame() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    long rss = -1;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmRSS:", 6) == 0) std::sscanf(line + 6, "%ld", &rss);
        std::fclose(status);
    }
    std::printf("first-frame %lld\nrss-kb %ld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, rss);
    std::fflush(stdout);
}

}  // namespace tolvane::bench
