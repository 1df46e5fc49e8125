#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/LogoButton.h"
#include "app/MainScreen.h"
#include "app/SlotCell.h"
#include "model/Calendar.h"
#include "model/EventStore.h"
#include "model/Slots.h"
#include "platform/Preferences.h"
#include "recording/EventEditor.h"
#include "recording/PopMenuItem.h"
#include "recording/PopMenuView.h"
#include "recording/SlotTimePicker.h"
#include "support/CategoryMenu.h"
#include "support/SystemPointer.h"
#include "support/TestHome.h"
#include "support/Typing.h"
#include "support/WheelGestures.h"
#include "toolkit/Alert.h"
#include "toolkit/Animation.h"
#include "toolkit/Button.h"
#include "toolkit/Display.h"
#include "toolkit/NavigationController.h"
#include "toolkit/PickerView.h"
#include "toolkit/Style.h"
#include "toolkit/TableView.h"
#include "toolkit/TransitionGate.h"
#include "toolkit/Window.h"

namespace tolvane::app {
namespace {

namespace cal = model::calendar;
using recording::EventEditor;

void tap(QWidget* widget, QPoint at = {}) {
    ASSERT_TRUE(widget);
    if (at.isNull()) at = widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// A person recording through the window: the day list, the editor, its pickers and menu.
class Editing : public ::testing::Test {
protected:
    Editing() {
        model::EventStore::instance().closeConnection();
        delegate.didFinishLaunching();
        screen = static_cast<MainScreen*>(delegate.mainNav()->topViewController());
    }
    ~Editing() override { model::EventStore::instance().closeConnection(); }

    SlotCell* row(int index) {
        toolkit::TableView* list = screen->tableView();
        list->setContentOffset(std::max(0, list->rectForRow({0, index}).top() - 100));
        return qobject_cast<SlotCell*>(list->cellForRow({0, index}));
    }

    EventEditor* editor() const { return dynamic_cast<EventEditor*>(screen->presentedViewController()); }

    toolkit::TableViewCell* formRow(int index) { return editor()->formTable()->cellForRow({0, index}); }

    // Opens a picker from a form row, turns its wheels to hour:minute and confirms.
    void chooseTime(int formRowIndex, const QString& hour, const QString& minute) {
        tap(formRow(formRowIndex));
        recording::SlotTimePicker* picker = formRowIndex == 0 ? editor()->fromPicker() : editor()->toPicker();
        ASSERT_TRUE(picker && picker->isVisible());
        auto* wheels = picker->findChild<toolkit::PickerView*>();
        ASSERT_TRUE(testsupport::dragWheelTo(wheels, 0, hour));
        ASSERT_TRUE(testsupport::dragWheelTo(wheels, 1, minute));
        tap(picker->findChild<toolkit::Button*>());
    }

    void chooseCategory(const QString& category) { testsupport::chooseCategory(delegate.window(), editor(), category); }

    std::vector<toolkit::Alert*> alerts() const {
        std::vector<toolkit::Alert*> shown;
        for (auto* alert : delegate.window()->findChildren<toolkit::Alert*>())
            if (alert->isVisible()) shown.push_back(alert);
        return shown;
    }

    testsupport::TestHome home;
    AppDelegate delegate;
    MainScreen* screen = nullptr;
};

TEST_F(Editing, RecordingNineToHalfPastTenFromSlotFour) {
    ASSERT_TRUE(platform::Preferences::standard().set("countPage", 40));
    tap(row(4)->addEventButton());
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->titleLabel()->text(), "编辑事项");
    EXPECT_EQ(editor()->fromLabel()->text(), "9:00");
    EXPECT_EQ(editor()->toLabel()->text(), "9:30");

    chooseTime(1, "10", "30");  // the end first
    EXPECT_EQ(editor()->toLabel()->text(), "10:30");
    chooseTime(0, "9", "00");
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(editor()->fromLabel()->text(), "9:00");

    tap(editor()->nameField());
    testsupport::typeText(editor()->nameField(), QStringLiteral("读书"));
    chooseCategory(QStringLiteral("休息放松"));
    EXPECT_EQ(editor()->categoryLabel()->text(), "休息放松");
    std::filesystem::create_directories(TOLVANE_TEST_OUTPUT);
    delegate.window()->grab().save(QStringLiteral(TOLVANE_TEST_OUTPUT "/event-editor.png"));
    tap(editor()->confirmButton());
    QCoreApplication::processEvents();

    EXPECT_FALSE(editor());
    for (int slot : {4, 5, 6}) {
        SlotCell* cell = row(slot);
        EXPECT_EQ(cell->nameLabel()->text(), "读书") << slot;
        EXPECT_EQ(cell->badgeColor(), toolkit::rgb(0x91D164)) << slot;
    }
    EXPECT_EQ(row(7)->categoryBadge()->text(), "暂无状态");
    const std::vector<model::Event> stored = model::EventStore::instance().allEvents();
    ASSERT_EQ(stored.size(), 3u);
    std::set<std::string> ids;
    for (const auto& r : stored) ids.insert(r.id);
    EXPECT_EQ(ids, (std::set<std::string>{"41", "42", "43"}));
    EXPECT_EQ(platform::Preferences::standard().integer("countPage"), 43);
    EXPECT_EQ(stored.front().description, EventEditor::kDescriptionPrompt);

    // The same range again with another name updates and inserts nothing.
    QTest::qWait(0);
    tap(screen->addButton());
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->titleLabel()->text(), "新建事项");
    chooseTime(1, "10", "30");
    chooseTime(0, "9", "00");
    testsupport::typeText(editor()->nameField(), QStringLiteral("写作"));
    chooseCategory(QStringLiteral("高效工作"));
    tap(editor()->confirmButton());
    QCoreApplication::processEvents();
    EXPECT_EQ(model::EventStore::instance().allEvents().size(), 3u);
    EXPECT_EQ(platform::Preferences::standard().integer("countPage"), 43);
    EXPECT_EQ(row(5)->nameLabel()->text(), "写作");
}

TEST_F(Editing, ChecksComeInOrderAsToasts) {
    tap(screen->addButton());
    ASSERT_TRUE(editor());
    auto toastText = [&] {
        auto* toast = delegate.window()->findChild<QWidget*>(QStringLiteral("toast"));
        auto* text = toast ? toast->findChild<QLabel*>(QStringLiteral("toastText")) : nullptr;
        const QString shown = text ? text->text() : QString();
        if (toast) delete toast;
        return shown;
    };
    tap(editor()->confirmButton());
    EXPECT_EQ(toastText(), "请输入开始时间!");
    chooseTime(0, "7", "00");
    tap(editor()->confirmButton());
    EXPECT_EQ(toastText(), "请输入结束时间!");
    chooseTime(1, "8", "00");
    tap(editor()->confirmButton());
    EXPECT_EQ(toastText(), "请输入事项名称!");
    testsupport::typeText(editor()->nameField(), QStringLiteral("早读"));
    tap(editor()->confirmButton());
    EXPECT_EQ(toastText(), "请选择类别!");
    EXPECT_TRUE(model::EventStore::instance().allEvents().empty());
    ASSERT_TRUE(editor());
}

TEST_F(Editing, RefusedTimesShowTheAlertAndKeepTheEarlierValue) {
    tap(screen->addButton());
    struct Case {
        int formRow;
        const char* hour;
        const char* minute;
    };
    // A start of the day's end; an end past it.
    for (const Case& c : {Case{0, "24", "00"}, Case{1, "24", "30"}}) {
        SCOPED_TRACE(std::string(c.hour) + ":" + c.minute);
        chooseTime(c.formRow, c.hour, c.minute);
        const auto shown = alerts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->title(), "温馨提示");
        EXPECT_EQ(shown[0]->message(), "开始时间要早于结束时间");
        EXPECT_EQ(shown[0]->buttonTitles(), QStringList{"确定"});
        shown[0]->clickButton(0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(!editor()->from());
        EXPECT_TRUE(!editor()->to());
    }
    // A choice is checked against the other field as it shows: with no end
    // yet, any start of the day will do; against an end of 8:00, 9:00 will not.
    chooseTime(0, "9", "00");
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(editor()->from(), model::SlotEdge(4));
    chooseTime(1, "8", "00");
    ASSERT_EQ(alerts().size(), 1u);
    alerts()[0]->clickButton(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!editor()->to());
    EXPECT_EQ(editor()->from(), model::SlotEdge(4));
}

TEST_F(Editing, ARefusedEndLeavesTheEndThatTheFieldShows) {
    tap(screen->addButton());
    chooseTime(1, "10", "00");
    ASSERT_TRUE(alerts().empty());
    chooseTime(1, "24", "30");  // refused: past the day's end
    ASSERT_EQ(alerts().size(), 1u);
    alerts()[0]->clickButton(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor()->toLabel()->text(), "10:00");
    // Against the end the field shows (10:00), a start of 12:00 is refused too.
    chooseTime(0, "12", "00");
    ASSERT_EQ(alerts().size(), 1u);
    alerts()[0]->clickButton(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!editor()->from());
}

TEST_F(Editing, TheFormReachesTheBottomOfEitherDisplay) {
    for (const auto& [mode, height] :
         {std::pair{toolkit::Display::Mode::Tall, 504}, std::pair{toolkit::Display::Mode::Short, 416}}) {
        toolkit::Display::setMode(mode);
        AppDelegate launched;
        launched.didFinishLaunching();
        auto* main = static_cast<MainScreen*>(launched.mainNav()->topViewController());
        tap(main->addButton());
        auto* form = dynamic_cast<EventEditor*>(main->presentedViewController());
        ASSERT_TRUE(form);
        EXPECT_EQ(form->formTable()->geometry(), QRect(0, 64, 320, height));
        EXPECT_EQ(form->formTable()->geometry().bottom() + 1, launched.window()->height());
    }
    toolkit::Display::setMode(toolkit::Display::Mode::Tall);
}

TEST_F(Editing, ClearButtonsShowOnlyWhileAFieldIsEdited) {
    // Focus moves only in the active window, as on a desktop.
    delegate.window()->show();
    delegate.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(delegate.window()));
    tap(screen->addButton());
    QLineEdit* name = editor()->nameField();
    QLineEdit* people = editor()->peopleField();
    testsupport::typeText(name, QStringLiteral("早读"));
    EXPECT_TRUE(name->isClearButtonEnabled());
    testsupport::typeText(people, QStringLiteral("小王"));
    EXPECT_FALSE(name->isClearButtonEnabled());
    EXPECT_TRUE(people->isClearButtonEnabled());
    tap(formRow(0));  // a time row: typing ends
    EXPECT_FALSE(people->isClearButtonEnabled());
}

