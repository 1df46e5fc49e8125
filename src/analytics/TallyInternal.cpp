#include "analytics/TallyInternal.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>

#include "analytics/TLYUtil.h"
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

constexpr std::string_view kCrashVersionKey = "TLYAppVersion";

void append(ValueArray& to, const ValueArray& from) { to.insert(to.end(), from.begin(), from.end()); }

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
        if (!isListOfMaps(*value)) return std::nullopt;
        *list = value->asArray();
    }
    if (const Value* ekv = body->asMap().find("ekv")) {
        if (!isEkvList(*ekv)) return std::nullopt;
        records.ekv = ekv->asArray();
    }
    return records;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

template <typename Record>
void pushFront(std::map<std::string, std::deque<Record>>& lists, const std::string& key, Record record) {
    lists[key].push_front(std::move(record));
}

template <typename Record>
std::optional<Record> popFront(std::map<std::string, std::deque<Record>>& lists, const std::string& key) {
    auto found = lists.find(key);
    if (found == lists.end()) return std::nullopt;
    Record record = std::move(found->second.front());
    found->second.pop_front();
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

TallyInternal::~TallyInternal() { saves_.wait(); }

fs::path TallyInternal::pendingJobFile() {
    return platform::Folders::caches() / ("." + TLYUtil::appPackageNameString() + "_tally.plist");
}

ValueMap TallyInternal::pendingJobFromBytes(std::string_view bytes) {
    // XML never holds a NUL byte, and libplist aborts the process on one inside
    // a string instead of refusing the document.
    if (bytes.find('\0') != std::string_view::npos) return {};
    const std::optional<Value> plist = platform::PropertyList::parse(bytes);
    if (!plist || !plist->isMap() || !recordsOf(plist->asMap())) return {};
    return plist->asMap();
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
    ekvSession_.set(sessionId, currentEkvArray_);
}

void TallyInternal::closeEkvSession(const std::string& sessionId) {
    std::lock_guard lock(mutex_);
    if (currentEkvArray_.empty()) return;
    ekvSession_.set(sessionId, std::move(currentEkvArray_));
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
    uploadRunning_.store(true);
    fillJobDataFromInstance();
}

void TallyInternal::fillJobDataFromInstance() {
    std::lock_guard lock(mutex_);
    fillJobDataFromInstanceLocked();
}

void TallyInternal::fillJobDataFromInstanceLocked() {
    append(job_.launches, records_.launches);
    append(job_.terminates, records_.terminates);
    append(job_.events, records_.events);
    append(job_.errors, records_.errors);
    if (records_.ekv.empty() && currentEkvArray_.empty()) return;
    if (!ekvSession_.empty()) {
        records_.ekv.emplace_back(std::move(ekvSession_));
        ekvSession_ = ValueMap();
        currentEkvArray_.clear();
    }
    append(job_.ekv, records_.ekv);
}

bool TallyInternal::beginPerformJob(const CommitJob& commitJob) {
    bool idle = false;
    if (!uploadRunning_.compare_exchange_strong(idle, true)) return false;
    TLYJob filled;
    {
        std::lock_guard lock(mutex_);
        fillJobDataFromInstanceLocked();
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
    if (!records_.hasTask()) return std::nullopt;
    ValueMap dictionary{{"body", records_.body()}};
    if (withHeader) dictionary.set("header", job_.header);
    return dictionary;
}

bool TallyInternal::jobToFile() {
    std::lock_guard lock(mutex_);
    const std::optional<ValueMap> dictionary = toDictionaryLocked(false);
    if (!dictionary) return true;
    const fs::path file = pendingJobFile();
    return platform::Folders::ensure(file.parent_path()) && platform::PropertyList::write(file, Value(*dictionary));
}

void TallyInternal::saveJobAndClean(bool clean) {
    saves_.asyncDetached([this, clean] {
        std::lock_guard lock(mutex_);
        saveLocked(clean);
    });
}

void TallyInternal::waitForSaves() { saves_.wait(); }

void TallyInternal::saveLocked(bool clean) {
    TLYJob pending;
    const fs::path file = pendingJobFile();
    if (clean) {
        // The records leave memory; a file that no session start has read yet
        // (a resignation followed by termination) still holds records of its own.
        if (const auto bytes = platform::readBytes(file))
            if (auto earlier = recordsOf(pendingJobFromBytes(*bytes))) pending = std::move(*earlier);
    }
    append(pending.launches, records_.launches);
    append(pending.terminates, records_.terminates);
    append(pending.events, records_.events);
    append(pending.errors, records_.errors);
    append(pending.ekv, records_.ekv);
    if (pending.hasTask()) {
        const bool written = platform::Folders::ensure(file.parent_path()) &&
                             platform::PropertyList::write(file, Value(ValueMap{{"body", pending.body()}}));
        if (!written) {
            platform::log("analytics: the pending-job file could not be written; the records stay in memory");
            return;
        }
    }
    if (!clean) return;
    job_.clear();
    clearInstanceDataLocked();
}

ValueMap TallyInternal::loadJobDataFromFile() {
    std::lock_guard lock(mutex_);
    return loadJobDataFromFileLocked();
}

ValueMap TallyInternal::loadJobDataFromFileLocked() {
    const fs::path file = pendingJobFile();
    const std::optional<std::string> bytes = platform::readBytes(file);
    std::error_code ignored;
    fs::remove(file, ignored);
    return bytes ? pendingJobFromBytes(*bytes) : ValueMap();
}

void TallyInternal::fillJobDataFromDictionary(const ValueMap& dictionary, std::string_view versionOverride) {
    std::lock_guard lock(mutex_);
    fillJobDataFromDictionaryLocked(dictionary, versionOverride);
}

void TallyInternal::fillJobDataFromDictionaryLocked(const ValueMap& dictionary, std::string_view versionOverride) {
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
        records_.errors.clear();
    } else if (crashedVersion->isString() &&
               equalIgnoringCase(crashedVersion->asString(), TLYUtil::appVersionString(versionOverride))) {
        append(records_.errors, read.errors);
        defaults.remove(kCrashVersionKey);
    }
}

void TallyInternal::loadJobFromFileAndInstance(std::string_view versionOverride) {
    std::lock_guard lock(mutex_);
    fillJobDataFromDictionaryLocked(loadJobDataFromFileLocked(), versionOverride);
}

void TallyInternal::clearInstanceData() {
    std::lock_guard lock(mutex_);
    clearInstanceDataLocked();
}

void TallyInternal::clearInstanceDataLocked() {
    records_.clear();
    ekvSession_ = ValueMap();
    currentEkvArray_.clear();
    eventBeginTimes_.clear();
}

}  // namespace tolvane::analytics
