/*
 * Exercises PickerView and DatePicker the way a hand would, through the gesture helpers,
 * mouse-wheel events and direct calls. Words is both data source and delegate of a two-wheel
 * picker: it answers row counts, titles and widths from its own vectors and records each (row,
 * component) the picker reports, so a test can compare what the wheels show with what was
 * reported. The DatePicker fixture pins a latest moment and starts five days before it, and its
 * tests check that however the wheels turn, the date never passes that moment.
 */
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/WheelGestures.h"
#include "toolkit/DatePicker.h"
#include "toolkit/PickerView.h"

using tolvane::testsupport::bandPoint;
using tolvane::testsupport::dragWheelBy;
using tolvane::testsupport::dragWheelTo;
using tolvane::testsupport::savePicture;
using tolvane::testsupport::titleInBand;
using tolvane::toolkit::DatePicker;
using tolvane::toolkit::PickerView;
using tolvane::toolkit::PickerViewDataSource;
using tolvane::toolkit::PickerViewDelegate;

namespace {

// Two wheels of words, and a note of every choice the picker reports.
class Words : public PickerViewDataSource, public PickerViewDelegate {
public:
    std::vector<QStringList> wheels = {
        {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"},
        {"red", "green", "blue"},
    };
    // One entry per wheel, read by index with no check, so it must grow whenever wheels does; 0
    // leaves the width to the picker.
    std::vector<int> widths = {0, 0};
    std::vector<std::pair<int, int>> chosen;  // (row, component)

    int numberOfComponentsInPickerView(PickerView*) override { return static_cast<int>(wheels.size()); }
    int numberOfRowsInComponent(PickerView*, int component) override {
        return static_cast<int>(wheels[component].size());
    }
    QString titleForRow(PickerView*, int row, int component) override { return wheels[component][row]; }
    int widthForComponent(PickerView*, int component) override { return widths[component]; }
    void didSelectRow(PickerView*, int row, int component) override { chosen.emplace_back(row, component); }
};

class PickerViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(320, 568);
        picker = new PickerView(&host);
        picker->setGeometry(0, 300, 320, 216);
        picker->setDataSource(&words);
        picker->setDelegate(&words);
        host.show();
    }

    QWidget host;
    Words words;
    PickerView* picker = nullptr;
};

TEST_F(PickerViewTest, StartsOnTheFirstRowOfEveryWheel) {
    ASSERT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 10);
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 3);
    EXPECT_EQ(picker->selectedRow(0), 0);
    EXPECT_EQ(picker->selectedRow(1), 0);
    EXPECT_EQ(titleInBand(picker, 0), "one");
}

TEST_F(PickerViewTest, DraggingAWheelSettlesOnTheRowInTheBandAndReportsIt) {
    struct Case {
        int component;
        QString title;
        int row;
    };
    // The cases run in sequence on one picker, each starting where the last stopped: "four" and
    // "ten" turn forwards, "two" turns back from row 9, and the second wheel goes to its last row
    // and back to its first.
    for (const Case& c :
         {Case{0, "four", 3}, Case{0, "ten", 9}, Case{0, "two", 1}, Case{1, "blue", 2}, Case{1, "red", 0}}) {
        SCOPED_TRACE(c.title.toStdString());
        words.chosen.clear();
        ASSERT_TRUE(dragWheelTo(picker, c.component, c.title));
        EXPECT_EQ(picker->selectedRow(c.component), c.row);
        ASSERT_FALSE(words.chosen.empty());
        EXPECT_EQ(words.chosen.back(), std::make_pair(c.row, c.component));
    }
}

TEST_F(PickerViewTest, ADragThatEndsWhereItBeganReportsNothing) {
    QPoint at = bandPoint(picker, 0);
    QTest::mousePress(picker, Qt::LeftButton, {}, at);
    // Up 24 points, then down 24, ending on the press point; the 300 ms before release stops any
    // fling, so the row stays 0 and nothing is reported.
    for (int dy : {-8, -8, -8, 8, 8, 8}) QTest::mouseMove(picker, at += QPoint(0, dy), 16);
    QTest::mouseRelease(picker, Qt::LeftButton, {}, at, 300);
    EXPECT_EQ(picker->selectedRow(0), 0);
    EXPECT_TRUE(words.chosen.empty());
}

