/*
 * Checks how the program starts. The command-line build must ask the loader for no Qt, libcurl or
 * libgssapi library, and the window program must be found in the right place. Run with no command,
 * the program prints today's day list when no display can be used. When a display can be used it
 * hands its process over to the window program, refuses a relative window program path and reports
 * one that is missing. A display named in the environment counts only when a server answers there,
 * which ListeningDisplay provides; the display tests are built only with TOLVANE_WITH_WINDOW.
 */
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "cli/WindowProgram.h"
#include "support/EnvironmentScope.h"
#include "support/ProgramRun.h"
#include "support/TestHome.h"

namespace tolvane::cli {
namespace {

namespace fs = std::filesystem;
using testsupport::EnvironmentScope;

// The shared libraries a program asks the loader for, as readelf lists them.
std::vector<std::string> neededLibraries(const fs::path& program) {
    // Runs readelf -d through the shell, with the path in single quotes. From each line marked
    // (NEEDED) it keeps the text between the first '[' and the next ']'. Error text is merged into
    // the same stream and skipped, since it lacks (NEEDED), and an unopened pipe gives an empty
    // list.
    std::vector<std::string> needed;
    FILE* readelf = ::popen(("readelf -d '" + program.string() + "' 2>&1").c_str(), "r");
    if (!readelf) return needed;
    char line[1024];
    while (std::fgets(line, sizeof line, readelf)) {
        const std::string text = line;
        const auto open = text.find("(NEEDED)");
        const auto from = text.find('[');
        if (open != std::string::npos && from != std::string::npos)
            needed.push_back(text.substr(from + 1, text.find(']') - from - 1));
    }
    ::pclose(readelf);
    return needed;
}

TEST(Start, TheCommandLineLoadsNeitherQtNorLibcurl) {
    const auto needed = neededLibraries(TOLVANE_EXECUTABLE);
    // The C library is there in any case: the list was read.
    ASSERT_NE(std::find(needed.begin(), needed.end(), "libc.so.6"), needed.end()) << needed.size();
    for (const std::string& library : needed) {
        // rfind from position 0 matches only at the start, so each check asks that no library name
        // begins with that prefix.
        EXPECT_NE(library.rfind("libQt", 0), 0u) << library;
        EXPECT_NE(library.rfind("libcurl", 0), 0u) << library;
        EXPECT_NE(library.rfind("libgssapi", 0), 0u) << library;
    }
}

TEST(Start, TheWindowProgramIsFoundBesideTheProgramUnlessOneIsChosen) {
    EnvironmentScope unset{{"TOLVANE_WINDOW_PROGRAM", nullptr}};
    // Without TOLVANE_WINDOW_PROGRAM, the window program is tolvane-window in the same folder as
    // the given program path.
    EXPECT_EQ(WindowProgram::locate("/opt/tolvane/bin/tolvane"), fs::path("/opt/tolvane/bin/tolvane-window"));
    // The running program when none is named: the test itself here.
    EXPECT_EQ(WindowProgram::locate().filename(), "tolvane-window");
    // With no path given, the folder comes from the running executable as /proc/self/exe names it.
    EXPECT_EQ(WindowProgram::locate().parent_path(), fs::read_symlink("/proc/self/exe").parent_path());
    EnvironmentScope chosen{{"TOLVANE_WINDOW_PROGRAM", "/tmp/another-window"}};
    // The variable takes precedence over the path beside the program.
    EXPECT_EQ(WindowProgram::locate("/opt/tolvane/bin/tolvane"), fs::path("/tmp/another-window"));
}

class NoCommand : public ::testing::Test {
protected:
    // Runs with no words, in a folder of its own under the test home.
    testsupport::ProgramOutcome run() { return testsupport::runProgram({}, home.root() / "run"); }

    testsupport::TestHome home;
    EnvironmentScope environment{{"TZ", "Asia/Shanghai"}, {"TOLVANE_LANG", "zh"}};
};

TEST_F(NoCommand, WithoutADisplayTodaysDayListIsPrinted) {
    // With none of the three display variables set, there is no display to try.
    EnvironmentScope noDisplay{{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"QT_QPA_PLATFORM", nullptr}};
    const auto outcome = run();
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::istringstream lines(outcome.out);
    std::string line;
    int free = 0, count = 0;
    while (std::getline(lines, line)) {
        ++count;
        if (line.find("暂无状态") != std::string::npos) ++free;
    }
    // One header line and 34 free half-hour slots, since nothing has been recorded in this home.
    EXPECT_EQ(count, 35) << outcome.out;
    EXPECT_EQ(free, 34);
#ifdef TOLVANE_WITH_WINDOW
    EXPECT_EQ(outcome.err, "tolvane: no display available; here is today's day list instead\n");
#endif
}

#ifdef TOLVANE_WITH_WINDOW
// A window program that says who it is: its process (the same one, when the
// hand-off replaced the program rather than starting another) and arguments.
TEST_F(NoCommand, WithADisplayTheWindowProgramTakesOverTheProcess) {
    // The script prints its own process id, its arguments in brackets and TOLVANE_HOME. A pid
    // equal to the one the test started shows that the program replaced itself instead of spawning
    // a child, passing no arguments and passing the test home on.
    const fs::path fake = home.root() / "fake-window";
    std::ofstream(fake) << "#!/bin/sh\necho \"$$ [$*] $TOLVANE_HOME\"\n";
    ::chmod(fake.c_str(), 0755);
    // The offscreen Qt platform counts as a display here.
    EnvironmentScope display{{"QT_QPA_PLATFORM", "offscreen"}, {"TOLVANE_WINDOW_PROGRAM", fake.c_str()}};
    testsupport::ProgramRun program({}, home.root() / "run");
    const pid_t pid = program.pid();
    const auto outcome = program.finish();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, std::to_string(pid) + " [] " + home.root().string() + "\n");
}

// A window program named by a relative path would be whatever sits under that
// name in the folder the program was started from: it is refused.
TEST_F(NoCommand, ARelativeWindowProgramIsRefusedNotLookedUpInTheCurrentFolder) {
    const fs::path marker = home.root() / "ran";
    const fs::path planted = home.root() / "evil-window";
    std::ofstream(planted) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    ::chmod(planted.c_str(), 0755);
    const fs::path before = fs::current_path();
    // The current folder becomes the home root, where evil-window sits. A lookup there would find
    // and run it, and the marker file would then exist.
    fs::current_path(home.root());
    for (const char* named : {"evil-window", "./evil-window"}) {
        SCOPED_TRACE(named);
        EnvironmentScope display{{"QT_QPA_PLATFORM", "offscreen"}, {"TOLVANE_WINDOW_PROGRAM", named}};
        const auto outcome = run();
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, std::string("tolvane: TOLVANE_WINDOW_PROGRAM must be an absolute path, not ") + named +
                                   "; no window was started\n");
        EXPECT_FALSE(fs::exists(marker));
    }
    fs::current_path(before);
}

