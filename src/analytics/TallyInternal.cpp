/*
 * Holds the analytics records in memory and in the pending-job property-list file. Collected
 * records go into records_ under one mutex; attribute events gather in currentEkvArray_ and
 * ekvSession_ until a session is closed. For an upload, beginPerformJob copies the records into
 * job_ and hands that copy to the caller; removeInstanceDataInJobData, pendingJobSent or
 * pendingJobKeptInFile then take the uploaded records out. Every read of the file checks its
 * shape, drops records the JSON writer refuses and keeps the newest kMaxPendingRecords of each
 * kind. fileHeld_ and fileOnlyCopy_ record whether the file's records are also in memory, which
 * decides whether a save merges the file back in.
 */
#include "analytics/TallyInternal.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>
#include <utility>

#include "analytics/TLYUtil.h"
#include "analytics/TallyJsonWriter.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/PropertyList.h"

namespace tolvane::analytics {

namespace {

namespace fs = std::filesystem;
using platform::Value;
using platform::ValueArray;
using platform::ValueMap;

// Written by TallyCrashReporter when a crash is saved; read and removed here when the crash's
// error records are loaded.
constexpr std::string_view kCrashVersionKey = "TLYAppVersion";

void append(ValueArray& to, const ValueArray& from) { to.insert(to.end(), from.begin(), from.end()); }

// An empty array passes, so an empty list is accepted as holding no records.
bool isListOfMaps(const Value& value) {
    return value.isArray() &&
           std::all_of(value.asArray().begin(), value.asArray().end(), [](const Value& v) { return v.isMap(); });
}

// Each entry of "ekv" maps session identifiers to that session's attribute events.
bool isEkvList(const Value& value) {
    if (!value.isArray()) return false;
    for (const Value& entry : value.asArray()) {
        if (!entry.isMap()) return false;
        for (const auto& [session, list] : entry.asMap())
            if (!isListOfMaps(list)) return false;
    }
    return true;
}

// The body's lists, or none when the dictionary is not of the file's shape. A
// missing body, or a missing list, simply holds no records.
std::optional<TLYJob> recordsOf(const ValueMap& dictionary) {
    TLYJob records;
    const Value* body = dictionary.find("body");
    if (!body) return records;
    if (!body->isMap()) return std::nullopt;
    const std::pair<const char*, ValueArray*> lists[] = {{"launch", &records.launches},
                                                         {"terminate", &records.terminates},
                                                         {"event", &records.events},
                                                         {"error", &records.errors}};
    for (const auto& [name, list] : lists) {
        const Value* value = body->asMap().find(name);
        if (!value) continue;
        // One list of the wrong shape rejects the whole dictionary, not just that list.
        if (!isListOfMaps(*value)) return std::nullopt;
        *list = value->asArray();
    }
    if (const Value* ekv = body->asMap().find("ekv")) {
        if (!isEkvList(*ekv)) return std::nullopt;
        records.ekv = ekv->asArray();
    }
    return records;
}

// The record is written out in full only to see whether the writer accepts it; the text is
// discarded.
bool sendable(const Value& record) { return TallyJsonWriter().stringWithObject(record).has_value(); }

// Leaves out the records that can never be sent; how many there were.
std::size_t dropUnsendable(TLYJob& records) {
    std::size_t dropped = 0;
    for (ValueArray* list : {&records.launches, &records.terminates, &records.events, &records.errors})
        dropped += std::erase_if(*list, [](const Value& record) { return !sendable(record); });
    // Sessions whose events are all dropped leave their entry, and entries left with no sessions
    // are removed below.
    for (Value& entry : records.ekv) {
        ValueMap kept;
        for (const auto& [session, list] : entry.asMap()) {
            ValueArray events = list.asArray();
            dropped += std::erase_if(events, [](const Value& record) { return !sendable(record); });
            if (!events.empty()) kept.set(session, std::move(events));
        }
        entry = Value(std::move(kept));
    }
    std::erase_if(records.ekv, [](const Value& entry) { return entry.asMap().empty(); });
    return dropped;
}

// Keeps the newest kMaxPendingRecords of each kind (the lists grow at the
// end); how many were dropped. Attribute events count one by one, newest
// sessions first.
std::size_t keepNewest(TLYJob& records) {
    // A list of limit + 3 records loses its first three, the oldest, and adds 3 to dropped.
    constexpr std::size_t limit = TallyInternal::kMaxPendingRecords;
    std::size_t dropped = 0;
    for (ValueArray* list : {&records.launches, &records.terminates, &records.events, &records.errors}) {
        if (list->size() <= limit) continue;
        const std::size_t excess = list->size() - limit;
        list->erase(list->begin(), list->begin() + static_cast<std::ptrdiff_t>(excess));
        dropped += excess;
    }
    // One budget is shared by all attribute-event entries, walking from the newest entry back; an
    // older entry keeps only what newer ones left, and each session keeps the last events of its
    // list.
    std::size_t left = limit;
    for (auto entry = records.ekv.rbegin(); entry != records.ekv.rend(); ++entry) {
        ValueMap kept;
        for (const auto& [session, list] : entry->asMap()) {
            const ValueArray& events = list.asArray();
            const std::size_t keep = std::min(left, events.size());
            dropped += events.size() - keep;
            left -= keep;
            if (keep > 0) kept.set(session, ValueArray(events.end() - static_cast<std::ptrdiff_t>(keep), events.end()));
        }
        *entry = Value(std::move(kept));
    }
    std::erase_if(records.ekv, [](const Value& entry) { return entry.asMap().empty(); });
    return dropped;
}

void logDropped(std::size_t count, std::string_view why) {
    if (count > 0)
        platform::log("analytics: " + std::to_string(count) + " pending records dropped: " + std::string(why));
}

void keepNewestLogged(TLYJob& records) {
    logDropped(keepNewest(records),
               "only the newest " + std::to_string(TallyInternal::kMaxPendingRecords) + " of each kind are kept");
}

constexpr std::string_view kUnsendable = "they cannot be written as JSON (a date or bytes in them)";

// The file's bytes, or none when it is missing or unreadable. A file over
// kMaxPendingJobFileBytes is not read past the limit: tooLarge says so.
struct FileBytes {
    std::optional<std::string> bytes;
    bool tooLarge = false;
};

FileBytes readBounded(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    constexpr std::uintmax_t limit = TallyInternal::kMaxPendingJobFileBytes;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    // When the size cannot be read the check is skipped; the loop below still stops at the limit.
    if (!error && size > limit) return {std::nullopt, true};
    std::string bytes;
    if (!error) bytes.reserve(static_cast<std::size_t>(size));
    // The file may grow while it is read: never past the limit.
    char chunk[1 << 16];
    while (in) {
        in.read(chunk, sizeof chunk);
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        // The limit is also checked while reading, so a file that grows past it is reported too
        // large.
        if (bytes.size() > limit) return {std::nullopt, true};
    }
    // Reaching the end of the file sets only eof and fail; bad means the read itself failed, and
    // the file reads as missing.
    if (in.bad()) return {};
    return {std::move(bytes), false};
}

// Used for version strings: "1.2.0b" equals "1.2.0B".
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

template <typename Record>
void pushFront(std::map<std::string, std::deque<Record>>& lists, const std::string& key, Record record) {
    // The newest begin goes to the front, so an end pairs with the latest unmatched begin of its
    // key: begins at t1 then t2 followed by one end pops t2.
    lists[key].push_front(std::move(record));
}

template <typename Record>
std::optional<Record> popFront(std::map<std::string, std::deque<Record>>& lists, const std::string& key) {
    auto found = lists.find(key);
    if (found == lists.end()) return std::nullopt;
    Record record = std::move(found->second.front());
    found->second.pop_front();
    // Emptied keys are erased, so the maps hold only keys with something open.
    if (found->second.empty()) lists.erase(found);
    return record;
}

template <typename Record>
std::size_t countOpen(const std::map<std::string, std::deque<Record>>& lists) {
    std::size_t count = 0;
    for (const auto& [key, list] : lists) count += list.size();
    return count;
}

}  // namespace

// Detached saves capture this store, so it waits for them before its members go away.
TallyInternal::~TallyInternal() { saves_.wait(); }

fs::path TallyInternal::pendingJobFile() {
    // A hidden file in the caches folder, named after the application's package.
    return platform::Folders::caches() / ("." + TLYUtil::appPackageNameString() + "_tally.plist");
}

ValueMap TallyInternal::pendingJobFromBytes(std::string_view bytes) {
    // XML never holds a NUL byte, and libplist aborts the process on one inside
    // a string instead of refusing the document.
    if (bytes.find('\0') != std::string_view::npos) return {};
    const std::optional<Value> plist = platform::PropertyList::parse(bytes);
    // A document that is not a dictionary, or not of the file's shape, reads the same as a missing
    // file: no records.
    if (!plist || !plist->isMap()) return {};
    std::optional<TLYJob> records = recordsOf(plist->asMap());
    if (!records) return {};
    logDropped(dropUnsendable(*records), kUnsendable);
    keepNewestLogged(*records);
    // Only the body is returned; a header in the file is not kept.
    return ValueMap{{"body", records->body()}};
}

ValueMap TallyInternal::readPendingJobFile() {
    const fs::path file = pendingJobFile();
    const FileBytes read = readBounded(file);
    if (read.tooLarge) {
        platform::log("analytics: the pending-job file is larger than " + std::to_string(kMaxPendingJobFileBytes) +
                      " bytes and is not read; the next save replaces it: " + file.string());
        return {};
    }
    // A missing or unreadable file yields an empty dictionary.
    return read.bytes ? pendingJobFromBytes(*read.bytes) : ValueMap();
}

// --- Collecting ---------------------------------------------------------------

void TallyInternal::addLaunch(ValueMap attributes) {
    std::lock_guard lock(mutex_);
    records_.launches.emplace_back(std::move(attributes));
}

void TallyInternal::addTerminate(ValueMap attributes) {
    std::lock_guard lock(mutex_);
    records_.terminates.emplace_back(std::move(attributes));
}

void TallyInternal::addEvent(ValueMap attributes) {
    std::lock_guard lock(mutex_);
    records_.events.emplace_back(std::move(attributes));
}

void TallyInternal::addError(ValueMap attributes) {
    std::lock_guard lock(mutex_);
    records_.errors.emplace_back(std::move(attributes));
}

void TallyInternal::addEkv(const std::string& sessionId, ValueMap attributes) {
    std::lock_guard lock(mutex_);
    currentEkvArray_.emplace_back(std::move(attributes));
    // The session's entry is replaced by a copy of the whole array at every add, so ekvSession_
    // holds the running list for that session.
    ekvSession_.set(sessionId, currentEkvArray_);
}

void TallyInternal::closeEkvSession(const std::string& sessionId) {
    std::lock_guard lock(mutex_);
    // With no attribute events there is nothing to close and ekvSession_ is left as it is.
    if (currentEkvArray_.empty()) return;
    ekvSession_.set(sessionId, std::move(currentEkvArray_));
    // Each closed session becomes one map entry in records_.ekv.
    records_.ekv.emplace_back(std::move(ekvSession_));
    ekvSession_ = ValueMap();
    currentEkvArray_.clear();
}

void TallyInternal::pushEventBegin(const std::string& key, TLYEvent event) {
    std::lock_guard lock(mutex_);
    pushFront(eventBeginTimes_, key, std::move(event));
}

std::optional<TLYEvent> TallyInternal::popEventBegin(const std::string& key) {
    std::lock_guard lock(mutex_);
    return popFront(eventBeginTimes_, key);
}

void TallyInternal::pushEkvBegin(const std::string& key, TLYEkv ekv) {
    std::lock_guard lock(mutex_);
    pushFront(ekvBeginTimes_, key, std::move(ekv));
}

std::optional<TLYEkv> TallyInternal::popEkvBegin(const std::string& key) {
    std::lock_guard lock(mutex_);
    return popFront(ekvBeginTimes_, key);
}

std::size_t TallyInternal::openEventCount() const {
    std::lock_guard lock(mutex_);
    return countOpen(eventBeginTimes_);
}

std::size_t TallyInternal::openEkvCount() const {
    std::lock_guard lock(mutex_);
    return countOpen(ekvBeginTimes_);
}

// --- Copies -------------------------------------------------------------------

ValueArray TallyInternal::launches() const {
    std::lock_guard lock(mutex_);
    return records_.launches;
}

ValueArray TallyInternal::terminates() const {
    std::lock_guard lock(mutex_);
    return records_.terminates;
}

ValueArray TallyInternal::events() const {
    std::lock_guard lock(mutex_);
    return records_.events;
}

ValueArray TallyInternal::errors() const {
    std::lock_guard lock(mutex_);
    return records_.errors;
}

ValueArray TallyInternal::ekv() const {
    std::lock_guard lock(mutex_);
    return records_.ekv;
}

ValueMap TallyInternal::ekvSession() const {
    std::lock_guard lock(mutex_);
    return ekvSession_;
}

ValueArray TallyInternal::currentEkvArray() const {
    std::lock_guard lock(mutex_);
    return currentEkvArray_;
}

TLYJob TallyInternal::job() const {
    std::lock_guard lock(mutex_);
    return job_;
}

// --- The job --------------------------------------------------------------------

void TallyInternal::fillJobData() {
    // Unlike beginPerformJob, this sets the running flag whether or not an upload already holds
    // it.
    uploadRunning_.store(true);
    fillJobDataFromInstance();
}

void TallyInternal::fillJobDataFromInstance() {
    std::lock_guard lock(mutex_);
    fillJobDataFromInstanceLocked();
}

void TallyInternal::fillJobDataFromInstanceLocked() {
    // A session not yet closed joins the job as its own entry, and the store starts a new running
    // array.
    if (!ekvSession_.empty()) {
        records_.ekv.emplace_back(std::move(ekvSession_));
        ekvSession_ = ValueMap();
        currentEkvArray_.clear();
    }
    // One record the JSON writer refuses would refuse the whole job, at every
    // upload from now on.
    logDropped(dropUnsendable(records_), kUnsendable);
    // Appended onto job_, which keeps what it already held until clearJobData or a cleaning save
    // empties it.
    append(job_.launches, records_.launches);
    append(job_.terminates, records_.terminates);
    append(job_.events, records_.events);
    append(job_.errors, records_.errors);
    append(job_.ekv, records_.ekv);
}

bool TallyInternal::beginPerformJob(const CommitJob& commitJob) {
    bool idle = false;
    // Only one caller can claim the idle flag; a concurrent call returns false with nothing
    // filled.
    if (!uploadRunning_.compare_exchange_strong(idle, true)) return false;
    TLYJob filled;
    {
        std::lock_guard lock(mutex_);
        fillJobDataFromInstanceLocked();
        // A copy taken under the lock, so the caller's job does not change while the store keeps
        // collecting.
        filled = job_;
    }
    if (!filled.hasTask()) {
        // Nobody would ever clear the flag again: no upload starts.
        uploadRunning_.store(false);
        return false;
    }
    // Outside the lock: the upload calls back into the store.
    commitJob(filled);
    return true;
}

void TallyInternal::clearJobData() {
    std::lock_guard lock(mutex_);
    job_.clear();
}

void TallyInternal::removeInstanceDataInJobData() {
    std::lock_guard lock(mutex_);
    const TLYJob current = job_;
    removeInstanceDataLocked(current);
}

void TallyInternal::removeInstanceDataInJobData(const TLYJob& uploaded) {
    std::lock_guard lock(mutex_);
    removeInstanceDataLocked(uploaded);
}

// Removal is by value: every stored record equal to any uploaded record is removed, so two
// identical records both go even when one was uploaded.
void TallyInternal::removeInstanceDataLocked(const TLYJob& uploaded) {
    const std::pair<ValueArray*, const ValueArray*> lists[] = {{&records_.launches, &uploaded.launches},
                                                               {&records_.terminates, &uploaded.terminates},
                                                               {&records_.events, &uploaded.events},
                                                               {&records_.ekv, &uploaded.ekv},
                                                               {&records_.errors, &uploaded.errors}};
    for (const auto& pair : lists) {
        const ValueArray& sent = *pair.second;
        if (sent.empty()) continue;
        std::erase_if(*pair.first, [&sent](const Value& record) {
            return std::find(sent.begin(), sent.end(), record) != sent.end();
        });
    }
}

// --- The pending-job file --------------------------------------------------------

std::optional<ValueMap> TallyInternal::toDictionary(bool withHeader) const {
    std::lock_guard lock(mutex_);
    return toDictionaryLocked(withHeader);
}

std::optional<ValueMap> TallyInternal::toDictionaryLocked(bool withHeader) const {
    // No dictionary while nothing is held; the header comes from job_, the body from records_.
    if (!records_.hasTask()) return std::nullopt;
    ValueMap dictionary{{"body", records_.body()}};
    if (withHeader) dictionary.set("header", job_.header);
    return dictionary;
}

bool TallyInternal::jobToFile() {
    std::lock_guard lock(mutex_);
    // With nothing in memory and nothing only the file holds, there is nothing to write and the
    // answer is success.
    if (!records_.hasTask() && !fileOnlyCopy_) return true;
    return writeLocked(false);
}

void TallyInternal::saveJobAndClean(bool clean) {
    // Returns at once; the write runs on saves_ under the store's lock, and waitForSaves or the
    // destructor waits for it.
    saves_.asyncDetached([this, clean] {
        std::lock_guard lock(mutex_);
        saveLocked(clean);
    });
}

void TallyInternal::waitForSaves() { saves_.wait(); }

void TallyInternal::saveLocked(bool clean) {
    // A failed write clears nothing, so the next save tries the same records again.
    if (!writeLocked(clean)) {
        platform::log("analytics: the pending-job file could not be written; the records stay in memory");
        return;
    }
    if (!clean) return;
    // After a cleaning write both the job and the records are emptied, open timed events with
    // them; open attribute-event begins are kept.
    job_.clear();
    clearInstanceDataLocked();
    // The file now holds records the store does not.
    fileHeld_ = false;
}

bool TallyInternal::writeLocked(bool clean) {
    TLYJob pending;
    const fs::path file = pendingJobFile();
    // Records only the file holds are written again: those of a file no
    // session start has read yet (a resignation followed by termination), and
    // those the store let go of after a failed upload under AtSessionEnd.
    const bool merge = clean ? !fileHeld_ : fileOnlyCopy_;
    // A cleaning save merges unless fileHeld_; any other save merges only under fileOnlyCopy_.
    // After pendingJobKeptInFile both flags call for the merge.
    if (merge)
        if (auto earlier = recordsOf(readPendingJobFile())) pending = std::move(*earlier);
    append(pending.launches, records_.launches);
    append(pending.terminates, records_.terminates);
    append(pending.events, records_.events);
    append(pending.errors, records_.errors);
    append(pending.ekv, records_.ekv);
    // Trimmed before writing, so the file never holds more than the limit of any kind.
    keepNewestLogged(pending);
    if (pending.hasTask()) {
        if (!platform::Folders::ensure(file.parent_path()) ||
            !platform::PropertyList::write(file, Value(ValueMap{{"body", pending.body()}})))
            return false;
    } else if (fileHeld_) {
        // Every record of the file was sent and nothing new came.
        std::error_code ignored;
        fs::remove(file, ignored);
    }
    if (!clean && merge) {
        // What the file holds is held again, so a second save does not write it twice.
        records_ = pending;
    }
    // For a cleaning save saveLocked sets fileHeld_ back to false right after, since memory is
    // then emptied.
    fileHeld_ = true;
    fileOnlyCopy_ = false;
    return true;
}

ValueMap TallyInternal::loadJobDataFromFile() {
    std::lock_guard lock(mutex_);
    return loadJobDataFromFileLocked();
}

ValueMap TallyInternal::loadJobDataFromFileLocked() {
    // The file stays until the next save replaces it, so a crash before then
    // loses none of its records. Whatever it holds is in the store from now
    // on; a file that could not be read holds nothing to keep.
    fileHeld_ = true;
    fileOnlyCopy_ = false;
    return readPendingJobFile();
}

// The upload succeeded: its records leave memory and the file is deleted; what is still in memory
// is written again at the next save, and fileHeld_ lets that save skip merging the deleted file.
void TallyInternal::pendingJobSent(const TLYJob& uploaded) {
    std::lock_guard lock(mutex_);
    removeInstanceDataLocked(uploaded);
    std::error_code ignored;
    fs::remove(pendingJobFile(), ignored);
    fileHeld_ = true;
    fileOnlyCopy_ = false;
}

// The upload failed but its records stay in the file: memory lets go of them, and fileOnlyCopy_
// makes the next write merge the file back in.
void TallyInternal::pendingJobKeptInFile(const TLYJob& uploaded) {
    std::lock_guard lock(mutex_);
    removeInstanceDataLocked(uploaded);
    fileHeld_ = false;
    fileOnlyCopy_ = true;
}

void TallyInternal::fillJobDataFromDictionary(const ValueMap& dictionary, std::string_view versionOverride) {
    std::lock_guard lock(mutex_);
    fillJobDataFromDictionaryLocked(dictionary, versionOverride);
}

void TallyInternal::fillJobDataFromDictionaryLocked(const ValueMap& dictionary, std::string_view versionOverride) {
    // A dictionary of the wrong shape adds nothing.
    const TLYJob read = recordsOf(dictionary).value_or(TLYJob());
    append(records_.launches, read.launches);
    append(records_.terminates, read.terminates);
    append(records_.events, read.events);
    append(records_.ekv, read.ekv);

    // Error records are crash reports: they are sent only while the application
    // is still the version that crashed.
    platform::Preferences& defaults = platform::Preferences::standard();
    const std::optional<Value> crashedVersion = defaults.object(kCrashVersionKey);
    if (!crashedVersion) {
        // With no crashed version stored, every error record goes, including those already in
        // memory.
        records_.errors.clear();
    } else if (crashedVersion->isString() &&
               equalIgnoringCase(crashedVersion->asString(), TLYUtil::appVersionString(versionOverride))) {
        // Only when the stored version matches the running one, case aside, are the file's errors
        // kept; the key is then removed, so a later load without a new crash drops them. With
        // another version, for example "2.0" stored while "2.1" runs, the file's errors are left
        // out and the key stays.
        append(records_.errors, read.errors);
        defaults.remove(kCrashVersionKey);
    }
    keepNewestLogged(records_);
}

void TallyInternal::loadJobFromFileAndInstance(std::string_view versionOverride) {
    std::lock_guard lock(mutex_);
    // Reading and filling under one lock, so nothing is added between the two.
    fillJobDataFromDictionaryLocked(loadJobDataFromFileLocked(), versionOverride);
}

void TallyInternal::clearInstanceData() {
    std::lock_guard lock(mutex_);
    clearInstanceDataLocked();
}

void TallyInternal::clearInstanceDataLocked() {
    // job_ and the open attribute-event begins are not touched.
    records_.clear();
    ekvSession_ = ValueMap();
    currentEkvArray_.clear();
    eventBeginTimes_.clear();
}

}  // namespace tolvane::analytics