TEST_F(PickerViewTest, DraggingPastTheEndsSpringsBackToTheFirstOrLastRow) {
    struct Case {
        int pixels;
        int row;
    };
    // Ten rows of 32: a drag of 600 upwards goes well past the last one.
    for (const Case& c : {Case{-600, 9}, Case{400, 0}}) {
        // -600 passes row 9, which lies 288 points down; from there +400 passes row 0 likewise,
        // and each time the wheel comes back to the end row.
        SCOPED_TRACE(c.pixels);
        dragWheelBy(picker, 0, c.pixels);
        EXPECT_EQ(picker->selectedRow(0), c.row);
        EXPECT_EQ(titleInBand(picker, 0), words.wheels[0][c.row]);
    }
}

TEST_F(PickerViewTest, AFlickCarriesTheWheelOnPastTheFinger) {
    // Three moves of 20 points 10 ms apart, a pace of 2 points per ms, with the release 5 ms after
    // the last.
    QPoint at = bandPoint(picker, 0);
    QTest::mousePress(picker, Qt::LeftButton, {}, at);
    for (int i = 0; i < 3; ++i) QTest::mouseMove(picker, at += QPoint(0, -20), 10);
    // Lifted while still moving fast.
    QTest::mouseRelease(picker, Qt::LeftButton, {}, at, 5);
    // The finger went 60 pixels, under two rows; the wheel went on.
    EXPECT_GT(picker->selectedRow(0), 2);
    ASSERT_FALSE(words.chosen.empty());
    EXPECT_EQ(words.chosen.back().first, picker->selectedRow(0));
}

TEST_F(PickerViewTest, TappingARowOffTheBandBringsItIn) {
    struct Case {
        int rowsBelow;
        int row;
    };
    // From "one": a tap one row below the band picks "two"; then two rows below picks "four".
    for (const Case& c : {Case{1, 1}, Case{2, 3}, Case{-1, 2}}) {
        SCOPED_TRACE(c.rowsBelow);
        // Each tap starts from the previous result: 30 below row 0 gives 1, 60 below row 1 gives
        // 3, 30 above row 3 gives 2.
        const QPoint band = bandPoint(picker, 0);
        // Rows nearer the edge stand closer together on the drum: aim a little short.
        QTest::mouseClick(picker, Qt::LeftButton, {}, band + QPoint(0, c.rowsBelow * 30));
        EXPECT_EQ(picker->selectedRow(0), c.row);
        EXPECT_EQ(words.chosen.back(), std::make_pair(c.row, 0));
    }
}

TEST_F(PickerViewTest, TheMouseWheelTurnsOneRowPerNotch) {
    struct Case {
        int delta;
        int row;
    };
    // Turning towards you brings later rows in; half a notch does nothing yet.
    for (const Case& c : {Case{-120, 1}, Case{-240, 3}, Case{-60, 3}, Case{-60, 4}, Case{120, 3}, Case{600, 0}}) {
        // Each turn starts from the last row: -120 and -240 add one and two rows, two halves of
        // -60 make a row only on the second, 120 goes back one, and 600 would go five back from 4
        // but stops at 0.
        SCOPED_TRACE(c.delta);
        const QPointF at = bandPoint(picker, 0);
        QWheelEvent wheel(at, picker->mapToGlobal(at), QPoint(), QPoint(0, c.delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(picker, &wheel);
        EXPECT_EQ(picker->selectedRow(0), c.row);
    }
}

TEST_F(PickerViewTest, SelectingARowInCodeTurnsTheWheelWithoutReporting) {
    picker->selectRow(6, 0, true);
    // Row 99 on a three-row wheel lands on its last row, 2; neither selection made in code reaches
    // didSelectRow, animated or not.
    picker->selectRow(99, 1, false);
    EXPECT_EQ(picker->selectedRow(0), 6);
    EXPECT_EQ(titleInBand(picker, 0), "seven");
    EXPECT_EQ(picker->selectedRow(1), 2);
    EXPECT_TRUE(words.chosen.empty());
}

TEST_F(PickerViewTest, ReloadingKeepsSelectionsThatStillFit) {
    picker->selectRow(8, 0, false);
    picker->selectRow(1, 1, false);
    words.wheels[0] = {"a", "b", "c"};
    words.wheels.push_back({"x"});
    words.widths.push_back(0);
    picker->reloadAllComponents();
    // Row 8 of a wheel now three long falls to 2, row 1 of the second wheel still fits, and the
    // new third wheel starts at 0; a wheel emptied afterwards answers -1.
    EXPECT_EQ(picker->numberOfComponents(), 3);
    EXPECT_EQ(picker->selectedRow(0), 2);
    EXPECT_EQ(picker->selectedRow(1), 1);
    EXPECT_EQ(picker->selectedRow(2), 0);
    words.wheels[1].clear();
    picker->reloadComponent(1);
    EXPECT_EQ(picker->selectedRow(1), -1);
}

TEST_F(PickerViewTest, ComponentsTakeTheirWidthsSideBySide) {
    words.widths = {160, 160};
    picker->reloadAllComponents();
    EXPECT_EQ(picker->rectForComponent(0), QRect(0, 0, 160, 216));
    EXPECT_EQ(picker->rectForComponent(1), QRect(160, 0, 160, 216));
    words.widths = {0, 100};
    picker->reloadAllComponents();
    // Width 0 takes what the 100-point wheel leaves: over 150 points, with no overlap and nothing
    // past the right edge.
    const QRect shared = picker->rectForComponent(0);
    EXPECT_GT(shared.width(), 150);
    EXPECT_LE(picker->rectForComponent(1).right(), 320);
    EXPECT_LT(shared.right(), picker->rectForComponent(1).left());
}

// The date picker, against a fixed latest day so that the cases do not move with the calendar.
class DatePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(320, 568);
        picker = new DatePicker(&host);
        picker->setGeometry(0, 300, 320, 216);
        picker->setMaximumDate(kMaximum);
        picker->setDate(QDateTime(QDate(2024, 5, 10), QTime(10, 40)));
        host.show();
    }

    const QDateTime kMaximum{QDate(2024, 5, 15), QTime(10, 40)};
    QWidget host;
    DatePicker* picker = nullptr;
};

