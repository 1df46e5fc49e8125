#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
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
#include "recording/EventCard.h"
#include "recording/EventEditor.h"
#include "recording/PopMenuItem.h"
#include "recording/PopMenuView.h"
#include "recording/SlotTimePicker.h"
#include "support/CategoryMenu.h"
#include "support/Keys.h"
#include "support/Records.h"
#include "support/RightClick.h"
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
    // A free slot's ⊕ makes a new event.
    EXPECT_EQ(editor()->titleLabel()->text(), "新建事项");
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
    // The description was never touched: it is empty, not its prompt.
    EXPECT_EQ(stored.front().description, "");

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
    // A choice is checked against the other field as it shows: with no end
    // yet, any start of the day will do; against a start of 9:00, an end of 8:00 will not.
    chooseTime(0, "9", "00");
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(editor()->from(), model::SlotEdge(4));
    chooseTime(1, "8", "00");
    const auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title(), "温馨提示");
    EXPECT_EQ(shown[0]->message(), "开始时间要早于结束时间");
    EXPECT_EQ(shown[0]->buttonTitles(), QStringList{"确定"});
    shown[0]->clickButton(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!editor()->to());
    EXPECT_EQ(editor()->toLabel()->text(), "");
    EXPECT_EQ(editor()->from(), model::SlotEdge(4));
}

TEST_F(Editing, ARefusedEndLeavesTheEndThatTheFieldShows) {
    tap(screen->addButton());
    chooseTime(1, "10", "00");
    ASSERT_TRUE(alerts().empty());
    // Against the end the field shows (10:00), a start of 12:00 is refused.
    chooseTime(0, "12", "00");
    ASSERT_EQ(alerts().size(), 1u);
    alerts()[0]->clickButton(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!editor()->from());
    EXPECT_EQ(editor()->toLabel()->text(), "10:00");
    EXPECT_EQ(editor()->to(), model::SlotEdge(6));
}

// ⊕ on 8:00 shows 8:00 - 8:30; the wheels open on those times, 7:30 is a
// start before the end shown, and 确定 on an unturned wheel keeps its time.
TEST_F(Editing, EachWheelOpensOnItsFieldsTimeAndChecksAgainstTheOtherAsShown) {
    tap(row(2)->addEventButton());
    ASSERT_TRUE(editor());
    tap(formRow(0));
    auto* wheels = editor()->fromPicker()->findChild<toolkit::PickerView*>();
    EXPECT_EQ(testsupport::titleInBand(wheels, 0), "8");
    EXPECT_EQ(testsupport::titleInBand(wheels, 1), "00");
    ASSERT_TRUE(testsupport::dragWheelTo(wheels, 0, "7"));
    ASSERT_TRUE(testsupport::dragWheelTo(wheels, 1, "30"));
    tap(editor()->fromPicker()->findChild<toolkit::Button*>());
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(editor()->fromLabel()->text(), "7:30");
    EXPECT_EQ(editor()->from(), model::SlotEdge(1));

    tap(formRow(1));
    wheels = editor()->toPicker()->findChild<toolkit::PickerView*>();
    EXPECT_EQ(testsupport::titleInBand(wheels, 0), "8");
    EXPECT_EQ(testsupport::titleInBand(wheels, 1), "30");
    tap(editor()->toPicker()->findChild<toolkit::Button*>());
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(editor()->toLabel()->text(), "8:30");
    EXPECT_EQ(editor()->to(), model::SlotEdge(3));
    // And from the keyboard: Space opens the start's wheels on 7:30, Right frames the half hours, Up turns them, Return
    // chooses.
    testsupport::activate(delegate.window());
    editor()->fromLabel()->setFocus(Qt::TabFocusReason);
    testsupport::pressKey(delegate.window(), Qt::Key_Space);
    ASSERT_TRUE(editor()->fromPicker() && editor()->fromPicker()->isVisible());
    wheels = editor()->fromPicker()->findChild<toolkit::PickerView*>();
    EXPECT_EQ(testsupport::titleInBand(wheels, 0), "7");
    EXPECT_EQ(testsupport::titleInBand(wheels, 1), "30");
    testsupport::pressKey(delegate.window(), Qt::Key_Right);
    testsupport::pressKey(delegate.window(), Qt::Key_Up);
    testsupport::pressKey(delegate.window(), Qt::Key_Return);
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(editor()->fromLabel()->text(), "7:00");
    // The form saves what its fields show: 7:00 - 8:30.
    testsupport::typeText(editor()->nameField(), QStringLiteral("早饭"));
    chooseCategory(QStringLiteral("休息放松"));
    tap(editor()->confirmButton());
    QCoreApplication::processEvents();
    ASSERT_FALSE(editor());
    for (int slot : {0, 1, 2}) EXPECT_EQ(row(slot)->nameLabel()->text(), "早饭") << slot;
    EXPECT_TRUE(screen->dayRows()[3].isFree());
    EXPECT_EQ(model::EventStore::instance().allEvents().size(), 3u);
}

