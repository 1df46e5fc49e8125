/*
 * Runs the store's sync off the main thread and brings its outcome back to it. requestSync
 * restarts a single-shot settle timer. The timer's timeout calls runSync, which queues
 * syncInBackground on the dispatch queue and posts finish back to the main thread. running_ and
 * again_ keep one sync at a time and fold any requests made during it into one follow-up. finish
 * points the file watcher at the folder just synced, has the screen reload when the record
 * changed, and alerts a new failure. start must run once so that the store's change observer feeds
 * requests in.
 */
#include "app/SyncRunner.h"

#include "app/MainScreen.h"
#include "model/EventStore.h"
#include "model/StoreError.h"
#include "model/SyncFolder.h"
#include "platform/MainThread.h"
#include "platform/Preferences.h"
#include "toolkit/Alert.h"
#include "toolkit/Style.h"

namespace tolvane::app {

namespace fs = std::filesystem;

namespace {

QString shown(const fs::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

SyncRunner::SyncRunner(MainScreen* screen, QObject* parent) : QObject(parent), screen_(screen) {
    // Each request restarts the wait, so a burst of writes ends in one sync 300 ms after the last
    // of them.
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, [this] { runSync(); });
    // Another device's journal arriving: a file made or renamed into a
    // device's folder (Syncthing), or a file that grew in place (a stick, a
    // folder mounted from elsewhere).
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { requestSync(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { requestSync(); });
}

SyncRunner::~SyncRunner() {
    // Clears the observer that start set, so the store stops posting requests for this runner.
    model::EventStore::instance().setChangeObserver({});
    // The queue's destructor waits for a sync still running; its answer finds nobody.
}

void SyncRunner::start() {
    warnAboutSyncedStore();
    // Every committed change made here, on whatever screen: the store says so
    // on the thread that wrote, and the sync follows on the main thread.
    model::EventStore::instance().setChangeObserver([self = QPointer<SyncRunner>(this)] {
        platform::MainThread::async([self] {
            if (self) self->requestSync();
        });
    });
    // The first sync runs at once, without the settle wait.
    runSync();
}

void SyncRunner::requestSync() { settle_.start(); }

void SyncRunner::runSync() {
    // A call during a sync only marks again_; three calls during one sync give one more sync, not
    // three.
    if (running_) {
        again_ = true;
        return;
    }
    running_ = true;
    queue_.async([self = QPointer<SyncRunner>(this)] {
        Outcome outcome = syncInBackground();
        // The outcome is moved into the posted lambda, so finish and every Qt object it touches
        // stay on the main thread.
        platform::MainThread::async([self, outcome = std::move(outcome)] {
            if (self) self->finish(outcome);
        });
    });
}

// Static: it runs on the queue's thread and touches no member of the runner.
SyncRunner::Outcome SyncRunner::syncInBackground() {
    Outcome outcome;
    model::EventStore& store = model::EventStore::instance();
    try {
        // Looked up each time: `tolvane sync --folder` may have named one since.
        outcome.folder = model::StoreSync::chosenFolder(store, std::nullopt);
        if (outcome.folder)
            outcome.report = model::StoreSync(store, *outcome.folder, platform::Preferences::standard()).run();
    } catch (const model::StoreError& error) {
        // A store error leaves the report at its default; failureOf checks this text first.
        outcome.storeFailure = error.what();
    }
    return outcome;
}

QString SyncRunner::failureOf(const Outcome& outcome) const {
    if (!outcome.storeFailure.empty()) return toolkit::text(outcome.storeFailure);
    // No folder and no store error means no failure: a store that never synced is left alone.
    if (!outcome.folder) return {};
    switch (outcome.report.outcome) {
    case model::SyncReport::Outcome::Done: return {};
    case model::SyncReport::Outcome::FolderMissing:
        return tr("同步文件夹 %1 不存在(磁盘没有挂载?),这次没有同步。").arg(shown(*outcome.folder));
    case model::SyncReport::Outcome::StoreInsideFolder:
        return tr("数据库在同步文件夹 %1 之内,这次没有同步。请把数据库放在同步文件夹之外。").arg(shown(*outcome.folder));
    case model::SyncReport::Outcome::SendingFailed:
        return tr("这里的修改没有能写入同步文件夹(%1),下次同步时再写。")
            .arg(toolkit::text(outcome.report.sendingFailure));
    }
    return {};
}

void SyncRunner::finish(const Outcome& outcome) {
    running_ = false;
    // The watch follows the folder each sync found: naming a new folder moves it there, and having
    // none drops every watch.
    if (outcome.folder)
        watch(*outcome.folder);
    else
        unwatchAll();
    if (outcome.report.changedRecord() && screen_) screen_->reloadShown();
    const QString failure = failureOf(outcome);
    // Said once; said again only after a sync that worked.
    if (!failure.isEmpty() && failure != lastFailure_)
        (new toolkit::Alert(tr("同步失败"), failure, {}, tr("确定")))->show();
    // A sync that worked sets this to empty, so the same failure can alert again later.
    lastFailure_ = failure;
    Q_EMIT synced(outcome.report, failure);
    // The follow-up asked for during this sync starts only now, after running_ was cleared above.
    if (again_) {
        again_ = false;
        runSync();
    }
}

void SyncRunner::watch(const fs::path& folder) {
    QStringList paths{shown(folder)};
    std::error_code error;
    // With the error_code overloads, a missing or unreadable folder yields no entries instead of
    // throwing.
    for (const fs::directory_entry& device : fs::directory_iterator(folder, error)) {
        const std::string name = device.path().filename().string();
        // Skips hidden names and anything that is not a directory; each remaining subfolder is
        // watched as a device's folder.
        if (name.empty() || name.front() == '.' || !device.is_directory(error)) continue;
        paths.push_back(shown(device.path()));
    }
    for (const std::string& file : model::SyncFolder(folder).journalFiles()) paths.push_back(shown(folder / file));
    // Compared with what is watched now: gone paths are removed and only new ones added, so
    // unchanged paths keep their watch.
    const QStringList before = watched();
    for (const QString& old : before)
        if (!paths.contains(old)) watcher_.removePath(old);
    QStringList added;
    for (const QString& path : paths)
        if (!before.contains(path)) added.push_back(path);
    if (!added.isEmpty()) watcher_.addPaths(added);
}

void SyncRunner::unwatchAll() {
    const QStringList all = watched();
    if (!all.isEmpty()) watcher_.removePaths(all);
}

QStringList SyncRunner::watched() const { return watcher_.directories() + watcher_.files(); }

void SyncRunner::warnAboutSyncedStore() {
    const fs::path store = model::EventStore::databasePath();
    const auto synced = model::SyncFolder::syncthingFolderAround(store);
    // Nothing to warn about when the database lies outside any Syncthing folder.
    if (!synced) return;
    (new toolkit::Alert(tr("数据库在同步文件夹里"),
                        tr("数据库 %1 位于 Syncthing 同步的文件夹 %2 之内。正在使用的数据库放在同步文件夹里会产生冲突副本"
                           "和损坏的页面。请把它放到别处,用同步功能在设备之间共享记录。")
                            .arg(shown(store), shown(*synced)),
                        {}, tr("确定")))
        ->show();
}

}  // namespace tolvane::app
