// The window and sync: a store shared through a folder with another device,
// whose changes arrive while the window is open.
#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/MainScreen.h"
#include "app/SyncRunner.h"
#include "model/Calendar.h"
#include "model/EventRecorder.h"
#include "model/EventStore.h"
#include "model/Slots.h"
#include "model/StoreSync.h"
#include "platform/Preferences.h"
#include "recording/EventEditor.h"
#include "support/CategoryMenu.h"
#include "support/EnvironmentScope.h"
#include "support/TestHome.h"
#include "support/Typing.h"
#include "toolkit/Alert.h"
#include "toolkit/NavigationController.h"
#include "toolkit/Window.h"

namespace tolvane::app {
namespace {

namespace cal = model::calendar;
namespace fs = std::filesystem;

// Lets the window run until `done` holds, for at most `bound`.
bool waitFor(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(30)) {
    const auto limit = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        QTest::qWait(20);
    }
    return true;
}

// Another machine: its own store and preferences, sharing the folder.
class OtherDevice {
public:
    explicit OtherDevice(const fs::path& folder) : folder_(folder) {
        fs::create_directories(folder);
        fs::copy_file(fs::path(TOLVANE_TEST_RESOURCES) / "MOVA.sqlite", folder / "MOVA.sqlite");
    }
    // Records one slot of today.
    void record(int slot, const std::string& name) {
        model::EventRecorder::EventDraft draft;
        draft.day = cal::dateOf(cal::now());
        draft.from = model::SlotEdge(slot);
        draft.to = model::SlotEdge(slot + 1);
        draft.name = name;
        draft.category = model::Category::Kind::Amusement;
        ASSERT_TRUE(model::EventRecorder::recordEvent(store, preferences, draft, cal::now()).saved());
    }
    model::SyncReport sync(const fs::path& shared) { return model::StoreSync(store, shared, preferences).run(); }
    // The name recorded in a slot of today, or nothing.
    std::string nameAt(int slot) {
        const model::SlotRow row = model::slots::freeSlots(cal::now()).at(static_cast<std::size_t>(slot));
        const auto events = store.eventsStartingBetween(row.start, row.end);
        return events.empty() ? std::string() : events.front().name;
    }

private:
    fs::path folder_;

public:
    model::EventStore store{folder_ / "MOVA.sqlite"};
    platform::Preferences preferences{folder_ / "tolvane.plist"};
};

class WindowSync : public ::testing::Test {
protected:
    WindowSync() : shared(home.root() / "Shared") {
        model::EventStore::instance().closeConnection();
        fs::create_directories(shared);
    }
    ~WindowSync() override {
        delegate.reset();
        model::EventStore::instance().closeConnection();
    }

    void launch() {
        delegate = std::make_unique<AppDelegate>();
        ASSERT_TRUE(delegate->didFinishLaunching());
        screen = static_cast<MainScreen*>(delegate->mainNav()->topViewController());
        connect();
    }
    void connect() {
        QObject::connect(delegate->syncRunner(), &SyncRunner::synced, delegate->syncRunner(),
                         [this](const model::SyncReport&, const QString& failure) {
                             ++syncs;
                             lastFailure = failure;
                         });
    }

    // The name the day list shows in a slot of today, or nothing for a free one.
    std::string shownAt(int slot) const {
        const auto& rows = screen->dayRows();
        if (rows.size() <= static_cast<std::size_t>(slot) || !rows[static_cast<std::size_t>(slot)].event) return {};
        return rows[static_cast<std::size_t>(slot)].event->name;
    }

    std::vector<toolkit::Alert*> alerts() const {
        std::vector<toolkit::Alert*> shown;
        for (auto* alert : delegate->window()->findChildren<toolkit::Alert*>())
            if (alert->isVisible()) shown.push_back(alert);
        return shown;
    }

