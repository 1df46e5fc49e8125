/*
 * Tests the three bottom choosers: the slot time picker, the day chooser and the category picker.
 * Each is opened at the foot of a phone-sized view by an Opener that acts as the delegate for all
 * three and records each report in an optional, so a missing report stays empty. Tests turn the
 * wheels with the drag helpers, press the confirm button, then compare what was reported and
 * whether the chooser hid itself. Slot times are reported as a half-hour index counted from 7:00.
 */
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTest>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "recording/CategoryPicker.h"
#include "recording/DayChooser.h"
#include "recording/SlotTimePicker.h"
#include "support/WheelGestures.h"
#include "toolkit/Button.h"
#include "toolkit/PickerView.h"

using tolvane::testsupport::dragWheelBy;
using tolvane::testsupport::dragWheelTo;
using tolvane::testsupport::savePicture;
using tolvane::testsupport::titleInBand;
using namespace tolvane::recording;
using tolvane::toolkit::Button;
using tolvane::toolkit::PickerView;

namespace {

// Stands where the editor or the main screen would: opens a chooser at the
// bottom of a phone-sized view and writes down what it reports.
class Opener : public SlotTimePickerDelegate, public DayChooserDelegate, public CategoryPickerDelegate {
public:
    // The view is 320 by 568, and every chooser is parented to it, so destroying the Opener
    // destroys the choosers.
    Opener() {
        view.resize(320, 568);
        view.show();
    }

    // Sets the chooser flush with the view's foot at y = 568 - kHeight and full width. It becomes
    // the chooser's delegate and shows it.
    template <typename Chooser>
    Chooser* open() {
        auto* chooser = new Chooser(QRect(0, 568 - BottomChooser::kHeight, 320, BottomChooser::kHeight), &view);
        chooser->setDelegate(this);
        chooser->show();
        return chooser;
    }

    void didChooseBoundary(tolvane::model::SlotEdge edge, SlotTimePicker*) override { index = edge.index(); }
    // Keeps both the text and the moment, so tests can check they agree on the same day.
    void didChooseDay(const std::string& text, tolvane::model::Moment date, DayChooser*) override {
        dateText = text;
        this->date = date;
    }
    void didChooseCategory(int index, CategoryPicker*) override { cateIndex = index; }

    QWidget view;
    std::optional<int> index;
    std::optional<std::string> dateText;
    std::optional<tolvane::model::Moment> date;
    std::optional<int> cateIndex;
};

PickerView* wheelsOf(QWidget* chooser) { return chooser->findChild<PickerView*>(); }

// The ASSERTs here end only this helper on failure, so the calling test goes on to its own checks.
void clickConfirm(QWidget* chooser) {
    auto* button = chooser->findChild<Button*>();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->text(), "确定");
    QTest::mouseClick(button, Qt::LeftButton);
}