// The end's hour 24 has only "00"; a start has no hour 24 at all.
TEST_F(Editing, TheWheelsOfferOnlyTimesOfTheDay) {
    tap(screen->addButton());
    tap(formRow(1));
    auto* wheels = editor()->toPicker()->findChild<toolkit::PickerView*>();
    ASSERT_TRUE(testsupport::dragWheelTo(wheels, 1, "30"));
    ASSERT_TRUE(testsupport::dragWheelTo(wheels, 0, "24"));
    EXPECT_EQ(wheels->numberOfRowsInComponent(1), 1);
    EXPECT_EQ(testsupport::titleInBand(wheels, 1), "00");
    EXPECT_FALSE(testsupport::dragWheelTo(wheels, 1, "30"));
    tap(editor()->toPicker()->findChild<toolkit::Button*>());
    EXPECT_EQ(editor()->toLabel()->text(), "24:00");
    tap(formRow(0));
    wheels = editor()->fromPicker()->findChild<toolkit::PickerView*>();
    EXPECT_FALSE(testsupport::dragWheelTo(wheels, 0, "24"));
    EXPECT_EQ(wheels->titleForRow(wheels->numberOfRowsInComponent(0) - 1, 0), "23");
    testsupport::savePicture(delegate.window(), QStringLiteral("event-editor-start-wheels.png"));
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

// The description's prompt is the field's grey placeholder, never its text:
// untouched, or only visited, the description is stored empty and reopens empty.
TEST_F(Editing, AnUntouchedDescriptionIsStoredEmpty) {
    testsupport::activate(delegate.window());
    tap(row(4)->addEventButton());
    ASSERT_TRUE(editor());
    QPlainTextEdit* description = editor()->descriptionView();
    EXPECT_EQ(description->toPlainText(), "");
    EXPECT_EQ(description->placeholderText(), "请输入事项说明");
    std::filesystem::create_directories(TOLVANE_TEST_OUTPUT);
    delegate.window()->grab().save(QStringLiteral(TOLVANE_TEST_OUTPUT "/event-editor-new.png"));
    tap(description);
    EXPECT_TRUE(description->hasFocus());
    testsupport::typeText(editor()->nameField(), QStringLiteral("读书"));
    chooseCategory(QStringLiteral("休息放松"));
    tap(editor()->confirmButton());
    QCoreApplication::processEvents();
    ASSERT_FALSE(editor());
    const std::vector<model::Event> stored = model::EventStore::instance().allEvents();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].description, "");
    // Reopened on the record: still empty, the prompt still only a prompt.
    screen->showEventCard(screen->dayRows()[4]);
    screen->editFromCard(screen->dayRows()[4]);
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->titleLabel()->text(), "编辑事项");
    EXPECT_EQ(editor()->descriptionView()->toPlainText(), "");
}

// The description's box is the field, all of it: a click below its text puts
// the caret there, and what is typed next is the description.
TEST_F(Editing, AClickAnywhereInTheDescriptionBoxTypesThere) {
    testsupport::activate(delegate.window());
    tap(row(4)->addEventButton());
    ASSERT_TRUE(editor());
    testsupport::typeText(editor()->nameField(), QStringLiteral("读书"));
    QWidget* box = formRow(static_cast<int>(recording::FormRow::Description));
    ASSERT_TRUE(box);
    testsupport::SystemPointer pointer(delegate.window());
    // Near the box's bottom and its right edge, far below the first line.
    pointer.click(box->mapTo(delegate.window(), QPoint(box->width() - 30, box->height() - 12)));
    EXPECT_TRUE(editor()->descriptionView()->hasFocus());
    for (const Qt::Key key : {Qt::Key_T, Qt::Key_E, Qt::Key_A}) QTest::keyClick(delegate.window()->windowHandle(), key);
    EXPECT_EQ(editor()->descriptionView()->toPlainText(), "tea");
    chooseCategory(QStringLiteral("休息放松"));
    tap(editor()->confirmButton());
    QCoreApplication::processEvents();
    ASSERT_EQ(model::EventStore::instance().allEvents().size(), 1u);
    EXPECT_EQ(model::EventStore::instance().allEvents()[0].description, "tea");
}

