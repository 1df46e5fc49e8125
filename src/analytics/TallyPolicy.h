#pragma once

#include <cstdint>

namespace tolvane::analytics {

// When the client uploads what it has collected. It decides at every session
// start and session end, and under AfterInterval after every event too.
enum class UploadPolicy : int {
    // Every session start uploads.
    AtLaunch = 1,
    // Only the session end uploads. Unlike under the others, the session end
    // writes the pending-job file before the upload, and the file is the one
    // lasting copy: a failed upload lets go of the records in memory, a
    // successful one deletes the file, and a session start throws away what
    // memory still holds before it reads the file back.
    AtSessionEnd = 2,
    // A session start uploads when no upload has succeeded yet on today's date
    // ("lastPostDate" in the user defaults).
    DailyAtLaunch = 3,
    // A session start, a session end or an event uploads once the send interval
    // has passed since the last successful upload ("lastPostInterval"), or when
    // there has been none.
    AfterInterval = 6,
};

// The report policy as the application names it and as the service's online
// configuration answers it; the user defaults keep the service's number under
// "report_policy". Each chooses the upload policy of the same name (see
// Tally::uploadPolicyFor); a number not named here chooses AtLaunch.
enum class ReportPolicy : int {
    AtLaunch = 1,
    DailyAtLaunch = 4,
    AfterInterval = 6,
    AtSessionEnd = 7,
};

// A stored or served number as a report policy. Every number is one; a number
// beyond int's range wraps as the conversion to int does.
constexpr ReportPolicy reportPolicyFromNumber(std::int64_t number) {
    return static_cast<ReportPolicy>(static_cast<int>(number));
}

}  // namespace tolvane::analytics