TEST_F(Editing, TheDaysEndIsStoredAsOneMinuteToMidnight) {
    tap(row(33)->addEventButton());
    chooseTime(1, "24", "00");
    EXPECT_EQ(editor()->toLabel()->text(), "24:00");
    testsupport::typeText(editor()->nameField(), QStringLiteral("睡前阅读"));
    chooseCategory(QStringLiteral("休息放松"));
    tap(editor()->confirmButton());
    QCoreApplication::processEvents();
    const std::vector<model::Event> stored = model::EventStore::instance().allEvents();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].end, cal::clockInstant(cal::dateOf(cal::now()), 23 * 60 + 59));
    EXPECT_EQ(row(33)->timeLabel()->text(), "23:30 - 24:00");
}

TEST_F(Editing, ALongPressOnARecordShowsItsCardAndEditOpensTheEditor) {
    tap(row(10)->addEventButton());
    testsupport::typeText(editor()->nameField(), QStringLiteral("午饭"));
    editor()->peopleField()->setFocus();
    testsupport::typeText(editor()->peopleField(), QStringLiteral("小王"));
    chooseCategory(QStringLiteral("尽情娱乐"));
    tap(editor()->confirmButton());
    QCoreApplication::processEvents();
    ASSERT_FALSE(editor());

    QWidget* name = row(10)->nameLabel();
    QTest::mousePress(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
    QTest::qWait(650);
    QTest::mouseRelease(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
    QWidget* card = nullptr;
    for (auto* w : delegate.window()->findChildren<QWidget*>())
        if (w->metaObject()->className() == QByteArray("tolvane::recording::EventCard") && w->isVisible()) card = w;
    ASSERT_TRUE(card);
    delegate.window()->grab().save(QStringLiteral(TOLVANE_TEST_OUTPUT "/event-card-from-day.png"));
    toolkit::Button* edit = nullptr;
    for (auto* b : card->findChildren<toolkit::Button*>())
        if (b->text() == "编辑") edit = b;
    tap(edit);
    EXPECT_FALSE(card->isVisible());
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->titleLabel()->text(), "编辑事项");
    EXPECT_EQ(editor()->nameField()->text(), "午饭");
    EXPECT_EQ(editor()->peopleField()->text(), "小王");
    EXPECT_EQ(editor()->categoryLabel()->text(), "尽情娱乐");
}

// A person in a hurry, with the pointer as the X server delivers it: double
// clicks with the pause a person leaves between the clicks (150 ms) on the
// editor's ✓ and ✕, which lie over the day's + and logo, with the screens
// sliding as in the program (Animated) or changing at once (AtOnce).
class Hurried : public Editing, public ::testing::WithParamInterface<bool> {
protected:
    // Longer than a change of screens and than a double click.
    static constexpr int kSettle = 600;

    ~Hurried() override { toolkit::Animation::setEnabled(false); }

    // The animations of the program from now on, with the window shown.
    testsupport::SystemPointer& pointer() {
        if (!pointer_) {
            toolkit::Animation::setEnabled(GetParam());
            delegate.window()->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(delegate.window()));
            pointer_.emplace(delegate.window());
        }
        return *pointer_;
    }

    bool noticeShown() const { return delegate.window()->findChild<QWidget*>(QStringLiteral("toast")) != nullptr; }

    std::optional<testsupport::SystemPointer> pointer_;
};

