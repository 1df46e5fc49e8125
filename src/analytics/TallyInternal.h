#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "analytics/TLYEkv.h"
#include "analytics/TLYEvent.h"
#include "analytics/TLYJob.h"
#include "platform/DispatchGroup.h"
#include "platform/Value.h"

namespace tolvane::analytics {

// The analytics client's record store: the attribute maps collected so far, the
// timed records still open, the job of the upload in preparation, and the
// pending-job file that carries unsent records over to the next session.
//
// The client touches the store from the main thread, its creation queue, its
// send queue and the background saves, so every operation takes the store's
// lock; readers get copies.
class TallyInternal {
public:
    // Hands a copy of the filled job to the upload.
    using CommitJob = std::function<void(const TLYJob&)>;

    TallyInternal() = default;
    TallyInternal(const TallyInternal&) = delete;
    TallyInternal& operator=(const TallyInternal&) = delete;
    // Waits for saves still running: they hold the store.
    ~TallyInternal();

    // Records kept of each kind (launches, terminates, events, errors, and
    // attribute events counted one by one): the newest, the older ones are
    // dropped. Unsent records pile up only while no upload gets through, and
    // by then the oldest tell the service least.
    static constexpr std::size_t kMaxPendingRecords = 1000;
    // A larger pending-job file is not read: parsing a property list takes
    // about 17 times its size in memory. kMaxPendingRecords of every kind at
    // their largest come to under 25 MB: error records with 128-frame crash
    // stacks (13 KB each), terminates with 30 page views (4 KB), attribute
    // events with ten keys and values at their length limits (4.5 KB),
    // launches and events under 1 KB. 40 MB leaves room above that while the
    // parse stays under a gigabyte.
    static constexpr std::uintmax_t kMaxPendingJobFileBytes = 40u << 20;

    // Caches/.<bundle identifier>_tally.plist
    static std::filesystem::path pendingJobFile();
    // The pending-job dictionary held in a file's bytes: {"body": {...}} with
    // "launch", "terminate", "event" and "error" as lists of maps and "ekv" as a
    // list of maps from session identifier to a list of maps. Bytes that are not
    // a property list, or not of that shape anywhere, give an empty map: no records.
    // Records that cannot be written as JSON (a date or bytes in them) could
    // never be sent and are left out, and of each kind only the newest
    // kMaxPendingRecords are kept; both are said in the log.
    static platform::ValueMap pendingJobFromBytes(std::string_view bytes);
    // pendingJobFromBytes() of the file; an empty map when the file is missing,
    // unreadable or larger than kMaxPendingJobFileBytes (said in the log, and
    // never read whole).
    static platform::ValueMap readPendingJobFile();

    // --- Collecting ---------------------------------------------------------
    void addLaunch(platform::ValueMap attributes);
    void addTerminate(platform::ValueMap attributes);
    void addEvent(platform::ValueMap attributes);
    void addError(platform::ValueMap attributes);
    // Appends to the current-session attribute list and files that list in the
    // current-session map under the session identifier.
    void addEkv(const std::string& sessionId, platform::ValueMap attributes);
    // At session end: the session's attribute events, when there are any, go to
    // the attribute-event list as one map {session identifier: list}, and the
    // current-session list and map start empty, so they are not counted twice.
    void closeEkvSession(const std::string& sessionId);

    // Timed records under their joined key, most recent first; pop takes the
    // most recent and forgets it.
    void pushEventBegin(const std::string& key, TLYEvent event);
    std::optional<TLYEvent> popEventBegin(const std::string& key);
    void pushEkvBegin(const std::string& key, TLYEkv ekv);
    std::optional<TLYEkv> popEkvBegin(const std::string& key);
    std::size_t openEventCount() const;
    std::size_t openEkvCount() const;

    // --- Copies of the contents ----------------------------------------------
    platform::ValueArray launches() const;
    platform::ValueArray terminates() const;
    platform::ValueArray events() const;
    platform::ValueArray errors() const;
    platform::ValueArray ekv() const;
    platform::ValueMap ekvSession() const;
    platform::ValueArray currentEkvArray() const;
    TLYJob job() const;

    // Set while an upload is prepared or under way; the upload clears it when it
    // has tried every host.
    bool uploadRunning() const { return uploadRunning_.load(); }
    void setUploadRunning(bool running) { uploadRunning_.store(running); }

