/*
 * Builds the application's folder paths from environment variables. TOLVANE_HOME, when set and
 * non-empty, puts every writable folder under that one root. Otherwise the XDG variables decide,
 * falling back to places under HOME. resources is a separate path: it is overridden by
 * TOLVANE_RESOURCES, otherwise it is found next to the installed executable, and otherwise it is
 * the built-in directory. Callers are expected to create a folder with ensure before writing into
 * it.
 */
#include "platform/Folders.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

namespace tolvane::platform::Folders {

namespace fs = std::filesystem;

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

fs::path userHome() {
    // Without HOME, the system temporary directory stands in as the home.
    if (auto home = environment("HOME"); !home.empty()) return home;
    return fs::temp_directory_path();
}

// An explicit root wins; an empty TOLVANE_HOME counts as unset.
fs::path explicitRoot() { return environment("TOLVANE_HOME"); }

fs::path xdg(const char* variable, const char* fallbackBelowHome) {
    // XDG asks that relative paths in these variables be ignored.
    if (auto value = environment(variable); !value.empty() && fs::path(value).is_absolute())
        return fs::path(value) / "tolvane";
    // For example, XDG_DATA_HOME unset with HOME=/h gives /h/.local/share/tolvane.
    return userHome() / fallbackBelowHome / "tolvane";
}

}  // namespace

fs::path documents() {
    if (auto root = explicitRoot(); !root.empty()) return root / "Documents";
    return xdg("XDG_DATA_HOME", ".local/share") / "Documents";
}

fs::path library() {
    if (auto root = explicitRoot(); !root.empty()) return root / "Library";
    return xdg("XDG_DATA_HOME", ".local/share") / "Library";
}

fs::path caches() {
    if (auto root = explicitRoot(); !root.empty()) return root / "Library" / "Caches";
    // Unlike documents and library, the XDG cache path has no subfolder added below tolvane.
    return xdg("XDG_CACHE_HOME", ".cache");
}

fs::path temporary() {
    if (auto root = explicitRoot(); !root.empty()) return root / "tmp";
    // The user id in the name keeps different users out of each other's temporary folder.
    return fs::temp_directory_path() / ("tolvane-" + std::to_string(::getuid()));
}

fs::path resources() {
    if (auto value = environment("TOLVANE_RESOURCES"); !value.empty()) return value;
    std::error_code error;
    // An installed program finds its resources where the install put them,
    // relative to itself (bin/../share/tolvane/resources), whatever the prefix.
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path installed = (exe.parent_path() / TOLVANE_INSTALLED_RESOURCES_FROM_PROGRAM).lexically_normal();
        // Info.plist marks a real resources folder; if it is missing, or the executable cannot be
        // read, the built-in path is used.
        if (fs::exists(installed / "Info.plist", error)) return installed;
    }
    return TOLVANE_RESOURCE_DIR;
}

bool ensure(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    // Errors from creating are ignored, because the directory test alone decides; a folder that
    // already exists gives true.
    return fs::is_directory(folder, error);
}

}  // namespace tolvane::platform::Folders