// The window system's close, as its close button or the window manager sends
// it: spontaneous, delivered as Qt delivers the window system's events.
void closeByHand(QWidget* window) {
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::instance()->notify(window, &close);
}

// Closing the window while the editor holds typed changes asks first: go
// back to them, save them (a refused save stays, saying why) or throw them away.
TEST_F(Editing, ClosingTheWindowWithTypedChangesAsksFirst) {
    testsupport::activate(delegate.window());
    toolkit::Window* window = delegate.window();
    tap(row(4)->addEventButton());
    testsupport::typeText(editor()->nameField(), QStringLiteral("读书"));

    closeByHand(window);
    ASSERT_TRUE(window->closeQuestion());
    EXPECT_EQ(window->closeQuestion()->title(), "要保存所做的更改吗?");
    EXPECT_EQ(window->closeQuestion()->buttonTitles(), QStringList({"返回编辑", "保存", "不保存"}));
    window->grab().save(QStringLiteral(TOLVANE_TEST_OUTPUT "/close-question.png"));
    window->closeQuestion()->clickButton(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->nameField()->text(), "读书");

    // Ctrl+Q asks the same; a save that the form refuses (no category) leaves it open.
    testsupport::pressKey(window, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(window->closeQuestion());
    window->closeQuestion()->clickButton(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(editor());
    EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("toast")), nullptr);
    EXPECT_TRUE(model::EventStore::instance().allEvents().empty());

    chooseCategory(QStringLiteral("高效工作"));
    closeByHand(window);
    ASSERT_TRUE(window->closeQuestion());
    window->closeQuestion()->clickButton(1);
    ASSERT_TRUE(QTest::qWaitFor([window] { return !window->isVisible(); }, 5000));
    const std::vector<model::Event> stored = model::EventStore::instance().allEvents();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "读书");
}

TEST_F(Editing, ClosingTheWindowCanThrowTheChangesAway) {
    testsupport::activate(delegate.window());
    toolkit::Window* window = delegate.window();
    tap(row(4)->addEventButton());
    testsupport::typeText(editor()->nameField(), QStringLiteral("读书"));
    chooseCategory(QStringLiteral("高效工作"));
    closeByHand(window);
    ASSERT_TRUE(window->closeQuestion());
    window->closeQuestion()->clickButton(2);
    ASSERT_TRUE(QTest::qWaitFor([window] { return !window->isVisible(); }, 5000));
    EXPECT_TRUE(model::EventStore::instance().allEvents().empty());
}

// With nothing typed (an editor opened and left as it was, or none), the window closes at once.
TEST_F(Editing, ClosingTheWindowWithNothingTypedDoesNotAsk) {
    testsupport::activate(delegate.window());
    toolkit::Window* window = delegate.window();
    tap(row(4)->addEventButton());
    tap(editor()->descriptionView());
    tap(formRow(0));
    tap(editor()->fromPicker()->findChild<toolkit::Button*>());  // 9:00 again, as it was
    EXPECT_FALSE(editor()->hasUnsavedChanges());
    closeByHand(window);
    EXPECT_FALSE(window->closeQuestion());
    ASSERT_TRUE(QTest::qWaitFor([window] { return !window->isVisible(); }, 5000));
}

