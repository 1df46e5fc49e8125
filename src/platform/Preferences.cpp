#include "platform/Preferences.h"

#include <chrono>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"

namespace tolvane::platform {

namespace fs = std::filesystem;

namespace {

// Holds an advisory lock on a file beside the preferences for as long as it lives.
class ProcessLock {
public:
    explicit ProcessLock(const fs::path& file) {
        Folders::ensure(file.parent_path());
        fd_ = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~ProcessLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

Preferences::Preferences(fs::path file) : file_(std::move(file)) {}

Preferences& Preferences::standard() {
    // One instance per file, kept for the life of the process: the home can
    // change (tests point TOLVANE_HOME elsewhere), references must stay valid.
    // Never destroyed, so a background thread still finishing while the
    // process exits finds them intact.
    static std::mutex mutex;
    static auto& instances = *new std::map<fs::path, std::unique_ptr<Preferences>>;
    const fs::path file = Folders::library() / "Preferences" / "tolvane.plist";
    std::lock_guard lock(mutex);
    auto& slot = instances[file];
    if (!slot) slot = std::make_unique<Preferences>(file);
    return *slot;
}

Preferences::Stamp Preferences::stampLocked() const {
    struct stat info {};
    if (::stat(file_.c_str(), &info) != 0) return Stamp{};
    return Stamp{static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                 static_cast<std::uintmax_t>(info.st_size), static_cast<std::uintmax_t>(info.st_ino)};
}

void Preferences::refreshLocked() const {
    const Stamp now = stampLocked();
    if (loaded_ && *loaded_ == now) return;
    loaded_ = now;
    // A file this large holds no preferences of ours; reading it would cost
    // seconds and hundreds of megabytes on every change.
    auto root = now.size <= kMaxFileBytes ? PropertyList::read(file_) : std::nullopt;
    cache_ = (root && root->isMap()) ? root->asMap() : ValueMap{};
}

std::optional<Value> Preferences::object(std::string_view key) const {
    std::lock_guard lock(mutex_);
    refreshLocked();
    if (const Value* value = cache_.find(key)) return *value;
    return std::nullopt;
}

std::int64_t Preferences::integer(std::string_view key) const {
    auto value = object(key);
    return value ? value->integerOr(0) : 0;
}

std::string Preferences::string(std::string_view key) const {
    auto value = object(key);
    return value ? value->stringOr("") : std::string();
}

bool Preferences::set(std::string key, Value value) {
    return modify([&](ValueMap& map) { map.set(std::move(key), std::move(value)); });
}

bool Preferences::raiseInteger(std::string key, std::int64_t atLeast) {
    return modify([&](ValueMap& map) {
        const Value* current = map.find(key);
        if (!current || current->integerOr(0) < atLeast) map.set(std::move(key), Value(atLeast));
    });
}

bool Preferences::remove(std::string_view key) {
    return modify([&](ValueMap& map) { map.erase(key); });
}

bool Preferences::modify(const std::function<void(ValueMap&)>& change) {
    std::lock_guard lock(mutex_);
    ProcessLock processLock(file_);

    // Start from what is on disk now, not from what this process saw last.
    std::error_code error;
    ValueMap current;
    if (fs::exists(file_, error)) {
        auto root = fs::file_size(file_, error) <= kMaxFileBytes ? PropertyList::read(file_) : std::nullopt;
        if (root && root->isMap()) {
            current = root->asMap();
        } else {
            // Keep an unreadable file for the user instead of overwriting it.
            const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
            const fs::path aside = file_.string() + ".unreadable-" + std::to_string(stamp);
            fs::rename(file_, aside, error);
            log("preferences file unreadable, kept as " + aside.string());
        }
    }
    change(current);
    cache_ = current;
    // A person may keep their preferences on another disk through a link.
    const bool written = PropertyList::write(file_, Value(std::move(current)), Durability::Synced, Links::Follow);
    loaded_ = stampLocked();
    return written;
}

}  // namespace tolvane::platform