    // Records a slot of today through the editor, as a person does: its range, a name, a category, ✓.
    void saveInEditor(int slot, const QString& name) {
        const model::SlotRow row = model::slots::freeSlots(cal::now()).at(static_cast<std::size_t>(slot));
        model::Event range;
        range.start = row.start;
        range.end = row.end;
        screen->openEditor(range);
        auto* editor = dynamic_cast<recording::EventEditor*>(screen->presentedViewController());
        ASSERT_TRUE(editor);
        QTest::mouseClick(editor->nameField(), Qt::LeftButton);
        testsupport::typeText(editor->nameField(), name);
        testsupport::chooseCategory(delegate->window(), editor, QStringLiteral("高效工作"));
        QTest::mouseClick(editor->confirmButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_FALSE(screen->presentedViewController()) << "the editor did not save";
    }

    testsupport::TestHome home;
    fs::path shared;
    std::unique_ptr<AppDelegate> delegate;
    MainScreen* screen = nullptr;
    int syncs = 0;
    QString lastFailure;
};

TEST_F(WindowSync, AfterASaveTheWindowSendsItAndTakesInWhatAnotherDeviceSent) {
    testsupport::EnvironmentScope folder{{"TOLVANE_SYNC_FOLDER", shared.c_str()}};
    OtherDevice other(home.root() / "other");
    launch();
    ASSERT_TRUE(waitFor([&] { return syncs >= 1; })) << "the first sync did not end";
    EXPECT_TRUE(lastFailure.isEmpty()) << lastFailure.toStdString();

    other.record(10, "别处的");
    ASSERT_EQ(other.sync(shared).sent, 1);
    saveInEditor(4, QStringLiteral("读书"));
    // The save's own sync (or the folder's change) brings the other's record onto the list.
    ASSERT_TRUE(waitFor([&] { return shownAt(10) == "别处的"; })) << "the day list did not reload";
    EXPECT_EQ(shownAt(4), "读书");
    // And what was saved here went out without the folder asking for it.
    ASSERT_TRUE(waitFor([&] {
        other.sync(shared);
        return other.nameAt(4) == "读书";
    })) << "the save was not sent";
    EXPECT_TRUE(alerts().empty());
}

TEST_F(WindowSync, AnotherDevicesJournalArrivingReloadsTheDayListByItself) {
    testsupport::EnvironmentScope folder{{"TOLVANE_SYNC_FOLDER", shared.c_str()}};
    OtherDevice other(home.root() / "other");
    other.record(2, "先到的");
    other.sync(shared);
    launch();
    // The sync at start.
    ASSERT_TRUE(waitFor([&] { return shownAt(2) == "先到的"; })) << "the sync at start took nothing in";
    ASSERT_TRUE(waitFor([&] { return !delegate->syncRunner()->isBusy(); }));
    EXPECT_TRUE(delegate->syncRunner()->watched().contains(QString::fromStdString(shared.string())));

    // Nothing touched in the window: only the folder's change can bring it.
    other.record(12, "后到的");
    other.sync(shared);
    ASSERT_TRUE(waitFor([&] { return shownAt(12) == "后到的"; })) << "the folder's change was not noticed";
    EXPECT_EQ(shownAt(2), "先到的");
}

TEST_F(WindowSync, AFolderThatIsNotThereIsSaidOnceAndTheDayStaysOnScreen) {
    const fs::path missing = home.root() / "not-mounted";
    testsupport::EnvironmentScope folder{{"TOLVANE_SYNC_FOLDER", missing.c_str()}};
    launch();
    ASSERT_TRUE(waitFor([&] { return syncs >= 1; }));
    EXPECT_FALSE(lastFailure.isEmpty());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts().front()->title(), "同步失败");
    EXPECT_NE(alerts().front()->message().indexOf(QString::fromStdString(missing.string())), -1);
    alerts().front()->clickButton(0);
    EXPECT_EQ(screen->dayRows().size(), 34u);

    // A save syncs again, fails the same way, and is not said twice.
    saveInEditor(5, QStringLiteral("写作"));
    ASSERT_TRUE(waitFor([&] { return syncs >= 2; }));
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(shownAt(5), "写作");
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(WindowSync, AStoreThatNeverSyncedAndHasNoFolderIsLeftAlone) {
    testsupport::EnvironmentScope folder{{"TOLVANE_SYNC_FOLDER", nullptr}};
    launch();
    ASSERT_TRUE(waitFor([&] { return syncs >= 1; }));
    saveInEditor(6, QStringLiteral("散步"));
    // The save asks, and the answer is that there is no folder: nothing is written anywhere.
    ASSERT_TRUE(waitFor([&] { return syncs >= 2 && !delegate->syncRunner()->isBusy(); }));
    EXPECT_TRUE(lastFailure.isEmpty());
    EXPECT_TRUE(delegate->syncRunner()->watched().isEmpty());
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(model::EventStore::instance().journal().device(), "");
    EXPECT_EQ(shownAt(6), "散步");
    EXPECT_TRUE(fs::is_empty(shared));
}

TEST_F(WindowSync, AStoreInsideAFolderSyncthingKeepsInStepIsWarnedAbout) {
    testsupport::EnvironmentScope folder{{"TOLVANE_SYNC_FOLDER", nullptr}};
    fs::create_directories(home.root() / ".stfolder");
    launch();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts().front()->title(), "数据库在同步文件夹里");
    EXPECT_NE(alerts().front()->message().indexOf(QString::fromStdString(home.root().string())), -1);
}

}  // namespace
}  // namespace tolvane::app
