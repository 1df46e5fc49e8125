#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Preferences.h"
#include "platform/SharedPasteboard.h"
#include "platform/Value.h"

namespace tolvane::analytics {

// The device identifier sent as "device_id". Every program of the user that
// follows the same scheme ends up with the same identifier: each keeps its own
// copy in its preferences and publishes it in one of 100 shared pasteboards,
// and a program that has no identifier yet adopts the one most pasteboards
// agree on. A user may opt a program out; it then reports forty zeros.
class TallySharedID {
public:
    static constexpr std::string_view kErrorDomain = "org.SharedID";
    static constexpr int kRetrieved = 0;
    static constexpr int kOptedOut = 1;
    static constexpr int kDiscrepancy = 2;

    // The outcome of a lookup; the readable text is under "description".
    struct Error {
        std::string domain;
        int code = 0;
        platform::ValueMap userInfo;

        std::string description() const;
    };

    // A program's own copy lives in `preferences`; the slots are pasteboards in
    // `pasteboardFolder` (none: no shared store, the program keeps its own identifier).
    explicit TallySharedID(
        platform::Preferences& preferences = platform::Preferences::standard(),
        std::optional<std::filesystem::path> pasteboardFolder = platform::SharedPasteboard::defaultFolder());
    TallySharedID(const TallySharedID&) = delete;
    TallySharedID& operator=(const TallySharedID&) = delete;

    // One instance for the standard preferences of the current home, kept for
    // the life of the process so that its answer stays cached.
    static TallySharedID& standard();

    std::string value();
    // Computed on the first call and cached until the process ends or the
    // opt-out changes; `error`, when given, receives the outcome.
    std::string valueWithError(Error* error);

    // Sets (yes) or removes (no) the opt-out date in this program's record and
    // in its own slot, and drops the cached answer.
    void setOptOut(bool optOut);

    // 32 hex digits of the MD5 of a new UUID text, then 8 of a random number.
    static std::string _generateFreshSharedID();
    // The slot's dictionary; empty when it holds none or nothing readable.
    static platform::ValueMap _getDictFromPasteboard(const platform::SharedPasteboard& pasteboard);
    static bool _setDict(const platform::ValueMap& dict, platform::SharedPasteboard& pasteboard);

    static constexpr int kSlotCount = 100;
    static std::string slotName(int number);

private:
    struct Answer {
        std::string identifier;
        int code = 0;
        std::string description;
    };

    Answer compute();
    // The top-level key first, then our record; else one made for this run,
    // which reaches storage with the record.
    std::string applicationUID(const std::optional<platform::ValueMap>& record);

    platform::Preferences& preferences_;
    std::optional<std::filesystem::path> folder_;
    std::mutex mutex_;
    std::optional<Answer> cached_;
    std::string runUID_;
};

}  // namespace tolvane::analytics
