#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.h"

namespace tolvane::platform {

// The user's preferences: one XML property list, cached in memory and safe to
// use from any thread. Every change is written through at once, atomically, and
// under a lock shared with other processes of the user, after re-reading the
// file, so that a key written by another process (the command line while the
// window is open) is never lost.
class Preferences {
public:
    // A larger file is set aside like an unreadable one.
    static constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

    explicit Preferences(std::filesystem::path file);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // The preferences of the current home: Library/Preferences/tolvane.plist.
    static Preferences& standard();

    const std::filesystem::path& file() const { return file_; }

    std::optional<Value> object(std::string_view key) const;
    // 0 when absent or not a number, as user defaults answer.
    std::int64_t integer(std::string_view key) const;
    std::string string(std::string_view key) const;

    // False when the change could not be written to disk; the change is then
    // still visible to this process.
    bool set(std::string key, Value value);
    // Sets a counter to `atLeast` unless it already holds more: two processes
    // that counted on together never move it backwards.
    bool raiseInteger(std::string key, std::int64_t atLeast);
    bool remove(std::string_view key);

private:
    bool modify(const std::function<void(ValueMap&)>& change);
    void refreshLocked() const;

    struct Stamp {
        std::int64_t modified = -1;
        std::uintmax_t size = 0;
        std::uintmax_t inode = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    Stamp stampLocked() const;

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    mutable ValueMap cache_;
    mutable std::optional<Stamp> loaded_;
};

}  // namespace tolvane::platform