// 9:00 - 10:30 "读书" is one event of three slots; 10:30 - 11:00 "读书" of
// another category is another event. A right click offers the whole event or
// the half hour under the pointer.
TEST_F(Editing, ARightClickRemovesTheWholeEventOrThisHalfHour) {
    const model::Moment today = cal::now();
    testsupport::recordSlots(today, 4, 7, "读书", "高效工作");
    testsupport::recordSlots(today, 7, 8, "读书", "休息放松");
    screen->showDay(today);
    testsupport::rightClick(row(5)->nameLabel());
    ASSERT_EQ(alerts().size(), 1u);
    toolkit::Alert* question = alerts()[0];
    EXPECT_EQ(question->title(), "删除该事项?");
    EXPECT_EQ(question->message(), "读书\n整个事项: 9:00 - 10:30\n这半小时: 9:30 - 10:00");
    EXPECT_EQ(question->buttonTitles(), QStringList({"取消", "删除整个事项", "只删这半小时"}));
    delegate.window()->grab().save(QStringLiteral(TOLVANE_TEST_OUTPUT "/main-screen-remove-whole.png"));
    question->clickButton(2);
    QCoreApplication::processEvents();
    for (int slot : {4, 6, 7}) EXPECT_FALSE(screen->dayRows()[static_cast<std::size_t>(slot)].isFree()) << slot;
    EXPECT_TRUE(screen->dayRows()[5].isFree());

    // Of a two-slot event now (9:00 - 9:30 and 10:00 - 10:30 are apart), 10:00's whole event is itself alone.
    testsupport::rightClick(row(6)->nameLabel());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->buttonTitles(), QStringList({"取消", "删除"}));
    alerts()[0]->clickButton(0);
    QCoreApplication::processEvents();

    testsupport::recordSlots(today, 4, 7, "读书", "高效工作");
    screen->showDay(today);
    testsupport::rightClick(row(4)->timeLabel());
    ASSERT_EQ(alerts().size(), 1u);
    alerts()[0]->clickButton(1);
    QCoreApplication::processEvents();
    for (int slot : {4, 5, 6}) EXPECT_TRUE(screen->dayRows()[static_cast<std::size_t>(slot)].isFree()) << slot;
    EXPECT_EQ(row(7)->nameLabel()->text(), "读书");
    EXPECT_EQ(model::EventStore::instance().allEvents().size(), 1u);
}

// The card tells the whole event; its "编辑" edits the whole event or this half hour.
TEST_F(Editing, TheCardEditsTheWholeEventOrThisHalfHour) {
    const model::Moment today = cal::now();
    testsupport::recordSlots(today, 4, 7, "读书", "高效工作");
    screen->showDay(today);
    QWidget* name = row(5)->nameLabel();
    QTest::mousePress(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
    recording::EventCard* card = recording::EventCard::shared();
    ASSERT_TRUE(QTest::qWaitFor([card] { return card->isVisible(); }, 5000));
    QTest::mouseRelease(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
    EXPECT_EQ(card->shownEvent().start, screen->dayRows()[4].start);
    EXPECT_EQ(card->shownEvent().end, screen->dayRows()[6].end);
    tap(card->button(recording::EventCard::kEditTag));
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->title(), "编辑事项");
    EXPECT_EQ(alerts()[0]->buttonTitles(), QStringList({"取消", "整个事项", "只这半小时"}));
    alerts()[0]->clickButton(1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->titleLabel()->text(), "编辑事项");
    EXPECT_EQ(editor()->fromLabel()->text(), "9:00");
    EXPECT_EQ(editor()->toLabel()->text(), "10:30");
    // Shortened to 10:00 and renamed: the whole event is what the fields showed.
    chooseTime(1, "10", "00");
    editor()->nameField()->clear();
    testsupport::typeText(editor()->nameField(), QStringLiteral("精读"));
    tap(editor()->confirmButton());
    QCoreApplication::processEvents();
    ASSERT_FALSE(editor());
    EXPECT_EQ(row(4)->nameLabel()->text(), "精读");
    EXPECT_EQ(row(5)->nameLabel()->text(), "精读");
    EXPECT_TRUE(screen->dayRows()[6].isFree());

    // This half hour: the editor on 9:30 - 10:00 alone.
    screen->showEventCard(screen->dayRows()[5]);
    tap(card->button(recording::EventCard::kEditTag));
    ASSERT_EQ(alerts().size(), 1u);
    alerts()[0]->clickButton(2);
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->fromLabel()->text(), "9:30");
    EXPECT_EQ(editor()->toLabel()->text(), "10:00");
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
