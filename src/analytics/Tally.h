#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "analytics/TallyClientState.h"
#include "analytics/TallyInternal.h"
#include "analytics/TallyPolicy.h"
#include "analytics/TallyUpdateCheck.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Value.h"

namespace tolvane::analytics {

// Optional sources of the key and channel and a taker of update answers; an
// empty function is an operation the delegate does not offer.
struct TallyDelegate {
    std::function<std::string()> appKey;
    std::function<std::string()> channelId;
    std::function<std::string()> gender;
    std::function<std::string()> userId;
    std::function<int()> age;
    // Called on the creation queue's thread with the update answer.
    std::function<void(const platform::ValueMap&)> appUpdate;
};

// The usage-analytics client. Started once at launch; from then on it follows
// the application's activation (a session starts), resignation and termination
// (the session ends) through the notification centre, collects launches,
// terminates, page views and events in its record store, and decides after
// each step whether the collected records are uploaded now.
//
// The caller's thread (the window's, for the notifications) only builds and
// files records: decisions that need the user defaults or the network, file
// writes and uploads run on the creation queue and the send queue.
class Tally {
public:
    // Seconds since 1970.
    using Clock = std::function<double()>;

    // What the client takes from its surroundings; tests give their own.
    struct Environment {
        // Empty: the system clock.
        Clock clock;
        // The kind of network access, empty text when there is none. Empty
        // function: the device's own answer.
        std::function<std::string()> access;
        // Null: the process's centre.
        platform::NotificationCenter* center = nullptr;
        // Whether switching crash reporting on installs the process's crash
        // handlers (a test process keeps its own).
        bool crashHandlers = true;
    };

    // A page name and the whole seconds it was shown.
    using PageView = std::pair<std::string, std::int64_t>;

    static constexpr std::string_view onlineConfigDidFinishedNotification = "OnlineConfigDidFinishedNotification";
    static constexpr std::size_t kMaxEventIdBytes = 128;
    // A session said to last longer than this is recorded as lasting 60 seconds.
    static constexpr double kMaxSessionSeconds = 7200;
    // A timed event open this long or longer is dropped.
    static constexpr std::int32_t kMaxTimedEventMilliseconds = 21600000;

    Tally();
    explicit Tally(Environment environment);
    Tally(const Tally&) = delete;
    Tally& operator=(const Tally&) = delete;
    // Stops observing, then waits for the queued work.
    ~Tally();

    // The application's client, made on first use and never destroyed, so its
    // queues outlive everything that may still post to it at exit.
    static Tally& sharedInstance();
    static std::string getAgentVersion();

    // --- Start and settings -----------------------------------------------------
    // A report policy stored under "report_policy" (the service's word) wins
    // over the one given here.
    void startWithAppkey(const std::string& appKey, ReportPolicy reportPolicy, const std::string& channelId);
    void startWithAppkey(const std::string& appKey);
    // Held, not owned; must outlive the client or be replaced.
    void setDelegate(const TallyDelegate* delegate, ReportPolicy reportPolicy = ReportPolicy::AtLaunch);
    void setReportPolicy(ReportPolicy reportPolicy);
    // Each named report policy chooses the upload policy of its name; any
    // other number chooses AtLaunch.
    static UploadPolicy uploadPolicyFor(ReportPolicy reportPolicy);
    UploadPolicy uploadPolicy() const { return uploadPolicy_.load(); }
    void setAppVersion(const std::string& version);
    void setWrapperType(const std::string& type);
    void setWrapperVersion(const std::string& version);
    void setWrapperType(const std::string& type, const std::string& version);
    void setLogEnabled(bool enabled);
    void setCrashReportEnabled(bool enabled);
    // Seconds; below 10 or above 86400 means 10.
    void setLogSendInterval(double seconds);
    double logSendInterval() const { return sendInterval_.load(); }
    // The stored key, else the delegate's, else empty text.
    std::string appKey() const;
    // The stored channel, else the delegate's, else "App Store".
    std::string channelId() const;
    // What a request needs to know of the client now.
    TallyClientState clientState() const;

    // --- Sessions ------------------------------------------------------------------
    void startSession();
    // Ends the open session; does nothing when none is open (a resignation
    // followed by termination ends one session, not two).
    void stopSession();
    // The application is quitting: stops the client's requests, ends the open
    // session and saves every record, waiting for nothing on the network and
    // for no queue; waitForSaves() then waits for the file. A later activation
    // starts over.
    void terminate();
    void appLaunched() {}
    void appTerminated() {}
    // The current session's identifier, if one was made.
    std::optional<std::string> sessionId() const;

    // --- Page views -------------------------------------------------------------------
    void beginLogPageView(const std::string& pageName);
    void endLogPageView(const std::string& pageName);
    void logPageView(const std::string& pageName, std::int64_t seconds);
    std::vector<PageView> pageViews() const;

