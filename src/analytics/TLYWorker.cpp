/*
 * Carries one job from the record store to the service. commitJob checks that sending is possible,
 * writes the job as a form body and queues a TLYWorker on the send queue. The worker's main tries
 * the hosts through postDataToServer and marks the job done on the first exact success answer. It
 * then always clears the store's job data and upload-running flag. The store is held by pointer
 * and must outlive the queued worker.
 */
#include "analytics/TLYWorker.h"

#include <chrono>
#include <utility>

#include "analytics/TLYUtil.h"
#include "analytics/TallyInternal.h"
#include "analytics/TallyRequest.h"
#include "platform/HttpClient.h"
#include "platform/Preferences.h"

namespace tolvane::analytics {

TLYWorker::TLYWorker(std::optional<std::string> json, TLYJob job, TallyClientState state, TallySettings settings,
                     TallyInternal& store)
    : json_(std::move(json))
    , job_(std::move(job))
    , state_(std::move(state))
    , settings_(std::move(settings))
    , store_(&store) {}

void TLYWorker::main() {
    // Given back even if the attempt throws: a flag left set would stop every
    // later upload.
    struct Done {
        TallyInternal* store;
        ~Done() {
            store->clearJobData();
            store->setUploadRunning(false);
        }
    } done{store_};
    if (json_) postData();
}

bool TLYWorker::postData() {
    for (const std::string& url : settings_.urls(TallyRequest::kLogUploadPath))
        if (postDataToServer(url)) return true;
    return false;
}

bool TLYWorker::postDataToServer(const std::string& url) {
    const platform::HttpResponse response =
        platform::HttpClient::send(TallyRequest::logUploadRequest(url, json_.value_or(""), state_));
    // answered() separates any reply from the server from a transport error; both fall through to
    // the failure handling unless the body matches exactly.
    if (response.answered()) {
        TLYUtil::debugLog("(Response Applog) " + response.body);
        if (response.body == TallyRequest::kUploadSuccess) {
            markJobDone();
            return true;
        }
    } else {
        TLYUtil::debugLog("(Error   Applog) " + response.error);
    }
    // Under AtSessionEnd the pending-job file is the lasting copy; the store
    // lets go of the records so they are not sent twice.
    if (state_.uploadPolicy == UploadPolicy::AtSessionEnd) store_->pendingJobKeptInFile(job_);
    return false;
}

void TLYWorker::markJobDone() {
    const auto now = std::chrono::system_clock::now();
    // Fractional seconds since 1970; under AfterInterval, Tally::shouldUpload compares this with
    // its clock to decide the next upload.
    const double seconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    auto& defaults = platform::Preferences::standard();
    defaults.set("lastPostDate", TLYUtil::dateString(std::chrono::system_clock::to_time_t(now)));
    defaults.set("lastPostInterval", seconds);
    if (state_.uploadPolicy == UploadPolicy::AtSessionEnd)
        store_->pendingJobSent(job_);
    else
        store_->removeInstanceDataInJobData(job_);
}

void commitJob(TallyInternal& store, const TLYJob& job, const TallyClientState& state, const TallySettings& settings,
               platform::DispatchQueue& sendQueue) {
    // The job is given back at once so the upload-running flag does not stay set, which would make
    // every later commit refuse to start.
    if (!TallyRequest::canSend(settings, state)) {
        store.clearJobData();
        store.setUploadRunning(false);
        return;
    }
    TLYJob upload = job;
    std::optional<std::string> body;
    // When the job cannot be written as JSON, the worker still runs with no body: it sends
    // nothing, but it still releases the job and the flag.
    if (auto json = upload.toJsonWithHeader(TallyRequest::header(state))) {
        TLYUtil::debugLog("(Request  Applog) content=" + *json);
        body = TallyRequest::formBody(*json);
    }
    sendQueue.async(
        [worker = TLYWorker(std::move(body), std::move(upload), state, settings, store)]() mutable { worker.main(); });
}

}  // namespace tolvane::analytics