// A display server that listens where DISPLAY says, in Linux's abstract
// socket namespace as X servers do; gone when the test ends.
class ListeningDisplay {
public:
    // The zeroed address leaves sun_path[0] as NUL, which makes the name abstract, and the name is
    // copied after it. The length covers only the bytes used, because every byte up to it belongs
    // to an abstract name. SOCK_CLOEXEC keeps the socket out of the program the test starts, and
    // listening_ stays false if any step fails.
    explicit ListeningDisplay(int number) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        // With a backlog, a client's connect succeeds even though this socket never calls accept.
        listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                     ::listen(fd_, 4) == 0;
    }
    ~ListeningDisplay() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool listening() const { return listening_; }

private:
    int fd_ = -1;
    bool listening_ = false;
};

// A display named in the environment that no server answers (one that has
// ended, a number that names none) gives the day list, as no display does;
// the window program is not started to abort.
TEST_F(NoCommand, ADisplayNamingNoServerGivesTheDayListAndOneThatAnswersTheWindow) {
    const fs::path fake = home.root() / "fake-window";
    std::ofstream(fake) << "#!/bin/sh\necho window\n";
    ::chmod(fake.c_str(), 0755);
    // Numbers no server here uses: nothing listens on their sockets.
    const int absent = 4000 + ::getpid() % 1000, present = absent + 1;
    ASSERT_FALSE(fs::exists("/tmp/.X11-unix/X" + std::to_string(absent)));
    const std::string absentDisplay = ":" + std::to_string(absent), absentScreen = absentDisplay + ".0";
    // The cases are an unserved X display, its screen form with xcb forced, a Wayland name with no
    // socket under the test home (which serves as XDG_RUNTIME_DIR), the same name with a platform
    // list, and a DISPLAY not in display form.
    const struct {
        const char *display, *wayland, *platform;
    } cases[] = {
        {absentDisplay.c_str(), nullptr, nullptr},
        {absentScreen.c_str(), nullptr, "xcb"},
        {nullptr, "wayland-absent", nullptr},
        {nullptr, "wayland-absent", "wayland;xcb"},
        {"not a display", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.display ? c.display : "") + " " + (c.wayland ? c.wayland : ""));
        EnvironmentScope environment{{"DISPLAY", c.display},
                                     {"WAYLAND_DISPLAY", c.wayland},
                                     {"XDG_RUNTIME_DIR", home.root().c_str()},
                                     {"QT_QPA_PLATFORM", c.platform},
                                     {"TOLVANE_WINDOW_PROGRAM", fake.c_str()}};
        const auto outcome = run();
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_NE(outcome.out.find("暂无状态"), std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.err, "tolvane: no display available; here is today's day list instead\n");
    }

    // Once a server listens on the next number, the same run starts the fake window, whose output
    // is all that appears.
    ListeningDisplay server(present);
    ASSERT_TRUE(server.listening());
    const std::string presentDisplay = ":" + std::to_string(present);
    EnvironmentScope environment{{"DISPLAY", presentDisplay.c_str()},
                                 {"WAYLAND_DISPLAY", nullptr},
                                 {"QT_QPA_PLATFORM", nullptr},
                                 {"TOLVANE_WINDOW_PROGRAM", fake.c_str()}};
    const auto outcome = run();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "window\n");
}

TEST_F(NoCommand, AMissingWindowProgramIsNamedAndFails) {
    const fs::path missing = home.root() / "no-such-window";
    EnvironmentScope display{{"QT_QPA_PLATFORM", "offscreen"}, {"TOLVANE_WINDOW_PROGRAM", missing.c_str()}};
    // A path that does not exist fails with status 1, printing nothing on stdout and giving the
    // system's reason after the path.
    const auto outcome = run();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
    EXPECT_EQ(outcome.err, "tolvane: the window program could not be started: " + missing.string() +
                               " (No such file or directory)\n");
}
#endif

}  // namespace
}  // namespace tolvane::cli