TEST_F(DatePickerTest, ShowsYearMonthAndDayWheels) {
    PickerView* wheels = picker->pickerView();
    ASSERT_EQ(wheels->numberOfComponents(), 3);
    EXPECT_EQ(titleInBand(wheels, 0), "2024年");
    EXPECT_EQ(titleInBand(wheels, 1), "5月");
    EXPECT_EQ(titleInBand(wheels, 2), "10日");
}

TEST_F(DatePickerTest, ChoosingADayOnTheWheels) {
    struct Case {
        int component;
        QString title;
        QDate date;
    };
    for (const Case& c : {
             // A chain, each case starting from the date the last one left. Day 31 in February
             // 2023 gives the 28th; year 2024 with December 31 lies past the latest day and falls
             // back to it; choosing 15 then changes nothing, so no signal is expected.
             Case{2, "3日", QDate(2024, 5, 3)},
             Case{1, "2月", QDate(2024, 2, 3)},
             Case{0, "2023年", QDate(2023, 2, 3)},
             Case{2, "31日", QDate(2023, 2, 28)},  // February has no 31st: its last day
             Case{1, "12月", QDate(2023, 12, 28)},
             Case{2, "31日", QDate(2023, 12, 31)},
             Case{0, "2024年", QDate(2024, 5, 15)},  // December 2024 is after the latest day
             Case{2, "15日", QDate(2024, 5, 15)},
         }) {
        SCOPED_TRACE(c.title.toStdString());
        const QDateTime before = picker->date();
        QSignalSpy changes(picker, &DatePicker::dateChanged);
        // The answer of dragWheelTo is not checked, since cases that pass the latest day end on
        // another row than the title.
        dragWheelTo(picker->pickerView(), c.component, c.title);
        EXPECT_EQ(picker->date().date(), c.date);
        // The day wheel must follow the date even when another wheel changed it, as when 31 falls
        // to 28.
        EXPECT_EQ(titleInBand(picker->pickerView(), 2), QStringLiteral("%1日").arg(c.date.day()));
        EXPECT_LE(picker->date(), kMaximum);
        if (picker->date() == before) {
            EXPECT_EQ(changes.count(), 0);
        } else {
            ASSERT_GE(changes.count(), 1);
            EXPECT_EQ(changes.last().at(0).toDateTime(), picker->date());
        }
    }
}

