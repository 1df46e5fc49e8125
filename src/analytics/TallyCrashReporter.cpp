/*
 * Prepares the crash file's note while the process is healthy, and at the next start turns each
 * crash file into an error record. installUncaughtExceptionHandler fills one process-wide Prepared
 * with the version and the executable image's facts and installs CrashSignals with the note built
 * from it. setSessionId folds each new session into that note. saveCrashInfo reads the crash files
 * back, builds the report text from the note's facts with crashText and crashReport, and appends
 * one error record per file to the pending-job file. It then stores the crashed version, which
 * TallyInternal compares against when loading error records.
 */
#include "analytics/TallyCrashReporter.h"

#include <cctype>
#include <mutex>
#include <system_error>

#include "analytics/TLYBinaryImage.h"
#include "analytics/TLYError.h"
#include "analytics/TLYUtil.h"
#include "analytics/TallyInternal.h"
#include "platform/CrashSignals.h"
#include "platform/ExecutableImage.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Preferences.h"
#include "platform/PropertyList.h"

namespace tolvane::analytics {

namespace {

namespace fs = std::filesystem;
using platform::CrashSignals;
using platform::Value;
using platform::ValueArray;
using platform::ValueMap;

// The same key TallyInternal reads when deciding whether error records loaded from the pending-job
// file are kept; saveCrashInfo is the only writer here.
constexpr std::string_view kCrashVersionKey = "TLYAppVersion";

// What the crash file's note carries, kept so that a new session identifier
// can be folded in without gathering the rest again.
struct Prepared {
    // Guards all three fields, so a note is always built from one consistent set; both
    // installation and setSessionId rebuild the whole note under it.
    std::mutex mutex;
    std::string version;
    std::optional<std::string> sessionId;
    std::optional<ValueMap> errorSupportInfo;
};

// Never destroyed: a session may still be filed while the process exits.
Prepared& prepared() {
    static Prepared* const instance = new Prepared;
    return *instance;
}

// The note as a property list: "version", "session_id" when in a session,
// "error_support_info" when the image facts were found.
std::string noteLocked(const Prepared& p) {
    ValueMap note{{"version", p.version}};
    if (p.sessionId) note.set("session_id", *p.sessionId);
    if (p.errorSupportInfo) note.set("error_support_info", *p.errorSupportInfo);
    // A note that cannot be serialized becomes empty text instead of failing the caller.
    return platform::PropertyList::serialize(Value(std::move(note))).value_or(std::string());
}

void debugLine(const TallyCrashReporter::DebugLog& debug, std::string_view line) {
    if (debug) debug(line);
}

// Adds one error record to whatever the pending-job file already holds.
bool appendToPendingJobFile(ValueMap record) {
    const fs::path file = TallyInternal::pendingJobFile();
    const ValueMap dictionary = TallyInternal::readPendingJobFile();
    ValueMap body;
    // A body or error list of the wrong type is replaced, not kept, so the file is always
    // rewritten in the shape recordsOf accepts.
    if (const Value* found = dictionary.find("body"); found && found->isMap()) body = found->asMap();
    ValueArray errors;
    if (const Value* found = body.find("error"); found && found->isArray()) errors = found->asArray();
    errors.emplace_back(std::move(record));
    body.set("error", std::move(errors));
    // False when the folder or the write fails; saveCrashInfo then leaves the crash file for the
    // next start.
    return platform::Folders::ensure(file.parent_path()) &&
           platform::PropertyList::write(file, Value(ValueMap{{"body", std::move(body)}}));
}

// A signal wins over an exception's reason, which wins over its type; for signal 11 the reason
// comes from signalReason(11) whatever else the report holds.
std::string reasonOf(const CrashSignals::Report& report) {
    if (report.signal != 0) return TallyCrashReporter::signalReason(report.signal);
    if (!report.reason.empty()) return report.reason;
    if (!report.type.empty()) return "Uncaught exception of type " + report.type;
    return "Terminated without an active exception";
}

// A present value that is not text counts as missing and reads as the fallback.
std::string textOr(const ValueMap& map, std::string_view key, std::string_view fallback = "(null)") {
    const Value* value = map.find(key);
    return value && value->isString() ? value->asString() : std::string(fallback);
}

// Only letters, digits and "_$./:-" may appear in a bare item; an empty item or one with a space,
// such as "main + 4", is quoted by listDescription.
bool isPlainWord(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) &&
            std::string_view("_$./:-").find(c) == std::string_view::npos)
            return false;
    return true;
}

}  // namespace

fs::path TallyCrashReporter::folder() { return platform::Folders::caches() / "crash-reports"; }

