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
    tolvane::testing::LocalServer local_;
};

ValueArray pendingList(const char* kind) {
    const auto plist = platform::PropertyList::read(analytics::TallyInternal::pendingJobFile());
    if (!plist || !plist->isMap()) return {};
    const Value* body = plist->asMap().find("body");
    const Value* list = body && body->isMap() ? body->asMap().find(kind) : nullptr;
    return list && list->isArray() ? list->asArray() : ValueArray();
}

// Starts the window in a child process whose analytics host is `host`.
pid_t startWindow(const testing::TestHome& home, const std::string& host) {
    std::vector<std::string> settings = {
        "TOLVANE_HOME=" + home.root().string(),
        std::string("TOLVANE_RESOURCES=") + TOLVANE_TEST_RESOURCES,
        "TOLVANE_LOG=0",
        "QT_QPA_PLATFORM=offscreen",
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

void expectCleanExit(const std::optional<int>& status) {
    ASSERT_TRUE(status) << "still running";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

class QuitSignal : public ::testing::TestWithParam<int> {};

TEST_P(QuitSignal, EndsTheSessionAndSavesThePendingJobFile) {
    testing::TestHome home;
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
    testing::TestHome home;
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

TEST(Quit, AHostThatNeverAnswersDoesNotHoldItUp) {
    testing::TestHome home;
    testing::SilentServer silent;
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
