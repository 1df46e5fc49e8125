// A program that installs the analytics client's crash handlers and then
// crashes the way its first argument names, for the crash tests to watch:
//   crash_child <how> [session identifier] [version]
// <how>: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE, SIGTRAP, overflow,
// exception. Exits 0 when asked for anything else, 2 when installation failed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

#include "analytics/TallyCrashReporter.h"

// Exported (the program links with -rdynamic) and never inlined, so that the
// crash file's stack names them.
#define CRASHER extern "C" __attribute__((noinline, no_sanitize("undefined")))

CRASHER void crashBySegv() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

CRASHER void crashByBus() {
    // A shared mapping of an empty file: touching it is past the file's end.
    char name[] = "/tmp/tolvane-crash-bus-XXXXXX";
    const int fd = ::mkstemp(name);
    ::unlink(name);
    auto* page = static_cast<volatile char*>(::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    if (page == MAP_FAILED) std::_Exit(3);
    page[0] = 1;
}

CRASHER void crashByFpe() {
    volatile int dividend = 7;
    volatile int zero = 0;
    volatile int quotient = dividend / zero;
    (void)quotient;
}

CRASHER void crashByIll() {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("ud2");
#else
    std::raise(SIGILL);
#endif
}

// Neither a call known not to return nor a tail call, so that the return
// address still lies inside this function.
CRASHER void crashByAbort() {
    void (*volatile stop)() = std::abort;
    stop();
    asm volatile("" ::: "memory");
}

CRASHER void crashByPipe() {
    int ends[2];
    if (::pipe(ends) != 0) std::_Exit(3);
    ::close(ends[0]);
    const char byte = 0;
    (void)!::write(ends[1], &byte, 1);
}

CRASHER void crashByTrap() { std::raise(SIGTRAP); }

// Deep enough to run off the main thread's stack; the handler then runs on its
// alternate stack.
volatile bool deeper = true;

CRASHER int crashByOverflow(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return deeper ? crashByOverflow(depth + 1) + frame[0] : 0;
}

CRASHER void crashByException() { throw std::runtime_error("the child gave up"); }

int main(int argc, char** argv) {
    using tolvane::analytics::TallyCrashReporter;
    const std::string_view how = argc > 1 ? argv[1] : "";
    if (!TallyCrashReporter::installUncaughtExceptionHandler(argc > 3 ? argv[3] : "")) return 2;
    if (argc > 2 && *argv[2]) TallyCrashReporter::setSessionId(std::string(argv[2]));

    if (how == "SIGSEGV")
        crashBySegv();
    else if (how == "SIGBUS")
        crashByBus();
    else if (how == "SIGFPE")
        crashByFpe();
    else if (how == "SIGILL")
        crashByIll();
    else if (how == "SIGABRT")
        crashByAbort();
    else if (how == "SIGPIPE")
        crashByPipe();
    else if (how == "SIGTRAP")
        crashByTrap();
    else if (how == "overflow")
        std::printf("%d\n", crashByOverflow(0));
    else if (how == "exception")
        crashByException();
    return 0;
}