bool TallyCrashReporter::installUncaughtExceptionHandler(std::string_view versionOverride, const DebugLog& debug) {
    Prepared& p = prepared();
    std::lock_guard lock(p.mutex);
    // The version is refreshed at every call, but the image facts are gathered only while absent;
    // when the image is not found the note carries no "error_support_info" and a later crash is
    // dropped by saveCrashInfo.
    p.version = TLYUtil::appVersionString(versionOverride);
    if (!p.errorSupportInfo) {
        if (const auto image = platform::ExecutableImage::current())
            p.errorSupportInfo = TLYBinaryImage::fromExecutableImage(*image);
        else
            debugLine(debug, "The executable image was not found among the loaded images");
    }
    return CrashSignals::install(folder(), noteLocked(p));
}

void TallyCrashReporter::setSessionId(std::optional<std::string> sessionId) {
    Prepared& p = prepared();
    std::lock_guard lock(p.mutex);
    p.sessionId = std::move(sessionId);
    // Before installation only the prepared fields change; the next install builds its note from
    // them.
    if (CrashSignals::installed()) CrashSignals::setNote(noteLocked(p));
}

std::size_t TallyCrashReporter::saveCrashInfo(const DebugLog& debug) {
    std::size_t saved = 0;
    // Files handled one after the other, each reading and rewriting the pending-job file; a file
    // that cannot be read is skipped and left in place.
    for (const fs::path& file : CrashSignals::reports(folder())) {
        std::error_code ignored;
        const std::optional<std::string> bytes = platform::readBytes(file);
        if (!bytes) continue;
        const std::optional<CrashSignals::Report> report = CrashSignals::parse(*bytes);
        const std::optional<Value> note = report ? platform::PropertyList::parse(report->note) : std::nullopt;
        const Value* facts = note && note->isMap() ? note->asMap().find("error_support_info") : nullptr;
        // An unparseable report or note lands here too, since it leaves no facts, and its file is
        // deleted.
        if (!facts || !facts->isMap() || facts->asMap().empty()) {
            debugLine(debug, "Read binary image info failed!");
            fs::remove(file, ignored);
            continue;
        }

        const ValueMap& noted = note->asMap();
        const std::string context =
            crashReport(crashText(reasonOf(*report), std::nullopt, report->frames), facts->asMap());
        debugLine(debug, context);
        std::optional<std::string> sessionId;
        if (const Value* id = noted.find("session_id"); id && id->isString()) sessionId = id->asString();
        // The report's own time and the note's session, when noted, go into the record.
        const TLYError error(context, std::move(sessionId), report->time);
        // On a failed write the file stays and the version key is not set, so the next start tries
        // the same crash again.
        if (!appendToPendingJobFile(error.attributes())) continue;

        // The version that crashed comes from the note; a note without text under "version" falls
        // back to the running version.
        platform::Preferences::standard().set(std::string(kCrashVersionKey),
                                              textOr(noted, "version", TLYUtil::appVersionString()));
        fs::remove(file, ignored);
        ++saved;
    }
    return saved;
}

std::string TallyCrashReporter::signalReason(int signal) {
    std::string_view name = CrashSignals::signalName(signal);
    const std::string number = std::to_string(signal);
    // An unnamed signal reads by number, for example 99 gives "Application received signal 99".
    if (name.empty()) name = number;
    return "Application received signal " + std::string(name);
}

// Quoted items get a backslash before each quote or backslash and "\n" for a newline; {"a", "b c"}
// gives "(\n    a,\n    \"b c\"\n)", and an empty list gives "(\n)".
std::string TallyCrashReporter::listDescription(const std::vector<std::string>& items) {
    std::string text = "(\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += "    ";
        if (isPlainWord(items[i])) {
            text += items[i];
        } else {
            text += '"';
            for (const char c : items[i]) {
                if (c == '"' || c == '\\') text += '\\';
                if (c == '\n')
                    text += "\\n";
                else
                    text += c;
            }
            text += '"';
        }
        // No comma after the last item.
        if (i + 1 < items.size()) text += ',';
        text += '\n';
    }
    return text + ")";
}

std::string TallyCrashReporter::crashText(std::string_view reason, const std::optional<std::string>& userInfoAddresses,
                                          const std::vector<std::string>& frames) {
    return std::string(reason) + "\n" + userInfoAddresses.value_or("(null)") + "\n" + listDescription(frames);
}

std::string TallyCrashReporter::crashReport(std::string_view crashText, const ValueMap& errorSupportInfo) {
    // "slide_address" is preferred, then "binary_slide_address", then "(null)".
    const std::string slide =
        textOr(errorSupportInfo, "slide_address", textOr(errorSupportInfo, "binary_slide_address"));
    return std::string(crashText) + "\n\ndSYM UUID: " + textOr(errorSupportInfo, "binary_uuid") +
           "\nCPU Type: " + textOr(errorSupportInfo, "cpu_arch") + "\nSlide Address: " + slide +
           "\nBinary Image: " + textOr(errorSupportInfo, "image_name") +
           "\nBase Address: " + textOr(errorSupportInfo, "image_base_address") + "\n";
}

}  // namespace tolvane::analytics