TEST_F(DatePickerTest, WheelsTurnedPastTheLatestDaySpringBackToIt) {
    struct Case {
        int component;
        QString title;
    };
    for (const Case& c : {Case{2, "20日"}, Case{2, "31日"}, Case{1, "6月"}, Case{1, "12月"}, Case{0, "2025年"}}) {
        // Every case restarts from May 10 at 10:40; day 20 or 31, June or December, or 2025 all
        // lie after the latest moment, so the date becomes that moment exactly.
        SCOPED_TRACE(c.title.toStdString());
        picker->setDate(QDateTime(QDate(2024, 5, 10), QTime(10, 40)));
        dragWheelTo(picker->pickerView(), c.component, c.title);
        EXPECT_EQ(picker->date(), kMaximum);
        EXPECT_EQ(titleInBand(picker->pickerView(), 0), "2024年");
        EXPECT_EQ(titleInBand(picker->pickerView(), 1), "5月");
        EXPECT_EQ(titleInBand(picker->pickerView(), 2), "15日");
    }
}

TEST_F(DatePickerTest, NoDateAfterTheLatestCanBeSet) {
    picker->setDate(QDateTime(QDate(2030, 1, 1), QTime(8, 0)));
    EXPECT_EQ(picker->date(), kMaximum);
    picker->setMaximumDate(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    // Lowering the latest moment below the date pulls the date down to it; an empty QDateTime then
    // lifts the limit, so 2030 is taken as given.
    EXPECT_EQ(picker->date(), QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    picker->setMaximumDate({});
    picker->setDate(QDateTime(QDate(2030, 1, 1), QTime(8, 0)));
    EXPECT_EQ(picker->date(), QDateTime(QDate(2030, 1, 1), QTime(8, 0)));
}

TEST_F(DatePickerTest, DayHourAndMinuteInStepsOfTheInterval) {
    picker->setMode(DatePicker::Mode::DateAndTime);
    picker->setMinuteInterval(30);
    picker->setDate(QDateTime(QDate(2024, 5, 15), QTime(9, 0)));
    PickerView* wheels = picker->pickerView();
    // With a 30-minute interval the minute wheel has 60 / 30 = 2 rows; in this mode component 1 is
    // the hour and 2 the minute.
    ASSERT_EQ(wheels->numberOfRowsInComponent(2), 2);
    EXPECT_EQ(titleInBand(wheels, 1), "9");
    EXPECT_EQ(titleInBand(wheels, 2), "00");
    struct Case {
        int component;
        QString title;
        QDateTime date;
    };
    // From 9:00: minute 30 gives 9:30, hour 10 keeps the minute for 10:30, hour 11 would give
    // 11:30 and falls back, and hour 8 gives 8:30.
    for (const Case& c : {
             Case{2, "30", QDateTime(QDate(2024, 5, 15), QTime(9, 30))},
             Case{1, "10", QDateTime(QDate(2024, 5, 15), QTime(10, 30))},
             // 10:40 is the latest: 11 o'clock turns back to the last half hour before it.
             Case{1, "11", QDateTime(QDate(2024, 5, 15), QTime(10, 30))},
             Case{1, "8", QDateTime(QDate(2024, 5, 15), QTime(8, 30))},
         }) {
        SCOPED_TRACE(c.title.toStdString());
        dragWheelTo(wheels, c.component, c.title);
        EXPECT_EQ(picker->date(), c.date);
    }
    // The day after the latest is on the wheel, greyed; landing on it turns every wheel back to the latest.
    dragWheelBy(wheels, 0, -32);
    // A 32-point drag upwards lands on the day after May 15; the date goes back to May 15 at
    // 10:30, the last half hour before 10:40, rather than keeping 8:30.
    EXPECT_EQ(picker->date(), QDateTime(QDate(2024, 5, 15), QTime(10, 30)));
    dragWheelBy(wheels, 0, 32);
    EXPECT_EQ(picker->date(), QDateTime(QDate(2024, 5, 14), QTime(10, 30)));
    EXPECT_TRUE(titleInBand(wheels, 0).contains("5月14日")) << titleInBand(wheels, 0).toStdString();
    savePicture(picker, "date_picker_date_and_time.png");
}

TEST_F(DatePickerTest, RefusesAnIntervalThatDoesNotDivideTheHour) {
    picker->setMode(DatePicker::Mode::DateAndTime);
    // Applied in turn, only 15 is expected to hold, so after 7, 0, 60 and 45 the interval is still
    // 15 and the minute wheel has 60 / 15 = 4 rows.
    for (int minutes : {15, 7, 0, 60, 45}) picker->setMinuteInterval(minutes);
    EXPECT_EQ(picker->minuteInterval(), 15);
    EXPECT_EQ(picker->pickerView()->numberOfRowsInComponent(2), 4);
}

}  // namespace
