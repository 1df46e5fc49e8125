#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace tolvane::testsupport
