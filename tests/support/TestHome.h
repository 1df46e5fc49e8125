#pragma once

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tolvane::testsupport {

// A fresh TOLVANE_HOME for one test, with the build's resources, removed afterwards.
class TestHome {
public:
    TestHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-test-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        ::setenv("TOLVANE_HOME", root_.c_str(), 1);
        ::setenv("TOLVANE_RESOURCES", TOLVANE_TEST_RESOURCES, 1);
        ::setenv("TOLVANE_LOG", "0", 1);
    }
    ~TestHome() {
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

// Runs a test body in a given local time zone, restoring the previous one after.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneScope() {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    std::optional<std::string> previous_;
};

}  // namespace tolvane::testsupport
