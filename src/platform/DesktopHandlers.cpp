/*
 * Answers whether some installed program takes a MIME type, following the XDG folders named by the
 * environment or their defaults. It first reads each mimeapps.list from the config home, the
 * config folders and the applications folders, collecting for that type the desktop entry ids
 * named as default or added, and those removed; a named id that is not removed and whose file
 * exists answers yes. Failing that, it walks each applications folder for .desktop files whose
 * main group lists the type, skipping ids removed anywhere. A list or entry that cannot be opened
 * gives no lines and so adds nothing.
 */
#include "platform/DesktopHandlers.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace tolvane::platform::DesktopHandlers {

namespace fs = std::filesystem;

namespace {

// An unset variable reads as empty, so callers treat unset and empty alike.
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A colon-separated list of folders, or its default when unset or empty.
std::vector<fs::path> folders(const char* name, const std::string& fallback) {
    std::string list = variable(name);
    if (list.empty()) list = fallback;
    std::vector<fs::path> found;
    // Empty pieces are skipped: "/usr/local/share::/usr/share:" yields two folders.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start) found.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return found;
}

// The variable's own value, or HOME joined with the given relative folder.
fs::path home(const char* name, const char* underHome) {
    const std::string set = variable(name);
    return set.empty() ? fs::path(variable("HOME")) / underHome : fs::path(set);
}

// The applications folders, the user's first.
std::vector<fs::path> applicationFolders() {
    std::vector<fs::path> found{home("XDG_DATA_HOME", ".local/share") / "applications"};
    for (const fs::path& data : folders("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        found.push_back(data / "applications");
    return found;
}

// The values of a ";"-separated list.
std::vector<std::string> entries(const std::string& value) {
    std::vector<std::string> found;
    for (std::size_t start = 0; start < value.size();) {
        const std::size_t end = std::min(value.find(';', start), value.size());
        if (end > start) found.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return found;
}

// Ids gathered across all lists; a removal from any list outweighs a naming in any other.
struct Associations {
    std::set<std::string> named;  // defaults and added ones
    std::set<std::string> removed;
};

void readMimeApps(const fs::path& file, std::string_view type, Associations& associations) {
    std::ifstream in(file);
    std::string line, group;
    while (std::getline(in, line)) {
        // The last header line seen decides which group the following keys belong to.
        if (line.starts_with('[')) {
            group = line;
            continue;
        }
        const std::size_t equals = line.find('=');
        // The key must match the type exactly, with no trimming of spaces around it.
        if (equals == std::string::npos || std::string_view(line).substr(0, equals) != type) continue;
        std::set<std::string>* into = nullptr;
        if (group == "[Default Applications]" || group == "[Added Associations]") into = &associations.named;
        if (group == "[Removed Associations]") into = &associations.removed;
        if (into)
            for (std::string& id : entries(line.substr(equals + 1))) into->insert(std::move(id));
    }
}

// A desktop entry's file from its identifier ("org.example.Mail.desktop";
// "kde-mail.desktop" may stand for kde/mail.desktop).
bool installed(const std::string& id) {
    std::error_code error;
    for (const fs::path& folder : applicationFolders()) {
        if (fs::is_regular_file(folder / id, error)) return true;
        // Each '-' is turned into '/' in turn, left to right, and the path is tried after each, so
        // "kde-mail-x.desktop" tries kde/mail-x.desktop, then kde/mail/x.desktop.
        std::string nested = id;
        for (char& c : nested)
            if (c == '-') {
                c = '/';
                if (fs::is_regular_file(folder / nested, error)) return true;
            }
    }
    return false;
}

// Whether a desktop entry lists the type among those it takes, and may be shown at all.
bool takes(const fs::path& entry, std::string_view type) {
    std::ifstream in(entry);
    std::string line;
    bool main = false, listed = false;
    while (std::getline(in, line)) {
        if (line.starts_with('[')) {
            main = line == "[Desktop Entry]";
            continue;
        }
        if (!main) continue;
        // A hidden entry refuses even when its MimeType line came earlier.
        if (line == "Hidden=true") return false;
        if (line.starts_with("MimeType="))
            for (const std::string& each : entries(line.substr(9))) listed = listed || each == type;
    }
    return listed;
}

}  // namespace

bool hasHandlerFor(std::string_view mimeType) {
    Associations associations;
    std::vector<fs::path> lists{home("XDG_CONFIG_HOME", ".config") / "mimeapps.list"};
    for (const fs::path& config : folders("XDG_CONFIG_DIRS", "/etc/xdg")) lists.push_back(config / "mimeapps.list");
    for (const fs::path& folder : applicationFolders()) lists.push_back(folder / "mimeapps.list");
    for (const fs::path& list : lists) readMimeApps(list, mimeType, associations);
    for (const std::string& id : associations.named)
        if (!associations.removed.count(id) && installed(id)) return true;

    std::error_code error;
    for (const fs::path& folder : applicationFolders()) {
        // The error_code overloads end the walk of one unreadable folder instead of throwing.
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->path().extension() != ".desktop" || !it->is_regular_file(error)) continue;
            // Its identifier: the path under the folder, "/" read as "-".
            std::string id = fs::relative(it->path(), folder, error).string();
            for (char& c : id)
                if (c == '/') c = '-';
            if (!associations.removed.count(id) && takes(it->path(), mimeType)) return true;
        }
        // Reset so the next folder's walk is not stopped by this one's error.
        error.clear();
    }
    return false;
}

}  // namespace tolvane::platform::DesktopHandlers
