#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace tolvane::testsupport {

struct ProgramOutcome {
    int status = -1;
    std::string out, err;
};

inline std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The real program, run the way a person at a terminal would: its standard
// output and error go to files in `folder` (or standard output to `output`),
// its input comes from `input`. Several may run at once, each in its own folder.
class ProgramRun {
public:
    ProgramRun(std::vector<std::string> words, std::filesystem::path folder,
               const std::filesystem::path& input = "/dev/null", std::filesystem::path output = {})
        : folder_(std::move(folder)), output_(output.empty() ? folder_ / "stdout" : std::move(output)) {
        std::filesystem::create_directories(folder_);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (folder_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
        words.insert(words.begin(), TOLVANE_EXECUTABLE);
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, TOLVANE_EXECUTABLE, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    ~ProgramRun() {
        if (pid_ > 0) finish();
    }

    pid_t pid() const { return pid_; }

    // Waits for the program and reads what it wrote.
    ProgramOutcome finish() {
        ProgramOutcome result;
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_)
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        // Only a file holds what was written (reading /dev/full never ends).
        if (std::filesystem::is_regular_file(output_)) result.out = slurp(output_);
        result.err = slurp(folder_ / "stderr");
        return result;
    }

private:
    std::filesystem::path folder_, output_;
    pid_t pid_ = -1;
};

inline ProgramOutcome runProgram(std::vector<std::string> words, const std::filesystem::path& folder,
                                 const std::filesystem::path& input = "/dev/null",
                                 const std::filesystem::path& output = {}) {
    return ProgramRun(std::move(words), folder, input, output).finish();
}

// The real program with its standard output on a pseudo-terminal, so that it
// believes a person is watching. The terminal is raw: what is read back is
// exactly the bytes written (no carriage returns added). Standard error still
// goes to a file in `folder`.
inline ProgramOutcome runOnTerminal(std::vector<std::string> words, const std::filesystem::path& folder) {
    ProgramOutcome failed;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (master >= 0) ::close(master);
        failed.err = "no pseudo-terminal";
        return failed;
    }
    const std::string name = ::ptsname(master);
    const int terminal = ::open(name.c_str(), O_RDWR | O_NOCTTY);
    termios mode{};
    if (terminal < 0 || ::tcgetattr(terminal, &mode) != 0) {
        if (terminal >= 0) ::close(terminal);
        ::close(master);
        failed.err = "the pseudo-terminal does not open";
        return failed;
    }
    ::cfmakeraw(&mode);
    ::tcsetattr(terminal, TCSANOW, &mode);
    ProgramRun run(std::move(words), folder, "/dev/null", name);
    // Only the program holds the terminal now: reading ends (EIO) once it has closed it.
    ::close(terminal);
    std::string shown;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got > 0) {
            shown.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    ::close(master);
    ProgramOutcome result = run.finish();
    result.out = std::move(shown);
    return result;
}

}  // namespace tolvane::testsupport
