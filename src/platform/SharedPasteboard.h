#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.h"

namespace tolvane::platform {

// A named pasteboard that every program of the user can see: one file per name
// in a per-user shared folder. Each pasteboard holds one item, a set of data
// keyed by type; writing data for a type replaces the whole content, as a
// pasteboard does. Pasteboards are files, so they all persist until removed.
//
// The folder is shared between programs, so it is only used when it is a real
// folder (not a link) owned by this user that nobody else can write to;
// otherwise there is no shared store and every lookup answers nothing.
class SharedPasteboard {
public:
    // $TOLVANE_SHARED_PASTEBOARDS, else $XDG_RUNTIME_DIR/tolvane-pasteboards,
    // else <temp>/tolvane-pasteboards-<uid>; created 0700 when missing.
    // Nothing when the chosen folder cannot be made safe.
    static std::optional<std::filesystem::path> defaultFolder();

    // What asking for a pasteboard that does not exist yet does.
    enum class IfMissing { AnswerNothing, Create };

    // The pasteboard of that name in the folder; one that does not exist yet
    // answers nothing, or is made empty. Also nothing for an unusable folder or
    // a name that cannot be stored.
    static std::optional<SharedPasteboard> pasteboardWithName(
        std::string_view name, IfMissing ifMissing,
        const std::optional<std::filesystem::path>& folder = defaultFolder());

    // The file a name is kept in. Every byte outside letters, digits, '-', '_'
    // and a non-leading '.' is written as %XX, so no name reaches outside the
    // folder or clashes with the hidden temporary files of an atomic write.
    // Nothing for an empty or overlong name.
    static std::optional<std::string> fileNameFor(std::string_view name);

    const std::string& name() const { return name_; }
    const std::filesystem::path& file() const { return file_; }

    // Nothing when the pasteboard holds no data of that type, has been removed,
    // or its file cannot be read as a pasteboard.
    std::optional<Data> dataForPasteboardType(std::string_view type) const;

    // Replaces the content with this one type; false when it could not be
    // written (the previous content then stays whole).
    bool setData(const Data& data, std::string_view type);

private:
    SharedPasteboard(std::string name, std::filesystem::path file) : name_(std::move(name)), file_(std::move(file)) {}

    std::string name_;
    std::filesystem::path file_;
};

}  // namespace tolvane::platform