    // --- The job ----------------------------------------------------------------
    // Marks an upload as running, then fillJobDataFromInstance().
    void fillJobData();
    // Appends the collected lists to the job's; the current session's attribute
    // events move into the attribute-event list first. The store keeps its records.
    void fillJobDataFromInstance();
    // Fills the job and hands it to commitJob when it holds any record. Claims
    // the upload-running flag first and does nothing when it was already set, so
    // two threads deciding at once prepare one upload; the flag is given back
    // when there turned out to be nothing to send. Answers whether commitJob ran.
    bool beginPerformJob(const CommitJob& commitJob);
    void clearJobData();
    // Removes from the store every map equal in content to one in the job's lists.
    void removeInstanceDataInJobData();
    // The same for a job that was copied out for its upload.
    void removeInstanceDataInJobData(const TLYJob& uploaded);

    // --- The pending-job file -----------------------------------------------------
    // The file's dictionary of the collected lists, with the job's header on
    // request; none when there is no record.
    std::optional<platform::ValueMap> toDictionary(bool withHeader) const;
    // Writes toDictionary(false) to the file, atomically, when there is a record;
    // false when the write failed.
    bool jobToFile();
    // On a fresh background thread: writes the file and, with clean, empties the
    // store and the job. The whole step holds the store's lock, so what is
    // emptied is exactly what was written; a failed write empties nothing. With
    // clean, records of an earlier file that no session has read yet are kept in
    // the new file rather than overwritten. A file the store has read is
    // replaced by what the store now holds (removed when that is nothing: its
    // records were sent), atomically, so a crash at any moment leaves either the
    // old file or the new one. Only the newest kMaxPendingRecords of each kind
    // are written.
    void saveJobAndClean(bool clean);
    // Waits for the saves started so far.
    void waitForSaves();
    // The file's dictionary (empty when the file is missing, unreadable or too
    // large). The file stays until the next save replaces it: until then it is
    // the lasting copy of the records it held.
    platform::ValueMap loadJobDataFromFile();
    // Under AtSessionEnd, where the file is the one lasting copy: the upload of
    // the job got through, so the file goes; or it did not, so the store lets
    // go of the job's records and a later save keeps the file's copy of them.
    void pendingJobSent(const TLYJob& uploaded);
    void pendingJobKeptInFile(const TLYJob& uploaded);
    // Appends the dictionary's lists to the store; its errors follow the
    // crash-version rule against "TLYAppVersion" in the user defaults and the
    // application version (the client's override when given). A dictionary of
    // the wrong shape counts as one without records.
    void fillJobDataFromDictionary(const platform::ValueMap& dictionary, std::string_view versionOverride = {});
    // At session start: loadJobDataFromFile() then fillJobDataFromDictionary().
    void loadJobFromFileAndInstance(std::string_view versionOverride = {});
    // Empties the collected lists, the current-session attribute events and the
    // open timed events; open timed attribute events stay.
    void clearInstanceData();

private:
    void fillJobDataFromInstanceLocked();
    void clearInstanceDataLocked();
    void removeInstanceDataLocked(const TLYJob& uploaded);
    std::optional<platform::ValueMap> toDictionaryLocked(bool withHeader) const;
    void saveLocked(bool clean);
    bool writeLocked(bool clean);
    platform::ValueMap loadJobDataFromFileLocked();
    void fillJobDataFromDictionaryLocked(const platform::ValueMap& dictionary, std::string_view versionOverride);

    mutable std::mutex mutex_;
    // The collected lists; only the five lists of this job are used, not its header.
    TLYJob records_;
    platform::ValueMap ekvSession_;
    platform::ValueArray currentEkvArray_;
    std::map<std::string, std::deque<TLYEvent>> eventBeginTimes_;
    std::map<std::string, std::deque<TLYEkv>> ekvBeginTimes_;
    TLYJob job_;
    std::atomic<bool> uploadRunning_{false};
    // Every record the pending-job file holds is also in the store or was sent:
    // the next save may replace the file with the store's records alone.
    bool fileHeld_ = false;
    // The store let go of records whose only copy is the file: the next save
    // writes them again along with the store's.
    bool fileOnlyCopy_ = false;
    // Last, so that it is destroyed first, waiting for the saves.
    platform::DispatchGroup saves_;
};

}  // namespace tolvane::analytics