TEST_P(Hurried, ADoubleClickOnConfirmSavesOnceAndOpensNothing) {
    tap(row(4)->addEventButton());
    testsupport::typeText(editor()->nameField(), QStringLiteral("读书"));
    chooseCategory(QStringLiteral("高效工作"));
    pointer().doubleClick(editor()->confirmButton(), 150);
    pointer().wait(kSettle);
    EXPECT_FALSE(editor()) << "the second click opened " << editor()->titleLabel()->text().toStdString();
    EXPECT_TRUE(screen->sideMenu()->isHidden());
    const std::vector<model::Event> stored = model::EventStore::instance().allEvents();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "读书");
    EXPECT_EQ(row(4)->nameLabel()->text(), "读书");
    delegate.window()->grab().save(QStringLiteral(TOLVANE_TEST_OUTPUT "/after-double-click-on-confirm.png"));
}

TEST_P(Hurried, ADoubleClickOnCancelLeavesAndOpensNothing) {
    tap(screen->addButton());
    ASSERT_TRUE(editor());
    testsupport::typeText(editor()->nameField(), QStringLiteral("读书"));
    pointer().doubleClick(editor()->cancelButton(), 150);
    pointer().wait(kSettle);
    EXPECT_FALSE(editor());
    EXPECT_TRUE(screen->sideMenu()->isHidden()) << "the second click opened the side menu";
    EXPECT_TRUE(model::EventStore::instance().allEvents().empty());
}

