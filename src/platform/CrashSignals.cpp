/*
 * Writes a crash report when the process dies of a caught signal or an uncaught exception, and
 * reads such reports back. install() prepares what the handlers need beforehand (report path,
 * unnamed file, alternate stack, a warmed-up unwinder) in one State, and setNote() swaps the note
 * a report carries. The first crashing thread claims the report, restores default signal actions,
 * writes a line-based file whose text fields carry their length, then re-raises or hands over to
 * the previous terminate handler. parse() reads that format back and accepts files cut short after
 * the crash kind.
 */
#include "platform/CrashSignals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include "platform/Folders.h"

namespace tolvane::platform {

namespace {

namespace fs = std::filesystem;

// The signals install() handles and caughtSignals() lists; signalName also names SIGTRAP, which is
// not among them.
constexpr int kSignals[] = {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS, SIGPIPE};
constexpr int kMaxFrames = 128;
// Added to the system's suggested size, since the handler opens files and unwinds the stack on the
// alternate stack.
constexpr std::size_t kMinimumStack = 64 * 1024;
// The first line of every report; parse() refuses bytes that do not start with it.
constexpr std::string_view kMagic = "tolvane-crash 1\n";

// What the handlers need, prepared at installation. Never destroyed: a crash
// during exit, after static destructors ran, must still find it.
struct State {
    std::mutex mutex;
    bool installed = false;
    // An O_TMPFILE file opened at installation and named only on a crash; -1 when the folder's
    // file system refuses it.
    int unnamedFd = -1;
    std::string unnamedLink;  // /proc/self/fd/<unnamedFd>
    std::string reportPath;
    std::unique_ptr<char[]> stack;
    // Every note set so far: a thread that is crashing may still read an old one.
    std::vector<std::unique_ptr<const std::string>> notes;
    // Swapped by install() and setNote() under the mutex, read by the handler with a single atomic
    // load.
    std::atomic<const std::string*> note{nullptr};
    std::terminate_handler previousTerminate = nullptr;
    // The thread writing the crash file; 0 until the first crash.
    std::atomic<pid_t> crashingThread{0};
};

State& state() {
    // install() calls this before it sets any handler, so a handler never makes the instance
    // itself.
    static State* const instance = new State;
    return *instance;
}

// --- Async-signal-safe output ----------------------------------------------------

void writeAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

// Digits are filled from the buffer's right end; minimumDigits pads with zeros, e.g. 42 with 6
// gives 000042.
void writeNumber(int fd, unsigned long long value, int minimumDigits = 1) {
    char digits[24];
    int start = sizeof digits;
    do {
        digits[--start] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 || static_cast<int>(sizeof digits) - start < minimumDigits);
    writeAll(fd, {digits + start, sizeof digits - static_cast<std::size_t>(start)});
}

// The length before the bytes lets a field hold line breaks; Reader::field reads this exact shape
// back.
void writeField(int fd, std::string_view name, std::string_view bytes) {
    writeAll(fd, name);
    writeAll(fd, " ");
    writeNumber(fd, bytes.size());
    writeAll(fd, "\n");
    writeAll(fd, bytes);
    writeAll(fd, "\n");
}

pid_t currentThread() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// Every caught signal goes back to its default action, so a second fault or the re-raise ends the
// process instead of entering the handler again.
void restoreDefaultSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

// The prepared unnamed file gets its name now; if that fails (no /proc, a file
// system without O_TMPFILE), a named file is opened instead.
int openReport(const State& s) {
    // linkat through /proc/self/fd with AT_SYMLINK_FOLLOW gives the unnamed file the report's
    // path.
    if (s.unnamedFd >= 0 &&
        ::linkat(AT_FDCWD, s.unnamedLink.c_str(), AT_FDCWD, s.reportPath.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return s.unnamedFd;
    // O_EXCL refuses an existing file; mode 0600 leaves the report to its owner.
    return ::open(s.reportPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

// Async-signal-safe: only the calls named in the header.
void writeReport(int signal, std::string_view type, std::string_view reason, const void* faultAddress) {
    State& s = state();
    const int fd = openReport(s);
    if (fd < 0) return;

    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    writeAll(fd, kMagic);
    writeAll(fd, "time ");
    writeNumber(fd, static_cast<unsigned long long>(now.tv_sec));
    writeAll(fd, ".");
    // Microseconds padded to six digits: 5 seconds and 42000 nanoseconds are written as 5.000042.
    writeNumber(fd, static_cast<unsigned long long>(now.tv_nsec / 1000), 6);
    writeAll(fd, "\n");
    // Signal 0 means an uncaught exception from onTerminate, which carries a type and reason
    // instead of a number.
    if (signal != 0) {
        writeAll(fd, "signal ");
        writeNumber(fd, static_cast<unsigned long long>(signal));
        writeAll(fd, "\n");
    } else {
        writeAll(fd, "exception\n");
        writeField(fd, "type", type);
        writeField(fd, "reason", reason);
    }
    const std::string* note = s.note.load();
    // An unset note is written as an empty field, so the note field is always there.
    writeField(fd, "note", note ? std::string_view(*note) : std::string_view());
    // Everything but the stack is on disk now, should unwinding fail.
    ::fsync(fd);

    writeAll(fd, "frames\n");
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    // Leave out the handler's own frames: the stack starts where the fault was.
    int first = 0;
    // Without a fault address, or when it is not among the frames, every frame is kept.
    if (faultAddress)
        for (int i = 0; i < count; ++i)
            if (frames[i] == faultAddress) {
                first = i;
                break;
            }
    ::backtrace_symbols_fd(frames + first, count - first, fd);
    // Only this line makes parse() mark the report complete.
    writeAll(fd, "end\n");
    ::fsync(fd);
    ::close(fd);
}

// The instruction address at the fault, from the saved machine context; nothing on other
// architectures.
const void* faultAddressOf(void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
    if (!uc) return nullptr;
#if defined(__x86_64__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.pc);
#else
    return nullptr;
#endif
}

// Answers whether this thread is the one to write the crash file. Another
// thread crashing at the same moment waits here for the first one's re-raise
// to end the process.
bool claimCrash() {
    State& s = state();
    pid_t expected = 0;
    const pid_t self = currentThread();
    // The compare-and-swap lets just one thread move crashingThread away from 0.
    if (s.crashingThread.compare_exchange_strong(expected, self)) return true;
    // The same thread arriving again returns false and writes nothing twice; any other thread
    // sleeps until the process ends.
    if (expected != self)
        for (;;) ::pause();
    return false;
}

void onSignal(int signal, siginfo_t*, void* context) {
    // Saved and restored around the report, whose calls may change errno.
    const int savedErrno = errno;
    if (claimCrash()) {
        // First, so that a fault while writing ends the process at once.
        restoreDefaultSignals();
        writeReport(signal, {}, {}, faultAddressOf(context));
    }
    errno = savedErrno;
    // The signal is blocked until the handler returns; then its default
    // action ends the process as if no handler had been there.
    ::raise(signal);
}

// __cxa_demangle returns malloc'd text, hence free; on failure the raw name is kept.
std::string demangled(const char* name) {
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && text ? text : name;
    std::free(text);
    return result;
}

[[noreturn]] void onTerminate() {
    State& s = state();
    std::string type;
    std::string reason;
    // Without an active exception, type and reason stay empty.
    if (const std::type_info* thrown = abi::__cxa_current_exception_type()) {
        type = demangled(thrown->name());
        if (std::exception_ptr current = std::current_exception()) {
            try {
                // Rethrowing is how what() is reached; an exception not derived from
                // std::exception leaves the reason empty.
                std::rethrow_exception(current);
            } catch (const std::exception& exception) {
                reason = exception.what();
            } catch (...) {}
        }
    }
    const std::terminate_handler previous = s.previousTerminate;
    if (claimCrash()) {
        restoreDefaultSignals();
        // The previous handler is put back before writing, so a later std::terminate goes to it
        // rather than here.
        std::set_terminate(previous);
        writeReport(0, type, reason, nullptr);
    }
    // The previous handler (normally the one that prints the exception and
    // aborts) ends the process as it would have without us.
    if (previous) previous();
    // Reached when there is no previous handler or it returns.
    std::abort();
}

// --- Reading a crash file ---------------------------------------------------------

class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    bool atEnd() const { return rest_.empty(); }

    std::optional<std::string_view> line() {
        const std::size_t end = rest_.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view text = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return text;
    }

    // "<name> <length>\n<bytes>\n"
    std::optional<std::string> field(std::string_view name) {
        const auto header = line();
        // The header must be the name, one space, then the length: "note 5" passes, "notes 5" and
        // "note" do not.
        if (!header || !header->starts_with(name) || header->size() <= name.size() || (*header)[name.size()] != ' ')
            return std::nullopt;
        const auto size = number<std::size_t>(header->substr(name.size() + 1));
        // The bytes must be followed by their newline: "abc\nrest" with length 3 passes, with
        // length 2 it fails.
        if (!size || *size >= rest_.size() || rest_[*size] != '\n') return std::nullopt;
        std::string bytes(rest_.substr(0, *size));
        rest_.remove_prefix(*size + 1);
        return bytes;
    }

    template <typename Number>
    static std::optional<Number> number(std::string_view text) {
        Number value{};
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must be the number: "12x" and an empty text are refused.
        if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return value;
    }

private:
    std::string_view rest_;
};

}  // namespace

std::span<const int> CrashSignals::caughtSignals() { return kSignals; }

std::string_view CrashSignals::signalName(int signal) {
    switch (signal) {
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGSEGV: return "SIGSEGV";
    case SIGTRAP: return "SIGTRAP";
    case SIGPIPE: return "SIGPIPE";
    default: return {};
    }
}

bool CrashSignals::install(const fs::path& folder, std::string note) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.installed) {
        // A failure below returns false without setting installed, so a later call tries again;
        // after success a call only swaps the note.
        if (!Folders::ensure(folder)) return false;

        // The first backtrace loads the unwinder, which allocates: not in a handler.
        void* frames[2];
        ::backtrace(frames, 2);

        const long suggested = ::sysconf(_SC_SIGSTKSZ);
        // Example: a suggested 8192 gives 65536 + 8192 = 73728 bytes; a failing sysconf adds
        // nothing.
        const std::size_t size = kMinimumStack + (suggested > 0 ? static_cast<std::size_t>(suggested) : 0);
        auto stack = std::make_unique<char[]>(size);
        stack_t alternate{};
        alternate.ss_sp = stack.get();
        alternate.ss_size = size;
        // The stack is kept only once sigaltstack accepts it; otherwise the unique_ptr frees it on
        // return.
        if (::sigaltstack(&alternate, nullptr) != 0) return false;
        s.stack = std::move(stack);

        s.reportPath =
            (folder / ("crash-" + std::to_string(::getpid()) + "-" + std::to_string(std::time(nullptr)) + ".report"))
                .string();
        // An unnamed file leaves nothing in the folder unless a crash links it in, so a clean exit
        // leaves no empty report.
        s.unnamedFd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (s.unnamedFd >= 0) s.unnamedLink = "/proc/self/fd/" + std::to_string(s.unnamedFd);

        struct sigaction action {};
        action.sa_sigaction = onSignal;
        // SA_ONSTACK runs the handler on the alternate stack, which a stack overflow needs.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        // While a handler runs every caught signal is blocked, so another on the same thread waits
        // instead of nesting.
        for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
        for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
        s.previousTerminate = std::set_terminate(onTerminate);
        s.installed = true;
    }
    // The string is stored before its pointer is published; notes keeps it alive for good.
    auto text = std::make_unique<const std::string>(std::move(note));
    s.note.store(text.get());
    s.notes.push_back(std::move(text));
    return true;
}

bool CrashSignals::installed() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.installed;
}

// A note set before install() is replaced by the one install() takes.
void CrashSignals::setNote(std::string note) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto text = std::make_unique<const std::string>(std::move(note));
    s.note.store(text.get());
    s.notes.push_back(std::move(text));
}

