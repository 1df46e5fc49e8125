#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <optional>
#include <string>

#include "model/StoreSync.h"
#include "platform/DispatchQueue.h"

namespace tolvane::app {

class MainScreen;

// The window's side of sync: it syncs the store with its sync folder (the
// folder of the last sync, or TOLVANE_SYNC_FOLDER) at start, after every save
// (whatever screen saved: the store tells it of each committed change) and
// whenever the folder changes (another device's journal arriving), in the
// background, and has the main screen load again what it shows when a sync
// changed the record. A store that never synced and has no folder named is
// left alone. What goes wrong is said in an alert, once until a sync works
// again; what the screen shows stays as it was.
class SyncRunner : public QObject {
    Q_OBJECT
public:
    // Changes close together (Syncthing writes a file in several steps) make one sync.
    static constexpr int kSettleMilliseconds = 300;

    explicit SyncRunner(MainScreen* screen, QObject* parent = nullptr);
    ~SyncRunner() override;

    // The first sync, the warning about a store inside a synced folder, and
    // from then on a sync after every save.
    void start();
    // A sync soon; asked again while one runs, another follows it.
    void requestSync();

    // The folders and files watched now, for the tests.
    QStringList watched() const;
    // Whether a sync runs or is asked for.
    bool isBusy() const { return running_ || settle_.isActive(); }

Q_SIGNALS:
    // After each sync, on the main thread (its report; a failure is in `failure`).
    void synced(const model::SyncReport& report, const QString& failure);

private:
    // What a sync in the background brings back.
    struct Outcome {
        std::optional<std::filesystem::path> folder;
        model::SyncReport report;
        std::string storeFailure;
    };
    void runSync();
    static Outcome syncInBackground();
    void finish(const Outcome& outcome);
    void watch(const std::filesystem::path& folder);
    void unwatchAll();
    QString failureOf(const Outcome& outcome) const;
    void warnAboutSyncedStore();

    QPointer<MainScreen> screen_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    bool running_ = false;
    bool again_ = false;
    QString lastFailure_;
    platform::DispatchQueue queue_{"sync"};
};

}  // namespace tolvane::app
