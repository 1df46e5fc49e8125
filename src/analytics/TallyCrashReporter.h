#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"

namespace tolvane::analytics {

// Crash capture for the analytics client. A fatal signal or an uncaught C++
// exception leaves a crash file behind (platform::CrashSignals); the next start
// turns each such file into one error record in the pending-job file and
// stores the crashed version as "TLYAppVersion", so that the record is uploaded
// only while the application version stays the same.
//
// Nothing of this runs in the signal handler: the application version, the
// session identifier and the facts about the executable image are prepared as
// the crash file's note while the process is healthy.
class TallyCrashReporter {
public:
    using DebugLog = std::function<void(std::string_view)>;

    // The exception a fatal signal stands for in the report.
    static constexpr std::string_view signalExceptionName = "TallySignalRaisedException";

    // Caches/crash-reports
    static std::filesystem::path folder();

    // Gathers the facts of the program's own image and installs the handlers
    // (once per process; later calls refresh the prepared version). The version
    // is the client's override when non-empty, else the bundle's. False when the
    // handlers could not be installed.
    static bool installUncaughtExceptionHandler(std::string_view versionOverride = {}, const DebugLog& debug = {});
    // The client's current session, carried by an error record of a crash in it.
    static void setSessionId(std::optional<std::string> sessionId);

    // At start-up, before the session reads the pending-job file: every crash
    // file becomes one error record appended to the pending-job file, and
    // "TLYAppVersion" is set to the version that crashed. A crash without facts
    // about the image is dropped with the debug line "Read binary image info
    // failed!". Crash files are deleted once handled; one whose record could
    // not be written stays for the next start. Answers the records written.
    static std::size_t saveCrashInfo(const DebugLog& debug = {});

    // --- The report text --------------------------------------------------------
    // "Application received signal SIGSEGV"
    static std::string signalReason(int signal);
    // The frames as a list description: "(\n    \"frame\",\n    ...\n)".
    static std::string listDescription(const std::vector<std::string>& items);
    // "<reason>\n<user information>\n<stack description>"; an absent user
    // information reads "(null)".
    static std::string crashText(std::string_view reason, const std::optional<std::string>& userInfoAddresses,
                                 const std::vector<std::string>& frames);
    // The crash text followed by the image facts:
    // "<text>\n\ndSYM UUID: ...\nCPU Type: ...\nSlide Address: ...\nBinary Image: ...\nBase Address: ...\n".
    // Missing facts read "(null)"; a 64-bit image's "binary_slide_address"
    // stands in for the slide address.
    static std::string crashReport(std::string_view crashText, const platform::ValueMap& errorSupportInfo);
};

}  // namespace tolvane::analytics