// Reads magic, time and kind, then note, frames and end; a malformed head gives nothing, a missing
// tail still gives the report.
std::optional<CrashSignals::Report> CrashSignals::parse(std::string_view bytes) {
    if (!bytes.starts_with(kMagic)) return std::nullopt;
    Reader reader(bytes.substr(kMagic.size()));
    Report report;

    const auto time = reader.line();
    if (!time || !time->starts_with("time ")) return std::nullopt;
    // Read as a double, so "5.000042" keeps its microseconds.
    const auto seconds = Reader::number<double>(time->substr(5));
    if (!seconds) return std::nullopt;
    report.time = *seconds;

    const auto kind = reader.line();
    if (!kind) return std::nullopt;
    if (kind->starts_with("signal ")) {
        const auto signal = Reader::number<int>(kind->substr(7));
        // Only positive numbers; the writer uses 0 for exceptions, which never reach this branch.
        if (!signal || *signal <= 0) return std::nullopt;
        report.signal = *signal;
    } else if (*kind == "exception") {
        auto type = reader.field("type");
        // The reason is read only after a type; an exception report needs both.
        auto reason = type ? reader.field("reason") : std::nullopt;
        if (!reason) return std::nullopt;
        report.type = std::move(*type);
        report.reason = std::move(*reason);
    } else {
        return std::nullopt;
    }

    // The stack was written last; a file cut short before it still reports the crash.
    if (auto note = reader.field("note"))
        report.note = std::move(*note);
    else
        return report;
    // Anything but an exact "frames" line ends reading there.
    if (reader.line() != std::optional<std::string_view>("frames")) return report;
    while (auto frame = reader.line()) {
        if (*frame == "end") {
            report.complete = true;
            break;
        }
        report.frames.emplace_back(*frame);
    }
    return report;
}

std::vector<fs::path> CrashSignals::reports(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    // increment(error) ends the loop on an error instead of throwing; a missing folder gives no
    // reports.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("crash-") && name.ends_with(".report")) found.push_back(it->path());
    }
    // Sorted by full path, which compares the process id before the start time.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace tolvane::platform
