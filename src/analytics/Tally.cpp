/*
 * Drives the analytics client. It files launches, session ends, page views, events and location
 * into the shared record store and decides when a filled job goes to the upload path. Two serial
 * queues carry the work: the creation queue files launches and runs crash, online-config and
 * update tasks, and the send queue runs upload decisions, uploads and saves, so order across
 * sessions comes from queue order. mutex_ guards session, page, location and settings state, and
 * launchMutex_ guards the pending launches that terminate() may file itself. Activation,
 * resignation and termination notifications drive startSession, stopSession and terminate.
 */
#include "analytics/Tally.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <stop_token>

#include "analytics/TLYEkv.h"
#include "analytics/TLYEvent.h"
#include "analytics/TLYLaunch.h"
#include "analytics/TLYTerminate.h"
#include "analytics/TLYUtil.h"
#include "analytics/TLYWarning.h"
#include "analytics/TLYWorker.h"
#include "analytics/TallyCrashReporter.h"
#include "analytics/TallyOnlineConfig.h"
#include "analytics/TallySettings.h"
#include "platform/DispatchGroup.h"
#include "platform/Preferences.h"

namespace tolvane::analytics {

namespace {

using platform::NotificationCenter;
using platform::Value;
using platform::ValueMap;

// True for empty text as well, since find_first_not_of then finds nothing.
bool isBlank(const std::string& text) { return text.find_first_not_of(" \t\n\r\f\v") == std::string::npos; }

double systemNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void debugLine(std::string_view line) {
    if (TLYUtil::debugLogEnabled()) TLYUtil::debugLog(line);
}

}  // namespace

Tally::Tally() : Tally(Environment()) {}

Tally::Tally(Environment environment)
    : environment_(std::move(environment))
    , center_(environment_.center ? environment_.center : &NotificationCenter::defaultCenter()) {}

// Observers are removed first so no notification reaches a dying object. The fallback thread is
// then stopped and joined, and queued work is drained so no queued lambda touches this object
// afterwards.
Tally::~Tally() {
    {
        std::lock_guard lock(mutex_);
        for (const auto token : observers_) center_->remove(token);
        observers_.clear();
    }
    if (fallback_.joinable()) {
        fallback_.request_stop();
        fallback_.join();
    }
    waitUntilIdle();
}

Tally& Tally::sharedInstance() {
    // Heap-allocated and never deleted, so the shared client's destructor does not run during
    // static destruction.
    static Tally* const shared = new Tally;
    return *shared;
}

std::string Tally::getAgentVersion() { return TLYUtil::sdkVersionString(); }

// An injected clock replaces system time; both give seconds since 1970 with a fraction.
double Tally::now() const { return environment_.clock ? environment_.clock() : systemNow(); }

// --- Start and settings ------------------------------------------------------------

void Tally::startWithAppkey(const std::string& appKey, ReportPolicy reportPolicy, const std::string& channelId) {
    debugLine("analytics agent version " + getAgentVersion() + " and app version " +
              TLYUtil::appVersionString(clientState().appVersionOverride));
    {
        std::lock_guard lock(mutex_);
        if (!appKey.empty()) {
            appKey_ = appKey;
            // A new key starts a new session identifier at once; an empty key keeps the earlier
            // key and identifier.
            sessionId_ = TLYUtil::sessionId(appKey_, static_cast<std::time_t>(now()));
        }
        if (!channelId.empty()) channel_ = channelId;
    }
    // The service's earlier word on the policy wins over the built-in one.
    if (const auto stored = platform::Preferences::standard().object("report_policy"); stored && stored->isNumber())
        reportPolicy = reportPolicyFromNumber(platform::Preferences::standard().integer("report_policy"));
    setReportPolicy(reportPolicy);
    // A second start does not register the notifications twice, because installObservers returns
    // early once observers exist.
    installObservers();

    // Gives activation one second to open the first session, then opens it here. Reassigning
    // fallback_ on a second start stops and joins the earlier thread first, as jthread move
    // assignment does.
    fallback_ = std::jthread([this](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        // The stop-token overload of wait_for wakes early on a stop request and returns the
        // predicate, here always false, so only stop_requested decides whether to give up.
        if (wake.wait_for(lock, stop, std::chrono::seconds(1), [] { return false; }) || stop.stop_requested()) return;
        // sessionStarted_ stays true once any session has opened, so the fallback never opens a
        // second one.
        if (!sessionStarted_.load()) startSession();
    });
}

void Tally::startWithAppkey(const std::string& appKey) { startWithAppkey(appKey, ReportPolicy::AtLaunch, {}); }

// The delegate is kept as a pointer, not copied: it must stay valid while the client can read it.
void Tally::setDelegate(const TallyDelegate* delegate, ReportPolicy reportPolicy) {
    {
        std::lock_guard lock(mutex_);
        delegate_ = delegate;
    }
    setReportPolicy(reportPolicy);
    installObservers();
}

UploadPolicy Tally::uploadPolicyFor(ReportPolicy reportPolicy) {
    switch (reportPolicy) {
    case ReportPolicy::DailyAtLaunch: return UploadPolicy::DailyAtLaunch;
    case ReportPolicy::AfterInterval: return UploadPolicy::AfterInterval;
    case ReportPolicy::AtSessionEnd: return UploadPolicy::AtSessionEnd;
    case ReportPolicy::AtLaunch: break;
    }
    // AtLaunch, and every number the application or the service may give
    // that names no policy.
    return UploadPolicy::AtLaunch;
}

void Tally::setReportPolicy(ReportPolicy reportPolicy) {
    // The upload policy, not the report policy, is what shouldUpload and the session-end save
    // order go by.
    reportPolicy_.store(reportPolicy);
    uploadPolicy_.store(uploadPolicyFor(reportPolicy));
}

void Tally::setAppVersion(const std::string& version) {
    // Empty text is ignored here and in the other wrapper setters, so a value once set cannot be
    // cleared through them.
    if (version.empty()) return;
    std::lock_guard lock(mutex_);
    appVersion_ = version;
}

void Tally::setWrapperType(const std::string& type) {
    if (type.empty()) return;
    std::lock_guard lock(mutex_);
    wrapperType_ = type;
}

void Tally::setWrapperVersion(const std::string& version) {
    if (version.empty()) return;
    std::lock_guard lock(mutex_);
    wrapperVersion_ = version;
}

void Tally::setWrapperType(const std::string& type, const std::string& version) {
    setWrapperType(type);
    setWrapperVersion(version);
}

void Tally::setLogEnabled(bool enabled) { TLYUtil::setDebugLogEnabled(enabled); }

void Tally::setCrashReportEnabled(bool enabled) {
    crashReportEnabled_.store(enabled);
    // Installation also needs the environment's crash-handler switch; disabling only records the
    // flag and removes no handlers already installed.
    if (!enabled || !environment_.crashHandlers) return;
    // When reached from installObservers, this runs after the saveCrashInfo task queued there, and
    // it reads the session identifier as it stands at that moment.
    creatQueue_.async([this] {
        const std::string version = clientState().appVersionOverride;
        if (!TallyCrashReporter::installUncaughtExceptionHandler(version, debugLine))
            debugLine("crash handlers could not be installed");
        TallyCrashReporter::setSessionId(sessionId());
    });
}

void Tally::setLogSendInterval(double seconds) {
    // Out-of-range values fall back to 10 seconds rather than being clamped: 5 or 90000 both give
    // 10, while 600 stays 600. Resetting notBefore_ lets eventCommit try again at once.
    sendInterval_.store(seconds < 10 || seconds > 86400 ? 10.0 : seconds);
    notBefore_.store(0);
}

std::string Tally::appKey() const {
    std::lock_guard lock(mutex_);
    // The key given to startWithAppkey wins; the delegate is asked only when there is none, and it
    // is asked while the lock is held.
    if (!appKey_.empty()) return appKey_;
    if (delegate_ && delegate_->appKey) return delegate_->appKey();
    return {};
}

std::string Tally::channelId() const {
    std::lock_guard lock(mutex_);
    if (!channel_.empty()) return channel_;
    if (delegate_ && delegate_->channelId) {
        std::string channel = delegate_->channelId();
        if (!channel.empty()) return channel;
    }
    // The default channel when neither the start call nor the delegate names one.
    return "App Store";
}

TallyClientState Tally::clientState() const {
    TallyClientState state;
    // appKey and channelId take mutex_ themselves, so they must run before this lock is taken.
    state.appKey = appKey();
    state.channel = channelId();
    std::lock_guard lock(mutex_);
    state.appVersionOverride = appVersion_;
    state.wrapperType = wrapperType_;
    state.wrapperVersion = wrapperVersion_;
    state.uploadPolicy = uploadPolicy_.load();
    // Each state carries a token of the current stop source, so a later terminate is seen by any
    // upload built from this state.
    state.network = network_.get_token();
    return state;
}

void Tally::installObservers() {
    {
        std::lock_guard lock(mutex_);
        // A non-empty observer list means registration has already happened, so startWithAppkey
        // and setDelegate can both call this.
        if (!observers_.empty()) return;
        // The callbacks capture this; the destructor removes them before the object is destroyed.
        observers_.push_back(
            center_->observe(std::string(NotificationCenter::activation), [this](const ValueMap&) { startSession(); }));
        observers_.push_back(
            center_->observe(std::string(NotificationCenter::resignation), [this](const ValueMap&) { stopSession(); }));
        observers_.push_back(
            center_->observe(std::string(NotificationCenter::termination), [this](const ValueMap&) { terminate(); }));
    }
    // Crash files of an earlier run become error records before the first
    // session reads the pending-job file: the creation queue keeps that order.
    creatQueue_.async([] { TallyCrashReporter::saveCrashInfo(debugLine); });
    // Re-applies the stored switch so handlers enabled before start are installed on the creation
    // queue behind saveCrashInfo.
    setCrashReportEnabled(crashReportEnabled_.load());
}

// --- Sessions -------------------------------------------------------------------------

std::string Tally::ensureSessionIdLocked() {
    // Callers hold mutex_. The identifier is made lazily from the current key and time when an
    // event arrives before any session or after endSession has reset it.
    if (!sessionId_) sessionId_ = TLYUtil::sessionId(appKey_, static_cast<std::time_t>(now()));
    return *sessionId_;
}

std::string Tally::ensureSessionId() {
    std::lock_guard lock(mutex_);
    return ensureSessionIdLocked();
}

std::optional<std::string> Tally::sessionId() const {
    std::lock_guard lock(mutex_);
    return sessionId_;
}

void Tally::startSession() {
    // Only the call that flips false to true goes on; a second activation while a session is open
    // does nothing.
    if (sessionOpen_.exchange(true)) return;
    sessionStarted_.store(true);
    const std::string id = ensureSessionId();
    const double launchTime = now();
    {
        std::lock_guard lock(mutex_);
        launchTime_ = launchTime;
        // A stop source already used by terminate is replaced so a new session can upload again;
        // states built earlier keep the stopped token.
        if (network_.stop_requested()) network_ = std::stop_source();
    }
    {
        std::lock_guard lock(launchMutex_);
        // The launch is listed under its own mutex rather than filed here, so terminate can file
        // it synchronously if the queue has not reached it yet.
        pendingLaunches_.push_back({id, launchTime});
    }
    creatQueue_.async([this] { launchStep(); });
}

void Tally::launchStep() {
    {
        std::lock_guard lock(launchMutex_);
        // Each step files only the front entry, and one step is queued per startSession.
        if (pendingLaunches_.empty()) return;  // termination filed it
        recordLaunch(pendingLaunches_.front());
        pendingLaunches_.pop_front();
    }
    // commit runs outside launchMutex_, so terminate is never held up by an upload decision.
    commit(CommitKind::launch);
}

void Tally::recordLaunch(const PendingLaunch& launch) {
    // Pending saves finish first, so the job file read below holds what the last session end
    // wrote.
    store_.waitForSaves();
    // Under AtSessionEnd the in-memory records are dropped before the reload.
    if (uploadPolicy_.load() == UploadPolicy::AtSessionEnd) store_.clearInstanceData();
    store_.loadJobFromFileAndInstance(clientState().appVersionOverride);
    store_.addLaunch(TLYLaunch(launch.sessionId, launch.time).attributes());
    TallyCrashReporter::setSessionId(launch.sessionId);
    // Until a launch is filed, shouldUpload refuses every commit.
    launchRecorded_.store(true);
}

void Tally::stopSession() {
    // Only an open session ends; a resignation with no activation before it is ignored.
    if (!sessionOpen_.exchange(false)) return;
    endSession(false);
}

void Tally::terminate() {
    {
        // An upload under way gives up within a second; none starts.
        std::lock_guard lock(mutex_);
        network_.request_stop();
    }
    {
        // A launch still queued would be recorded after the save below and
        // never written, so it is filed here, before the session's end. One
        // being filed is waited for: it only reads the file.
        std::lock_guard lock(launchMutex_);
        for (const PendingLaunch& launch : pendingLaunches_) recordLaunch(launch);
        pendingLaunches_.clear();
    }
    // endSession(true) adds the terminate record but queues nothing; the save on the next line
    // writes it.
    if (sessionOpen_.exchange(false)) endSession(true);
    store_.saveJobAndClean(uploadPolicy_.load() != UploadPolicy::AtSessionEnd);
}

void Tally::endSession(bool terminating) {
    const double end = now();
    // The session identifier is filled in under the lock below, where it is read or made.
    TLYTerminate terminate(std::nullopt, end);
    std::string id;
    {
        std::lock_guard lock(mutex_);
        updateLink_.clear();
        id = ensureSessionIdLocked();
        terminate.setSessionId(id);
        // The vector is cleared after the move, so it is left empty rather than in an unspecified
        // moved-from state.
        terminate.pageViews = std::move(pageViews_);
        pageViews_.clear();
        // Whole seconds, truncated: a session from 100.8 to 161.3 gives trunc(60.5) = 60. A
        // duration longer than kMaxSessionSeconds is reported as 60.
        const double duration = std::trunc(end - launchTime_);
        terminate.duration = duration > kMaxSessionSeconds ? 60 : duration;
        // Zero in either coordinate means no fix was set; a fix that is sent is cleared, so the
        // next session reports only a new one.
        if (latitude_ != 0 && longitude_ != 0) {
            terminate.latitude = latitude_;
            terminate.longitude = longitude_;
            terminate.gpsTime = locationTime_;
            latitude_ = longitude_ = 0;
            locationTime_ = 0;
        }
        // The next event or session makes a fresh identifier.
        sessionId_.reset();
    }
    store_.addTerminate(terminate.attributes());
    store_.closeEkvSession(id);
    if (terminating) return;  // terminate() saves at once, without the network

    // The file is written before an upload under AtSessionEnd (it is the only
    // lasting copy); under the others after it, so that what the upload took
    // is not written again. The creation queue runs this after the launch step
    // of the session it ends and holds the next launch step until the file is
    // written, so that one reads what this one saved.
    creatQueue_.async([this] {
        // saved is captured by reference; this works only because the creation-queue task waits on
        // it before returning, which keeps it alive.
        platform::DispatchGroup saved;
        saved.enter();
        sendQueue_.async([this, &saved] {
            if (uploadPolicy_.load() == UploadPolicy::AtSessionEnd) {
                store_.saveJobAndClean(false);
                // The upload below is decided only after this save has finished.
                store_.waitForSaves();
                commit(CommitKind::terminate);
                saved.leave();
                return;
            }
            commit(CommitKind::terminate);
            // Behind the upload just queued, if any.
            sendQueue_.async([this, &saved] {
                store_.saveJobAndClean(true);
                store_.waitForSaves();
                saved.leave();
            });
        });
        saved.wait();
    });
}

// --- The commit decision --------------------------------------------------------------

bool Tally::shouldUpload(CommitKind kind) {
    // An upload already running, or no launch filed yet, blocks every kind of commit.
    if (store_.uploadRunning() || !launchRecorded_.load()) return false;
    const std::string access = environment_.access ? environment_.access() : TLYUtil::accessString();
    // Empty access text means offline, so nothing is attempted.
    if (access.empty()) return false;
    platform::Preferences& defaults = platform::Preferences::standard();
    // A number stored by the service overrides the interval given to setLogSendInterval, without
    // that setter's 10-86400 range check.
    if (const auto interval = defaults.object("tally_report_interval"); interval && interval->isNumber())
        sendInterval_.store(static_cast<double>(defaults.integer("tally_report_interval")));

    const UploadPolicy policy = uploadPolicy_.load();
    // AfterInterval ignores the commit kind. For example, with the last success at 1000 and an
    // interval of 600, a commit at 1500 sets notBefore_ to 1600 and returns false; a commit at
    // 1601 uploads.
    if (policy == UploadPolicy::AfterInterval) {
        const auto last = defaults.object("lastPostInterval");
        // No recorded success yet means upload at once.
        if (!last || !last->isNumber()) return true;
        const double lastPost = last->asNumber().toDouble();
        if (now() - lastPost > sendInterval_.load()) return true;
        notBefore_.store(lastPost + sendInterval_.load());
        return false;
    }
    switch (kind) {
    case CommitKind::launch:
        if (policy == UploadPolicy::AtLaunch) return true;
        // Once per calendar day: lastPostDate holds the local date of the last success, so the
        // first launch on a new date uploads.
        if (policy == UploadPolicy::DailyAtLaunch)
            return defaults.string("lastPostDate") != TLYUtil::dateString(static_cast<std::time_t>(now()));
        return false;
    case CommitKind::terminate: return policy == UploadPolicy::AtSessionEnd;
    // Events upload only under AfterInterval, which is handled above.
    case CommitKind::event: return false;
    }
    return false;
}

void Tally::commit(CommitKind kind) {
    const TallyClientState state = clientState();
    // Once terminate has stopped the network source, nothing further is committed, whatever the
    // policy.
    if (state.network.stop_requested() || !shouldUpload(kind)) return;
    const TallySettings settings = TallySettings::current();
    // The locals are captured by reference; commitJob copies them into the worker it queues.
    store_.beginPerformJob([&](const TLYJob& job) { commitJob(store_, job, state, settings, sendQueue_); });
}

void Tally::eventCommit() {
    // Cheap checks run first on the caller's thread, so most events queue no decision.
    if (uploadPolicy_.load() != UploadPolicy::AfterInterval || store_.uploadRunning()) return;
    // shouldUpload sets notBefore_ when the interval has not yet passed, so events before that
    // moment skip the queue.
    if (now() <= notBefore_.load()) return;
    // At most one decision waits on the send queue. The flag is cleared when the decision starts,
    // so an event arriving during it can queue another.
    if (decisionQueued_.exchange(true)) return;
    sendQueue_.async([this] {
        decisionQueued_.store(false);
        commit(CommitKind::event);
    });
}

// --- Page views ---------------------------------------------------------------------------

void Tally::beginLogPageView(const std::string& pageName) {
    if (pageName.empty()) return;
    const double start = now();
    std::lock_guard lock(mutex_);
    // Starting the same page again replaces its earlier start time.
    pageStarts_[pageName] = start;
}

void Tally::endLogPageView(const std::string& pageName) {
    const double end = now();
    std::optional<double> start;
    {
        std::lock_guard lock(mutex_);
        const auto found = pageStarts_.find(pageName);
        // An end with no matching begin is dropped.
        if (found == pageStarts_.end()) return;
        start = found->second;
        pageStarts_.erase(found);
    }
    // The difference of floored seconds: a start of 10.9 and an end of 11.1 give 11 - 10 = 1
    // second, while 10.1 to 10.9 gives 0 and is dropped.
    logPageView(pageName, static_cast<std::int64_t>(std::floor(end)) - static_cast<std::int64_t>(std::floor(*start)));
}

void Tally::logPageView(const std::string& pageName, std::int64_t seconds) {
    debugLine("(logPageView) " + pageName + " " + std::to_string(seconds) + " seconds");
    // The view is logged before the check, so rejected views still show in the debug log; views
    // under one second are not kept.
    if (pageName.empty() || seconds < 1) return;
    std::lock_guard lock(mutex_);
    pageViews_.emplace_back(pageName, seconds);
}

std::vector<Tally::PageView> Tally::pageViews() const {
    std::lock_guard lock(mutex_);
    return pageViews_;
}

// --- Events ---------------------------------------------------------------------------------

bool Tally::isValidEventId(const std::string& eventId) {
    // Blank ids, empty ones included, and ids longer than kMaxEventIdBytes bytes are refused, with
    // a warning written whatever the debug-log setting.
    if (!isBlank(eventId) && eventId.size() <= kMaxEventIdBytes) return true;
    TLYWarning::write("(Warning) Tally event_id (" + eventId + ") max bytes length > " +
                      std::to_string(kMaxEventIdBytes));
    return false;
}

void Tally::submitEvent(ValueMap attributes) {
    store_.addEvent(std::move(attributes));
    eventCommit();
}

// An event with no label is sent with its id as the label and a count of 1.
void Tally::event(const std::string& eventId) { event(eventId, eventId, 1); }

void Tally::event(const std::string& eventId, const std::string& label) { event(eventId, label, 1); }

// With a count given, the label is left empty, unlike the id-only form, which repeats the id.
void Tally::event(const std::string& eventId, std::int32_t acc) { event(eventId, std::string(), acc); }

void Tally::event(const std::string& eventId, const std::string& label, std::int32_t acc) {
    if (!isValidEventId(eventId)) return;
    submitEvent(TLYEvent(eventId, label, acc, ensureSessionId(), now()).attributes());
}

void Tally::eventDurations(const std::string& eventId, std::int32_t milliseconds) {
    eventLabelDurations(eventId, eventId, milliseconds);
}

void Tally::eventLabelDurations(const std::string& eventId, const std::string& label, std::int32_t milliseconds) {
    if (!isValidEventId(eventId)) return;
    TLYEvent record(eventId, label, 1, ensureSessionId(), now());
    record.setDu(milliseconds);
    submitEvent(record.attributes());
}

void Tally::beginEvent(const std::string& eventId) { beginEvent(eventId, eventId); }

void Tally::beginEvent(const std::string& eventId, const std::string& label) {
    if (!isValidEventId(eventId)) return;
    // An empty label is reported as the id, while the key still uses the empty label.
    const std::string shown = label.empty() ? eventId : label;
    // The key is the id followed by the label as given, not the shown one: beginEvent("play") keys
    // on "playplay", so endEvent must be called with the same pair.
    store_.pushEventBegin(eventId + label, TLYEvent(eventId, shown, 0, ensureSessionId(), now()));
}

void Tally::endEvent(const std::string& eventId) { endEvent(eventId, eventId); }

void Tally::endEvent(const std::string& eventId, const std::string& label) {
    if (!isValidEventId(eventId)) return;
    std::optional<TLYEvent> record = store_.popEventBegin(eventId + label);
    if (!record) return;
    record->updateDu(now());
    // Durations at or above kMaxTimedEventMilliseconds are dropped, not capped.
    if (record->du() >= kMaxTimedEventMilliseconds) return;
    submitEvent(record->attributes());
}

void Tally::event(const std::string& eventId, const ValueMap& attributes) { event(eventId, attributes, 0); }

void Tally::event(const std::string& eventId, const ValueMap& attributes, std::int32_t milliseconds) {
    // An event with attributes needs a non-empty map.
    if (!isValidEventId(eventId) || attributes.empty()) return;
    TLYEkv record(eventId, std::nullopt, attributes, now());
    // A duration under 1 ms leaves the duration unset.
    if (milliseconds >= 1) record.setDu(milliseconds);
    // Attribute events are filed under the session identifier, whereas plain events carry it
    // inside the record.
    store_.addEkv(ensureSessionId(), record.attributes());
    eventCommit();
}

void Tally::beginEvent(const std::string& eventId, const std::string& primaryKey, const ValueMap& attributes) {
    // A timed attribute event needs a primary key; its key is the id followed by that primary key.
    if (!isValidEventId(eventId) || primaryKey.empty() || attributes.empty()) return;
    store_.pushEkvBegin(eventId + primaryKey, TLYEkv(eventId, primaryKey, attributes, now()));
}

void Tally::endEventPrimarykey(const std::string& eventId, const std::string& primaryKey) {
    if (!isValidEventId(eventId)) return;
    std::optional<TLYEkv> record = store_.popEkvBegin(eventId + primaryKey);
    if (!record) return;
    record->updateDu(now());
    if (record->du() >= kMaxTimedEventMilliseconds) return;
    store_.addEkv(ensureSessionId(), record->attributes());
    eventCommit();
}

// --- Location -------------------------------------------------------------------------------

void Tally::setLatitude(double latitude, double longitude) {
    // A coordinate of exactly 0 in either place rejects the whole fix.
    if (latitude == 0 || longitude == 0) {
        debugLine("location ignored: a latitude or longitude of 0 means it is unknown");
        return;
    }
    // The time of the fix in milliseconds since 1970, truncated.
    const auto milliseconds = static_cast<std::int64_t>(now() * 1000);
    std::lock_guard lock(mutex_);
    latitude_ = latitude;
    longitude_ = longitude;
    locationTime_ = milliseconds;
}

void Tally::setLocation(const std::optional<Coordinate>& location) {
    const Coordinate coordinate = location.value_or(Coordinate{});
    setLatitude(coordinate.latitude, coordinate.longitude);
}

// --- Online configuration and update check ----------------------------------------------------

void Tally::updateOnlineConfig() {
    // The update runs synchronously on the creation queue instead of on the caller's thread.
    creatQueue_.async([this] { updateOnlineConfigSync(); });
}

void Tally::updateOnlineConfigSync() {
    const auto outcome = TallyOnlineConfig::updateOnlineConfigSync(TallySettings::current(), clientState());
    // The service's answers go through the same setters as the application's calls, so an interval
    // outside 10-86400 becomes 10.
    if (outcome.reportPolicy) setReportPolicy(*outcome.reportPolicy);
    if (outcome.reportInterval) setLogSendInterval(static_cast<double>(*outcome.reportInterval));
    ValueMap info;
    if (auto params = TallyOnlineConfig::getConfigParams()) info.set("online_params", std::move(*params));
    // The notification is posted after every update; it carries online_params only when parameters
    // are stored.
    center_->post(onlineConfigDidFinishedNotification, info);
}

std::optional<ValueMap> Tally::getConfigParams() const { return TallyOnlineConfig::getConfigParams(); }

std::optional<std::string> Tally::getConfigParams(std::string_view key) const {
    return TallyOnlineConfig::getConfigParams(key);
}

void Tally::checkUpdate() {
    creatQueue_.async([this] {
        const auto answer = TallyUpdateCheck::checkAppUpdateResult(TallySettings::current(), clientState());
        // No answer from the check means there is nothing to offer.
        if (!answer) return;
        std::function<void(const ValueMap&)> delegated;
        TallyUpdateCheck::Texts texts;
        {
            std::lock_guard lock(mutex_);
            // The callback and the texts are copied under the lock and used after it, so callbacks
            // run without mutex_ held.
            if (delegate_ && delegate_->appUpdate) delegated = delegate_->appUpdate;
            texts = updateTexts_;
        }
        // A delegate with an update callback receives the raw answer, and no built-in offer is
        // made.
        if (delegated) {
            delegated(*answer);
            return;
        }
        if (!TallyUpdateCheck::shouldOfferUpdate(*answer)) return;
        const TallyUpdateCheck::Offer offer = TallyUpdateCheck::appUpdateWithAlert(*answer, texts);
        std::function<void(const TallyUpdateCheck::Offer&)> handler;
        {
            std::lock_guard lock(mutex_);
            // The link is kept until the next session end clears it.
            updateLink_ = offer.link;
            handler = updateHandler_;
        }
        // This runs on the creation queue; without a handler, the offer is only recorded as the
        // link.
        if (handler) handler(offer);
    });
}

void Tally::checkUpdate(const std::string& title, const std::string& cancelTitle, const std::string& otherTitle) {
    {
        std::lock_guard lock(mutex_);
        updateTexts_ = {title, cancelTitle, otherTitle};
    }
    // The texts are stored before the check is queued, so the queued task reads them.
    checkUpdate();
}

void Tally::setUpdateHandler(std::function<void(const TallyUpdateCheck::Offer&)> handler) {
    std::lock_guard lock(mutex_);
    updateHandler_ = std::move(handler);
}

std::string Tally::updateLink() const {
    std::lock_guard lock(mutex_);
    return updateLink_;
}

void Tally::waitUntilIdle() {
    // Work moves between the queues (a launch step queues an upload, a session
    // end queues a save behind it), so wait until a full round finds nothing.
    for (int round = 0; round < 3; ++round) {
        creatQueue_.waitUntilIdle();
        sendQueue_.waitUntilIdle();
        store_.waitForSaves();
    }
}

}  // namespace tolvane::analytics