    // --- Events -------------------------------------------------------------------------
    void event(const std::string& eventId);
    void event(const std::string& eventId, const std::string& label);
    void event(const std::string& eventId, std::int32_t acc);
    void event(const std::string& eventId, const std::string& label, std::int32_t acc);
    void eventDurations(const std::string& eventId, std::int32_t milliseconds);
    void eventLabelDurations(const std::string& eventId, const std::string& label, std::int32_t milliseconds);
    void beginEvent(const std::string& eventId);
    void beginEvent(const std::string& eventId, const std::string& label);
    void endEvent(const std::string& eventId);
    void endEvent(const std::string& eventId, const std::string& label);
    void event(const std::string& eventId, const platform::ValueMap& attributes);
    void event(const std::string& eventId, const platform::ValueMap& attributes, std::int32_t milliseconds);
    void beginEvent(const std::string& eventId, const std::string& primaryKey, const platform::ValueMap& attributes);
    void endEventPrimarykey(const std::string& eventId, const std::string& primaryKey);

    // Present, not blank, at most 128 bytes; otherwise the warning is written.
    static bool isValidEventId(const std::string& eventId);

    // --- Location -------------------------------------------------------------------------
    void setLatitude(double latitude, double longitude);
    struct Coordinate {
        double latitude = 0;
        double longitude = 0;
    };
    void setLocation(const std::optional<Coordinate>& location);

    // --- Online configuration and update check ------------------------------------
    void updateOnlineConfig();
    void updateOnlineConfigSync();
    std::optional<platform::ValueMap> getConfigParams() const;
    std::optional<std::string> getConfigParams(std::string_view key) const;
    void checkUpdate();
    void checkUpdate(const std::string& title, const std::string& cancelTitle, const std::string& otherTitle);
    // Shows the built-in update offer; called on the creation queue's thread.
    void setUpdateHandler(std::function<void(const TallyUpdateCheck::Offer&)> handler);
    // The link of the offer last shown; forgotten at every session end.
    std::string updateLink() const;

    // --- For the application's exit and for tests ------------------------------------
    TallyInternal& store() { return store_; }
    // Waits for the pending-job file writes started so far.
    void waitForSaves() { store_.waitForSaves(); }
    // Waits until both queues and the saves have nothing left to do.
    void waitUntilIdle();

private:
    enum class CommitKind { launch, terminate, event };

    // A session start whose launch record is not filed yet.
    struct PendingLaunch {
        std::string sessionId;
        double time = 0;
    };

    double now() const;
    std::string ensureSessionIdLocked();
    std::string ensureSessionId();
    void installObservers();
    // The creation queue's step for the oldest pending launch: files it, then
    // decides on an upload.
    void launchStep();
    // Reads the pending-job file back into the store and adds the launch
    // record; under launchMutex_.
    void recordLaunch(const PendingLaunch& launch);
    // Whether the collected records go now; on the queue that runs it.
    bool shouldUpload(CommitKind kind);
    void commit(CommitKind kind);
    // After an event: under AfterInterval a decision is queued on the send queue,
    // one at a time and not before the send interval can have passed.
    void eventCommit();
    void submitEvent(platform::ValueMap attributes);
    void endSession(bool terminating);

    Environment environment_;
    platform::NotificationCenter* center_;
    TallyInternal store_;

    mutable std::mutex mutex_;
    std::string appKey_;
    std::string channel_;
    std::optional<std::string> sessionId_;
    std::string appVersion_;
    std::string wrapperType_;
    std::string wrapperVersion_;
    const TallyDelegate* delegate_ = nullptr;
    double launchTime_ = 0;
    double latitude_ = 0;
    double longitude_ = 0;
    std::int64_t locationTime_ = 0;
    std::vector<PageView> pageViews_;
    std::map<std::string, double> pageStarts_;
    TallyUpdateCheck::Texts updateTexts_;
    std::string updateLink_;
    std::function<void(const TallyUpdateCheck::Offer&)> updateHandler_;
    std::vector<platform::NotificationCenter::Token> observers_;
    // Requested at termination; a session start makes a new one.
    std::stop_source network_;

    // The report policy last given and the upload policy it chose.
    std::atomic<ReportPolicy> reportPolicy_{ReportPolicy::AtLaunch};
    std::atomic<UploadPolicy> uploadPolicy_{UploadPolicy::AtLaunch};
    std::atomic<double> sendInterval_{10.0};
    std::atomic<bool> crashReportEnabled_{true};
    std::atomic<bool> sessionStarted_{false};
    std::atomic<bool> sessionOpen_{false};
    std::atomic<bool> launchRecorded_{false};
    std::atomic<bool> decisionQueued_{false};
    // Under AfterInterval no upload can be due before this moment.
    std::atomic<double> notBefore_{0};

    // Held while a launch is filed. The creation queue files pending launches
    // in order; termination files the ones still waiting itself instead of
    // waiting for a queue that may sit behind a slow upload.
    std::mutex launchMutex_;
    std::deque<PendingLaunch> pendingLaunches_;
    // Starts a session one second after the start when no activation came.
    std::jthread fallback_;
    // Last, so they finish their tasks before anything those tasks use goes away.
    platform::DispatchQueue creatQueue_{"tally.creat"};
    platform::DispatchQueue sendQueue_{"tally.send"};
};

}  // namespace tolvane::analytics
