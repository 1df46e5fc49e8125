#pragma once

#include <optional>
#include <string>

#include "analytics/TLYJob.h"
#include "analytics/TallyClientState.h"
#include "analytics/TallySettings.h"
#include "platform/DispatchQueue.h"

namespace tolvane::analytics {

class TallyInternal;

// One upload: the finished form body of one job, sent to the primary host and,
// when that fails, to the fallback host. Runs on the client's send queue.
class TLYWorker {
public:
    // The store must outlive the worker: it is the process-wide record store.
    TLYWorker(std::optional<std::string> json, TLYJob job, TallyClientState state, TallySettings settings,
              TallyInternal& store);

    // The form body, "content=" and the percent-encoded JSON; none when the job
    // could not be written as JSON.
    const std::optional<std::string>& json() const { return json_; }

    // postData() when there is a body; then, whatever came of it, the job's
    // lists are emptied and the upload-running flag is cleared, so the next
    // upload can be prepared.
    void main();
    // The hosts in order, up to the first success.
    bool postData();
    // One request; true only when the answer is exactly {"success": "ok"}.
    bool postDataToServer(const std::string& url);
    // Success: "lastPostDate" and "lastPostInterval" in the user defaults, the
    // job's records out of the store and, under AtSessionEnd, the pending-job
    // file deleted.
    void markJobDone();

private:
    std::optional<std::string> json_;
    TLYJob job_;
    TallyClientState state_;
    TallySettings settings_;
    TallyInternal* store_;
};

// The upload of a filled job, for TallyInternal::beginPerformJob: builds the
// header, writes the job as JSON and queues a TLYWorker on the send queue. When
// nothing can be sent (no host, or a key of the wrong form) the job is given
// back at once: its records stay in the store, pending for a later upload.
void commitJob(TallyInternal& store, const TLYJob& job, const TallyClientState& state, const TallySettings& settings,
               platform::DispatchQueue& sendQueue);

}  // namespace tolvane::analytics
