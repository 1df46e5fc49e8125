// How fast a command starts: `tolvane day` against Timewarrior's `timew summary
// :day`, each a whole process, alternated round by round in one run so that the
// machine's load falls on both alike; medians and their ratio. Beside them, the
// same day in English (the language module loads Qt Core) and in the window
// program, which links everything as the one program of old did.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs a program to its end with its output thrown away; answers the seconds it
// took, or a negative number when it failed.
double timedRun(std::vector<std::string> words, const std::vector<std::string>& extraEnvironment = {}) {
    std::vector<char*> argv, envp;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment(extraEnvironment);
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) ::waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

bool found(const char* program) {
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (::access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
    return false;
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&now));
    return text;
}

struct Contender {
    const char* label;
    std::vector<std::string> words;
    std::vector<std::string> environment;
    std::vector<double> times;
};

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
    if (!found("timew")) {
        std::printf(
            "start_bench: timew is not installed, so there is no peer to measure against.\n"
            "Install Debian's timewarrior (apt-get install timewarrior) and run it again.\n");
        return 0;
    }
    char pattern[] = "/tmp/tolvane-start-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const fs::path root = pattern;
    const fs::path home = root / "tolvane", timewarrior = root / "timewarrior";
    // A Timewarrior database that exists already, so timew asks nothing.
    fs::create_directories(timewarrior / "data");
    std::ofstream(timewarrior / "timewarrior.cfg") << "";
    ::setenv("TOLVANE_HOME", home.c_str(), 1);
    ::setenv("TIMEWARRIORDB", timewarrior.c_str(), 1);
    ::setenv("TOLVANE_LOG", "0", 1);
    ::setenv("TOLVANE_RESOURCES", TOLVANE_BENCH_RESOURCES, 1);
    ::unsetenv("TOLVANE_LANG");

    // The same few entries of today in both.
    const std::string day = today();
    const struct {
        const char *from, *to, *name, *category;
    } entries[] = {{"9:00", "10:30", "Reading", "高效工作"},
                   {"12:00", "13:00", "Lunch", "休息放松"},
                   {"15:00", "16:00", "Mail", "强迫工作"}};
    for (const auto& e : entries) {
        const std::string from = e.from[1] == ':' ? std::string("0") + e.from : e.from;
        const std::string to = e.to[1] == ':' ? std::string("0") + e.to : e.to;
        if (timedRun({TOLVANE_BENCH_APP, "record", day, e.from, e.to, e.name, e.category}) < 0 ||
            timedRun({"timew", "track", day + "T" + from, "-", day + "T" + to, e.name, ":yes"}) < 0) {
            std::fprintf(stderr, "start_bench: could not record the day's entries\n");
            return 1;
        }
    }

    std::vector<Contender> contenders = {
        {"tolvane day", {TOLVANE_BENCH_APP, "day"}, {}, {}},
        {"timew summary :day", {"timew", "summary", ":day"}, {}, {}},
        {"tolvane day, in English", {TOLVANE_BENCH_APP, "day"}, {"TOLVANE_LANG=en"}, {}},
        {"tolvane-window day (all in one, as before)", {TOLVANE_BENCH_WINDOW, "day"}, {}, {}},
    };
    for (auto& c : contenders) timedRun(c.words, c.environment);  // warm the page cache
    for (int round = 0; round < rounds; ++round)
        for (auto& c : contenders)
            if (const double seconds = timedRun(c.words, c.environment); seconds >= 0) c.times.push_back(seconds);

    std::printf("start of one command, whole processes, %d rounds alternated, medians:\n", rounds);
    for (const auto& c : contenders)
        std::printf("  %-45s %7.2f ms  (%zu runs)\n", c.label, median(c.times) * 1e3, c.times.size());
    const double peer = median(contenders[1].times);
    if (peer > 0) {
        std::printf("ratio tolvane day / timew summary :day:            %.2f (target at most 1.5)\n",
                    median(contenders[0].times) / peer);
        std::printf("ratio tolvane day in English / timew:               %.2f\n", median(contenders[2].times) / peer);
        std::printf("ratio all-in-one tolvane-window day / timew:        %.2f\n", median(contenders[3].times) / peer);
    }
    fs::remove_all(root);
    return 0;
}
