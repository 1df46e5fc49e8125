#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::platform {

// Catches the process's fatal signals and uncaught C++ exceptions, writes one
// crash file for the first of them, then lets the process die as it would have.
//
// A signal handler may only do async-signal-safe work, so everything the file
// needs besides the crash itself (where it goes, the caller's note) is prepared
// beforehand: the file is opened unnamed (O_TMPFILE) at installation and only
// given its name when a crash happens, so no file appears for a run that ends
// well. The handler itself uses sigaction, linkat, open, write, clock_gettime,
// fsync, close, gettid, pause and raise and a lock-free atomic, plus backtrace
// (whose one unsafe step, loading the unwinder, is done at installation) and
// backtrace_symbols_fd. It runs on an alternate stack, so a stack overflow of
// the installing thread is caught too; other threads have no alternate stack,
// and an overflow of theirs ends the process without a crash file.
//
// Crash file (text, one field a line; a field given as "<name> <length>" is
// followed by that many bytes and a newline):
//   tolvane-crash 1
//   time <seconds since 1970>.<microseconds>
//   signal <number>                  or: exception, then type <n>, reason <n>
//   note <n>
//   frames
//   <one line per frame, as backtrace_symbols_fd writes them>
//   end
// A file without "end" was cut short by a second fault or a kill; what it
// holds is still read.
class CrashSignals {
public:
    // SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS, SIGPIPE.
    static std::span<const int> caughtSignals();
    // "SIGABRT", "SIGBUS", "SIGFPE", "SIGILL", "SIGSEGV", "SIGTRAP", "SIGPIPE";
    // empty for any other number.
    static std::string_view signalName(int signal);

    // Installs the handlers, once per process (later calls only replace the
    // note). Crash files are named crash-<pid>-<time>.report in `folder`. False
    // when the folder or the alternate stack could not be made; nothing is
    // installed then.
    static bool install(const std::filesystem::path& folder, std::string note);
    static bool installed();
    // The caller's text written into the crash file. Safe to call while another
    // thread may crash: the handler reads a note that is never changed or freed.
    static void setNote(std::string note);

    struct Report {
        // The signal; 0 for an uncaught exception.
        int signal = 0;
        // For an exception: its demangled type and what() (empty when it is
        // not a std::exception).
        std::string type;
        std::string reason;
        std::string note;
        std::vector<std::string> frames;
        double time = 0;
        // The handler finished writing.
        bool complete = false;
    };
    // None when the bytes are not a crash file.
    static std::optional<Report> parse(std::string_view bytes);
    // The crash files in `folder`, by name.
    static std::vector<std::filesystem::path> reports(const std::filesystem::path& folder);
};

}  // namespace tolvane::platform