QString isoText(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

// Treats the moment's tick count as seconds since the epoch and reads the day in local time.
QDate localDay(tolvane::model::Moment moment) {
    return QDateTime::fromSecsSinceEpoch(moment.time_since_epoch().count()).date();
}

TEST(BottomChooser, AllThreeShareOneLook) {
    Opener opener;
    for (QWidget* chooser : std::initializer_list<QWidget*>{opener.open<SlotTimePicker>(), opener.open<DayChooser>(),
                                                            opener.open<CategoryPicker>()}) {
        SCOPED_TRACE(chooser->metaObject()->className());
        EXPECT_EQ(chooser->palette().color(QPalette::Window), QColor(Qt::white));
        auto* button = chooser->findChild<Button*>();
        ASSERT_NE(button, nullptr);
        // The confirm button sits in the top-right corner, 60 by 44, and the wheels fill the 216
        // rows below it.
        EXPECT_EQ(button->geometry(), QRect(260, 0, 60, 44));
        EXPECT_EQ(button->text(), "确定");
        PickerView* wheels = wheelsOf(chooser);
        ASSERT_NE(wheels, nullptr);
        EXPECT_EQ(QRect(wheels->mapTo(chooser, QPoint(0, 0)), wheels->size()), QRect(0, 44, 320, 216));
    }
}

TEST(SlotTimePickerDelegate, ReportsSevenOClockPlusHalfHoursForTheWheels) {
    struct Case {
        SlotBoundary boundary;
        QString hour;
        QString minutes;
        int index;
    };
    // The index is (hour - 7) * 2, plus 1 for half past. So 9:30 gives 2 * 2 + 1 = 5, 24:00 gives
    // 17 * 2 = 34, and 23:30 gives 16 * 2 + 1 = 33.
    for (const Case& c : {Case{SlotBoundary::End, "9", "30", 5}, Case{SlotBoundary::End, "24", "00", 34},
                          Case{SlotBoundary::End, "7", "30", 1}, Case{SlotBoundary::Start, "7", "00", 0},
                          Case{SlotBoundary::Start, "12", "00", 10}, Case{SlotBoundary::Start, "23", "30", 33}}) {
        SCOPED_TRACE((c.hour + ":" + c.minutes).toStdString());
        Opener opener;
        // Built directly rather than through open, because the boundary has to be passed in.
        auto* chooser = new SlotTimePicker(QRect(0, 568 - BottomChooser::kHeight, 320, BottomChooser::kHeight),
                                           &opener.view, c.boundary);
        chooser->setDelegate(&opener);
        chooser->show();
        ASSERT_TRUE(dragWheelTo(wheelsOf(chooser), 0, c.hour));
        ASSERT_TRUE(dragWheelTo(wheelsOf(chooser), 1, c.minutes));
        if (c.index == 5) savePicture(chooser, "time_index_picker.png");
        clickConfirm(chooser);
        EXPECT_EQ(opener.index, c.index);
        // Its opener takes it away; it does not go by itself.
        EXPECT_TRUE(chooser->isVisible());
    }
}

// The wheels offer only what the boundary can be: no end at 7:00 or 24:30, no start at 24.
TEST(SlotTimePickerDelegate, OffersOnlyTheTimesItsBoundaryCanBe) {
    struct Case {
        SlotBoundary boundary;
        QStringList hours;           // the first and the last
        QStringList minutesOfFirst;  // of the first hour
        QStringList minutesOfLast;   // of the last
    };
    // A start runs 7:00 to 23:30, while an end runs 7:30 to 24:00. So an end's first hour offers
    // only 30 and its last only 00.
    for (const Case& c : {Case{SlotBoundary::Start, {"7", "23"}, {"00", "30"}, {"00", "30"}},
                          Case{SlotBoundary::End, {"7", "24"}, {"30"}, {"00"}}}) {
        SCOPED_TRACE(c.hours.join("-").toStdString());
        Opener opener;
        auto* chooser = new SlotTimePicker(QRect(0, 568 - BottomChooser::kHeight, 320, BottomChooser::kHeight),
                                           &opener.view, c.boundary);
        chooser->show();
        PickerView* wheels = wheelsOf(chooser);
        const int hours = wheels->numberOfRowsInComponent(0);
        EXPECT_EQ(wheels->titleForRow(0, 0), c.hours.front());
        EXPECT_EQ(wheels->titleForRow(hours - 1, 0), c.hours.back());
        const auto minutes = [wheels] {
            QStringList shown;
            for (int row = 0; row < wheels->numberOfRowsInComponent(1); ++row) shown << wheels->titleForRow(row, 1);
            return shown;
        };
        EXPECT_EQ(minutes(), c.minutesOfFirst);
        // Turned to the last hour at half past where it can, the minutes keep what they can.
        ASSERT_TRUE(dragWheelTo(wheels, 1, c.minutesOfFirst.back()));
        ASSERT_TRUE(dragWheelTo(wheels, 0, c.hours.back()));
        EXPECT_EQ(minutes(), c.minutesOfLast);
        EXPECT_EQ(titleInBand(wheels, 1), c.minutesOfLast.back());
    }
}

TEST(SlotTimePickerDelegate, ConfirmedWithoutMovingReportsTheFirstTimeOffered) {
    // Unturned, a start reports 7:00 as index 0, and an end reports 7:30 as index 1.
    for (const auto& [boundary, index] : {std::pair(SlotBoundary::Start, 0), std::pair(SlotBoundary::End, 1)}) {
        Opener opener;
        auto* chooser = new SlotTimePicker(QRect(0, 568 - BottomChooser::kHeight, 320, BottomChooser::kHeight),
                                           &opener.view, boundary);
        chooser->setDelegate(&opener);
        chooser->show();
        EXPECT_EQ(titleInBand(wheelsOf(chooser), 0), "7");
        EXPECT_EQ(titleInBand(wheelsOf(chooser), 1), index == 0 ? "00" : "30");
        clickConfirm(chooser);
        EXPECT_EQ(opener.index, index);
    }
}

// Opened on a time, the wheels show it, and confirmed unturned it comes back.
TEST(SlotTimePickerDelegate, OpensOnTheTimeItIsShown) {
    for (const int edge : {0, 5, 20, 33, 34}) {
        SCOPED_TRACE(edge);
        Opener opener;
        auto* chooser = opener.open<SlotTimePicker>();
        chooser->showEdge(tolvane::model::SlotEdge(edge));
        // An end cannot be 7:00: the first end offered stands in for it.
        const int shown = std::max(edge, 1);
        EXPECT_EQ(titleInBand(wheelsOf(chooser), 0), QString::number(7 + shown / 2));
        EXPECT_EQ(titleInBand(wheelsOf(chooser), 1), shown % 2 ? "30" : "00");
        clickConfirm(chooser);
        EXPECT_EQ(opener.index, shown);
    }
}

// The wheels end at 8:30, so the report is (8 - 7) * 2 + 1 = 3, not the 20:30 passed on the way.
TEST(SlotTimePickerDelegate, TheLastWheelPositionCountsNotTheFirstTried) {
    Opener opener;
    auto* chooser = opener.open<SlotTimePicker>();
    ASSERT_TRUE(dragWheelTo(wheelsOf(chooser), 0, "20"));
    ASSERT_TRUE(dragWheelTo(wheelsOf(chooser), 1, "30"));
    ASSERT_TRUE(dragWheelTo(wheelsOf(chooser), 0, "8"));
    clickConfirm(chooser);
    EXPECT_EQ(opener.index, 3);
}

// Unlike the slot picker, this chooser hides itself on confirm but stays a child of the opener's
// view.
TEST(CatePicker, ReportsTheRowOfTheCategoryInMenuOrder) {
    struct Case {
        QString category;
        int index;
    };
    for (const Case& c :
         {Case{"高效工作", 0}, Case{"尽情娱乐", 1}, Case{"休息放松", 2}, Case{"强迫工作", 3}, Case{"无效工作", 4}}) {
        SCOPED_TRACE(c.category.toStdString());
        Opener opener;
        auto* chooser = opener.open<CategoryPicker>();
        ASSERT_TRUE(dragWheelTo(wheelsOf(chooser), 0, c.category));
        if (c.index == 2) savePicture(chooser, "cate_picker.png");
        clickConfirm(chooser);
        EXPECT_EQ(opener.cateIndex, c.index);
        EXPECT_FALSE(chooser->isVisible());
        EXPECT_EQ(chooser->parentWidget(), &opener.view);
    }
}

TEST(CatePicker, ConfirmedWithoutMovingReportsEfficientWork) {
    Opener opener;
    auto* chooser = opener.open<CategoryPicker>();
    EXPECT_EQ(titleInBand(wheelsOf(chooser), 0), "高效工作");
    clickConfirm(chooser);
    EXPECT_EQ(opener.cateIndex, 0);
}

// The text must be today's date as yyyy-MM-dd, and the moment must fall on today's local day.
TEST(DayChooser, ConfirmedWithoutMovingReportsToday) {
    Opener opener;
    auto* chooser = opener.open<DayChooser>();
    savePicture(chooser, "date_picker.png");
    clickConfirm(chooser);
    ASSERT_TRUE(opener.dateText);
    EXPECT_EQ(QString::fromStdString(*opener.dateText), isoText(QDate::currentDate()));
    EXPECT_TRUE(
        QRegularExpression("^\\d{4}-\\d{2}-\\d{2}$").match(QString::fromStdString(*opener.dateText)).hasMatch());
    EXPECT_EQ(localDay(*opener.date), QDate::currentDate());
    EXPECT_FALSE(chooser->isVisible());
}

TEST(DayChooser, CannotGoPastToday) {
    struct Case {
        const char* wheel;
        int component;
        int rowsForward;
    };
    // Each case drags one wheel -32 times rowsForward. Whichever wheel moves, all three must still
    // read today's year, month and day.
    for (const Case& c :
         {Case{"day", 2, 1}, Case{"day", 2, 5}, Case{"month", 1, 1}, Case{"year", 0, 1}, Case{"year", 0, 3}}) {
        SCOPED_TRACE(std::string(c.wheel) + " +" + std::to_string(c.rowsForward));
        Opener opener;
        auto* chooser = opener.open<DayChooser>();
        PickerView* wheels = wheelsOf(chooser);
        dragWheelBy(wheels, c.component, -32 * c.rowsForward);
        const QDate today = QDate::currentDate();
        EXPECT_EQ(titleInBand(wheels, 0), QStringLiteral("%1年").arg(today.year()));
        EXPECT_EQ(titleInBand(wheels, 1), QStringLiteral("%1月").arg(today.month()));
        EXPECT_EQ(titleInBand(wheels, 2), QStringLiteral("%1日").arg(today.day()));
        clickConfirm(chooser);
        ASSERT_TRUE(opener.dateText);
        EXPECT_EQ(QString::fromStdString(*opener.dateText), isoText(today));
    }
}

TEST(DayChooser, ReportsAnEarlierDayAsDateText) {
    struct Case {
        int yearsBack;
    };
    // Only the year wheel moves, so the wanted day is today's month and day that many years back.
    for (const Case& c : {Case{1}, Case{2}, Case{10}}) {
        SCOPED_TRACE(c.yearsBack);
        Opener opener;
        auto* chooser = opener.open<DayChooser>();
        const QDate wanted = QDate::currentDate().addYears(-c.yearsBack);
        ASSERT_TRUE(dragWheelTo(wheelsOf(chooser), 0, QStringLiteral("%1年").arg(wanted.year())));
        clickConfirm(chooser);
        ASSERT_TRUE(opener.dateText);
        EXPECT_EQ(QString::fromStdString(*opener.dateText), isoText(wanted));
        EXPECT_EQ(localDay(*opener.date), wanted);
    }
}

// After confirming last year, the chooser is shown again and the year is dragged three rows
// forward, past the current year. The wheels must stop at today, so the full report is today's
// date.
TEST(DayChooser, ShownAgainItKeepsItsDayAndStillStopsAtToday) {
    Opener opener;
    auto* chooser = opener.open<DayChooser>();
    const QDate lastYear = QDate::currentDate().addYears(-1);
    ASSERT_TRUE(dragWheelTo(wheelsOf(chooser), 0, QStringLiteral("%1年").arg(lastYear.year())));
    clickConfirm(chooser);
    chooser->show();
    chooser->raise();
    dragWheelBy(wheelsOf(chooser), 0, -32 * 3);
    clickConfirm(chooser);
    EXPECT_EQ(QString::fromStdString(opener.dateText.value_or("")), isoText(QDate::currentDate()));
}

}  // namespace
