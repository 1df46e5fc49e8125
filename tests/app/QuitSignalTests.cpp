#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "analytics/TLYUtil.h"
#include "analytics/TallyInternal.h"
#include "platform/PropertyList.h"
#include "support/LocalServer.h"
#include "support/SilentServer.h"
#include "support/TestHome.h"

extern char** environ;

namespace tolvane::app {
namespace {

using platform::Value;
using platform::ValueArray;

// Counts the uploads the child makes; its first launch is uploaded at once.
class Service {
public:
    Service() {
        local_.server().Post(".*", [this](const httplib::Request&, httplib::Response& response) {
            uploads_.fetch_add(1);
            response.set_content(R"({"success": "ok"})", "text/plain");
        });
        local_.start();
    }
    std::string host() const { return local_.host(); }
    int uploads() const { return uploads_.load(); }

private:
    std::atomic<int> uploads_{0};
    // Last, so that the server stops before the state its routes read goes.
    tolvane::testsupport::LocalServer local_;
};

ValueArray pendingList(const char* kind) {
    const auto plist = platform::PropertyList::read(analytics::TallyInternal::pendingJobFile());
    if (!plist || !plist->isMap()) return {};
    const Value* body = plist->asMap().find("body");
    const Value* list = body && body->isMap() ? body->asMap().find(kind) : nullptr;
    return list && list->isArray() ? list->asArray() : ValueArray();
}

// Starts the window in a child process whose analytics host is `host`, on
// the offscreen display unless `display` names an X display.
pid_t startWindow(const testsupport::TestHome& home, const std::string& host, const std::string& display = {}) {
    std::vector<std::string> settings = {
        "TOLVANE_HOME=" + home.root().string(),
        std::string("TOLVANE_RESOURCES=") + TOLVANE_TEST_RESOURCES,
        "TOLVANE_LOG=0",
        display.empty() ? "QT_QPA_PLATFORM=offscreen" : "QT_QPA_PLATFORM=xcb",
        "DISPLAY=" + display,
        "WAYLAND_DISPLAY=",
        "TALLY_APPKEY=0123456789abcdef01234567",
        "TALLY_PRIMARY_HOST=" + host,
        "TALLY_FALLBACK_HOST=",
    };
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& setting) {
            return entry.compare(0, setting.find('=') + 1, setting, 0, setting.find('=') + 1) == 0;
        });
        if (!replaced) environment.push_back(*variable);
    }
    for (std::string& setting : settings) environment.push_back(setting.data());
    environment.push_back(nullptr);

    char program[] = TOLVANE_EXECUTABLE;
    char* arguments[] = {program, nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, program, nullptr, nullptr, arguments, environment.data()) != 0) return -1;
    return child;
}

// The child's wait status, or none when it is still running after the limit
// (it is then killed).
std::optional<int> waitForExit(pid_t child, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(child, &status, WNOHANG) == child) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return std::nullopt;
}

// A virtual X server on a display it picks itself; none when Xvfb is missing.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int ready[2];
        if (::pipe(ready) != 0) return;
        const std::string fd = std::to_string(ready[1]);
        char program[] = "Xvfb";
        std::string arguments[] = {"-displayfd", fd, "-screen", "0", "640x1136x24", "-nolisten", "tcp"};
        std::vector<char*> argv = {program};
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addclose(&actions, ready[0]);
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const bool started = ::posix_spawnp(&server_, program, &actions, nullptr, argv.data(), environ) == 0;
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(ready[1]);
        // Xvfb writes the display number once it accepts connections; end of
        // file first means it did not start.
        std::string number;
        char c = 0;
        while (started && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(ready[0]);
        if (!started) server_ = 0;
        if (!number.empty()) display_ = ":" + number;
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() { stop(); }

    const std::string& name() const { return display_; }
    void stop() {
        if (server_ <= 0) return;
        ::kill(server_, SIGTERM);
        ::waitpid(server_, nullptr, 0);
        server_ = 0;
    }

private:
    pid_t server_ = 0;
    std::string display_;
};

void expectCleanExit(const std::optional<int>& status) {
    ASSERT_TRUE(status) << "still running";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

class QuitSignal : public ::testing::TestWithParam<int> {};

TEST_P(QuitSignal, EndsTheSessionAndSavesThePendingJobFile) {
    testsupport::TestHome home;
    Service service;
    const pid_t child = startWindow(home, service.host());
    ASSERT_GT(child, 0);

    // The first session's launch reaches the service: the window is up and its
    // session open.
    for (int i = 0; i < 30000 && service.uploads() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(service.uploads(), 1);

    ASSERT_EQ(::kill(child, GetParam()), 0);
    expectCleanExit(waitForExit(child, std::chrono::seconds(60)));

    const ValueArray terminates = pendingList("terminate");
    ASSERT_EQ(terminates.size(), 1u);
    const Value* session = terminates[0].asMap().find("session_id");
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->asString().size(), 32u);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

TEST(Quit, AHangupIgnoredFromTheStartStaysIgnored) {
    testsupport::TestHome home;
    Service service;
    // As under nohup: the child inherits the ignored hangup.
    const auto previous = std::signal(SIGHUP, SIG_IGN);
    const pid_t child = startWindow(home, service.host());
    std::signal(SIGHUP, previous);
    ASSERT_GT(child, 0);
    for (int i = 0; i < 30000 && service.uploads() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(service.uploads(), 1);

    ASSERT_EQ(::kill(child, SIGHUP), 0);
    EXPECT_FALSE(waitForExit(child, std::chrono::seconds(1))) << "a hangup ended it";
}

// The X server ends with the login session; the window's process ends with
// it, and the session it had open is saved on the way out.
TEST(Quit, TheDisplayGoingAwayLosesNoRecord) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "no Xvfb here";
    testsupport::TestHome home;
    Service service;
    const pid_t child = startWindow(home, service.host(), display.name());
    ASSERT_GT(child, 0);
    for (int i = 0; i < 30000 && service.uploads() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(service.uploads(), 1);

    display.stop();
    const std::optional<int> status = waitForExit(child, std::chrono::seconds(20));
    ASSERT_TRUE(status) << "still running without its display";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(pendingList("terminate").size(), 1u);
}

TEST(Quit, AHostThatNeverAnswersDoesNotHoldItUp) {
    testsupport::TestHome home;
    testsupport::SilentServer silent;
    const pid_t child = startWindow(home, silent.host());
    ASSERT_GT(child, 0);
    ASSERT_TRUE(silent.waitForRequests(1));  // the launch's upload, held

    ASSERT_EQ(::kill(child, SIGTERM), 0);
    // Far below the minute an upload may take.
    expectCleanExit(waitForExit(child, std::chrono::seconds(20)));
    // What the held upload carried is kept for the next start.
    EXPECT_EQ(pendingList("launch").size(), 1u);
    EXPECT_EQ(pendingList("terminate").size(), 1u);
}

}  // namespace
}  // namespace tolvane::app