TEST_P(Hurried, ADoubleClickOnPlusOpensOneUntouchedEditor) {
    pointer().doubleClick(screen->addButton(), 150);
    pointer().wait(kSettle);
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->titleLabel()->text(), "新建事项");
    EXPECT_FALSE(noticeShown()) << "the second click reached the editor's ✓";
    // Once the double click is over, the editor takes clicks: ✓ checks the form.
    pointer().click(editor()->confirmButton());
    EXPECT_TRUE(noticeShown());
}

TEST_P(Hurried, ClicksAfterTheDoubleClickActAsUsual) {
    tap(screen->addButton());
    pointer().doubleClick(editor()->cancelButton(), 150);
    pointer().wait(kSettle);
    ASSERT_FALSE(editor());
    pointer().click(screen->addButton());
    pointer().wait(kSettle);
    ASSERT_TRUE(editor()) << "a click well after a double click is a click";
    pointer().click(editor()->cancelButton());
    pointer().wait(kSettle);
    EXPECT_FALSE(editor());
    pointer().click(screen->logoButton());
    EXPECT_TRUE(screen->sideMenu()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Pointer, Hurried, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Animated" : "AtOnce"; });

// Clicks while the editor slides away go nowhere: not to it, not under it.
TEST_F(Editing, ClicksWhileTheEditorSlidesAwayAreIgnored) {
    tap(row(4)->addEventButton());
    testsupport::typeText(editor()->nameField(), QStringLiteral("读书"));
    chooseCategory(QStringLiteral("高效工作"));
    delegate.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(delegate.window()));
    toolkit::Animation::setEnabled(true);
    testsupport::SystemPointer pointer(delegate.window());
    QSignalSpy confirmed(editor()->confirmButton(), SIGNAL(clicked()));
    QSignalSpy cancelled(editor()->cancelButton(), SIGNAL(clicked()));
    const QPoint confirm = pointer.centreOf(editor()->confirmButton());
    const QPoint cancel = pointer.centreOf(editor()->cancelButton());
    pointer.click(confirm);
    EXPECT_TRUE(delegate.window()->transitionGate().changing());
    // Far from ✓, so no double clicks: clicks of their own, on the leaving editor.
    pointer.click(cancel);
    pointer.click(confirm);
    pointer.wait(100);
    // The day's logo, once the editor has slid off it.
    if (delegate.window()->transitionGate().changing()) pointer.click(pointer.centreOf(screen->logoButton()));
    pointer.wait(600);
    toolkit::Animation::setEnabled(false);
    EXPECT_EQ(confirmed.count(), 1) << "✓ acts once";
    EXPECT_EQ(cancelled.count(), 0);
    EXPECT_FALSE(editor());
    EXPECT_TRUE(screen->sideMenu()->isHidden());
    EXPECT_EQ(model::EventStore::instance().allEvents().size(), 1u);
}

}  // namespace
}  // namespace tolvane::app
