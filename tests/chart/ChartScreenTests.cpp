/*
 * Writes chart data as a property list and checks what ChartScreen builds each time it is told it
 * will appear. The checks cover the pie's geometry, slice angles and pixel colours, the legend
 * rows, the layout on the tall and the short display, and files that are missing, unreadable or
 * hold text that is not a number. They also cover entries past the fifth, the counting state, and
 * a rebuild on every appearance. The fixture gives the screen's view a 320×459 frame and shows it.
 * The display mode is static and is reset to Tall after each test.
 */
#include <QImage>
#include <QLabel>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "chart/ChartScreen.h"
#include "chart/PieView.h"
#include "model/ChartFile.h"
#include "platform/PropertyList.h"
#include "support/TestHome.h"
#include "support/WheelGestures.h"
#include "toolkit/Display.h"
#include "toolkit/Style.h"
#include "ui/BusyHUD.h"

namespace tolvane::chart {
namespace {

using platform::Value;
using platform::ValueArray;
using platform::ValueMap;
using toolkit::rgb;

// Writes a chart data file with these value texts, as the chart finds it.
void writeValues(std::vector<std::string> values) {
    // Each text becomes {"value": text} in the "data" array, in the order given, which is the
    // order the chart reads the entries in.
    ValueArray data;
    for (std::string& value : values) data.push_back(Value(ValueMap{{"value", Value(std::move(value))}}));
    ASSERT_TRUE(platform::PropertyList::write(
        model::ChartFile::path(), Value(ValueMap{{"data", Value(std::move(data))}}), platform::Durability::Unsynced));
}

class Chart : public ::testing::Test {
protected:
    Chart() {
        screen.view()->setGeometry(0, 0, 320, 459);
        screen.view()->show();
    }
    // One test switches the display to Short, and the mode outlives the fixture, so it is set back
    // to Tall here.
    ~Chart() override { toolkit::Display::setMode(toolkit::Display::Mode::Tall); }

    void appear() { screen.notifyWillAppear(false); }

    // The pie as drawn, in the chart view's own points.
    QImage pie() { return screen.pieView()->grab().toImage(); }

    // Declared before the screen, so the test home exists before ChartScreen is built.
    testsupport::TestHome home;
    ChartScreen screen;
};

TEST_F(Chart, HalfAShareOfHundredIsTheRightHalfOfTheDisc) {
    writeValues({"50.00", "0.00", "0.00", "0.00", "0.00"});
    appear();
    PieView* view = screen.pieView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->geometry(), QRect(-45, 2, 410, 303));
    EXPECT_EQ(view->diameter(), 205);
    const QImage image = pie();
    // The disc is 205 across at (102.5, 49); the slices' centre is (204.5, 151), radius 102.
    const QPointF centre(204.5, 151);
    // 高效工作's own yellow, as in the day list.
    const QRgb yellow = rgb(0xFEFE56).rgb(), white = QColor(Qt::white).rgb();
    // Samples three radii at five angles clockwise from 12 o'clock. Screen y grows downward, so a
    // point is (r·sin a, −r·cos a) from the centre. For r = 50 and a = 90° that is (254.5, 151),
    // which rounds to about (255, 151).
    for (double radius : {20.0, 50.0, 90.0})
        for (double degrees : {10.0, 45.0, 90.0, 135.0, 170.0}) {
            // Clockwise from 12 o'clock: the right half, then its mirror on the left.
            const double a = degrees * M_PI / 180;
            const QPoint right = (centre + QPointF(radius * std::sin(a), -radius * std::cos(a))).toPoint();
            const QPoint left = (centre + QPointF(-radius * std::sin(a), -radius * std::cos(a))).toPoint();
            // Only the RGB bits are compared, so the alpha of the yellow slice does not matter.
            // The left half must be fully white.
            EXPECT_EQ(image.pixel(right) & 0xFFFFFF, yellow & 0xFFFFFF) << radius << " " << degrees;
            EXPECT_EQ(image.pixel(left), white) << radius << " " << degrees;
        }
    // Outside the disc: the shadow, darkest near the rim, gone far from it.
    const QColor nearRim = image.pixelColor(QPoint(static_cast<int>(centre.x()), 49 - 4));
    EXPECT_GT(nearRim.alpha(), 10);
    EXPECT_LT(nearRim.alpha(), 90);
    EXPECT_EQ(image.pixelColor(QPoint(5, 5)).alpha(), 0);

    const auto& slices = view->slices();
    ASSERT_EQ(slices.size(), 5u);
    EXPECT_FLOAT_EQ(slices[0].startDegrees, 0);
    EXPECT_FLOAT_EQ(slices[0].endDegrees, 180);
    // The 0.00 slices take no angle, so each of them begins where the 50 % slice ends.
    EXPECT_FLOAT_EQ(slices[4].startDegrees, 180);
    EXPECT_EQ(slices[0].color, rgb(0xFEFE56));

    ASSERT_EQ(screen.legend().size(), 5u);
    EXPECT_EQ(screen.legend()[0].name->text(), "高效工作");
    EXPECT_EQ(screen.legend()[0].share->text(), "50.00 %");
    EXPECT_EQ(screen.legend()[0].box->palette().color(QPalette::Window), rgb(0xFEFE56));
    // The words stay dark: yellow letters on white would not read.
    EXPECT_EQ(screen.legend()[0].share->palette().color(QPalette::WindowText), rgb(0x484850));
    EXPECT_EQ(screen.legend()[4].name->text(), "强迫工作");
    EXPECT_EQ(screen.legend()[4].box->palette().color(QPalette::Window), rgb(0xFFBF42));
    testsupport::savePicture(screen.view(), QStringLiteral("chart-half.png"));
}

// Shares 10, 20, 30, 25 and 15 give the spans 0–36, 36–108, 108–216, 216–306 and 306–360 degrees.
// Each sample is taken at 60 points from the centre, at an angle inside its slice.
TEST_F(Chart, SharesMakingAHundredFillTheDiscInFileOrderClockwise) {
    writeValues({"10.00", "20.00", "30.00", "25.00", "15.00"});
    appear();
    const QImage image = pie();
    const QPointF centre(204.5, 151);
    const double middles[] = {18, 72, 180, 290, 333};  // degrees within each slice
    // In chart order: 高效工作, 无效工作, 休息放松, 尽情娱乐, 强迫工作, each in the colour the day list gives it.
    const std::uint32_t palette[] = {0xFEFE56, 0xF1001A, 0x91D164, 0x06B1EB, 0xFFBF42};
    for (int i = 0; i < 5; ++i) {
        const double a = middles[i] * M_PI / 180;
        const QPoint at = (centre + QPointF(60 * std::sin(a), -60 * std::cos(a))).toPoint();
        EXPECT_EQ(image.pixel(at) & 0xFFFFFF, palette[i]) << i;
    }
    // The shares add up to 100, so the last slice closes the circle.
    EXPECT_FLOAT_EQ(screen.pieView()->slices()[4].endDegrees, 360);
}

// Legend rows are 20 points apart, so row 4's share sits at 308 + 4×20 = 388. On the short display
// the rows start 48 points higher and the pie 4 points higher.
TEST_F(Chart, LegendRowsStartAt308OnTheTallDisplayAnd260OnTheShortOne) {
    writeValues({"1.00", "2.00", "3.00", "4.00", "5.00"});
    appear();
    ASSERT_EQ(screen.legend().size(), 5u);
    EXPECT_EQ(screen.legend()[0].box->geometry(), QRect(50, 308, 50, 20));
    EXPECT_EQ(screen.legend()[0].name->geometry(), QRect(110, 308, 70, 20));
    EXPECT_EQ(screen.legend()[4].share->geometry(), QRect(180, 388, 80, 20));
    EXPECT_EQ(screen.heading()->geometry(), QRect(10, 12, 300, 30));
    EXPECT_EQ(screen.heading()->text(), "统计结果如下");
    EXPECT_EQ(screen.heading()->palette().color(QPalette::WindowText), rgb(0x99CC33));
    toolkit::Display::setMode(toolkit::Display::Mode::Short);
    appear();
    EXPECT_EQ(screen.legend()[0].box->geometry().y(), 260);
    EXPECT_EQ(screen.pieView()->geometry(), QRect(-45, -2, 410, 303));
}

TEST_F(Chart, AMissingOrUnreadableFileShowsTheHeadingOnly) {
    // Missing, with no seed copy to take its place either.
    std::filesystem::remove(model::ChartFile::path());
    // Pointing TOLVANE_RESOURCES at an empty folder leaves no seed copy, so the data file stays
    // missing. The variable is set back right after the appearance.
    const std::filesystem::path noResources = home.root() / "no-resources";
    std::filesystem::create_directories(noResources);
    ::setenv("TOLVANE_RESOURCES", noResources.c_str(), 1);
    appear();
    EXPECT_FALSE(std::filesystem::exists(model::ChartFile::path()));
    ::setenv("TOLVANE_RESOURCES", TOLVANE_TEST_RESOURCES, 1);
    EXPECT_TRUE(screen.legend().empty());
    EXPECT_EQ(screen.heading()->text(), "统计结果如下");
    EXPECT_TRUE(screen.pieView()->slices().empty());
    // No disc either.
    const QImage image = pie();
    // A transparent centre pixel means no disc was drawn.
    EXPECT_EQ(image.pixelColor(QPoint(204, 151)).alpha(), 0);
    // Then a file that exists but is not a property list: the legend must stay empty as well.
    std::ofstream(model::ChartFile::path()) << "not a property list";
    appear();
    EXPECT_TRUE(screen.legend().empty());
}

TEST_F(Chart, AValueThatIsNoNumberCountsAsNothingAndStillShowsItsText) {
    // "abc" and "" count as 0. The legend still shows "abc %", and 50.00 fills the first half
    // because the slice before it is empty.
    writeValues({"abc", "50.00", "", "0.00", "0.00"});
    appear();
    ASSERT_EQ(screen.legend().size(), 5u);
    EXPECT_EQ(screen.legend()[0].share->text(), "abc %");
    const auto& slices = screen.pieView()->slices();
    pie();  // angles are those of the last drawing
    EXPECT_FLOAT_EQ(slices[0].value, 0);
    EXPECT_FLOAT_EQ(slices[1].startDegrees, 0);
    EXPECT_FLOAT_EQ(slices[1].endDegrees, 180);
}

TEST_F(Chart, EntriesPastTheFifthAreGreySlicesWithoutWords) {
    // The sixth entry gets a legend row at 308 + 5×20 = 408 with no words, and a grey slice.
    writeValues({"10.00", "0.00", "0.00", "0.00", "0.00", "40.00"});
    appear();
    ASSERT_EQ(screen.legend().size(), 6u);
    EXPECT_EQ(screen.legend()[5].name->text(), "");
    EXPECT_EQ(screen.legend()[5].share->text(), "");
    EXPECT_EQ(screen.legend()[5].box->geometry().y(), 408);
    EXPECT_EQ(screen.pieView()->slices()[5].color, QColor::fromRgbF(0.5f, 0.5f, 0.5f));
}

// Every slice and legend box is its category's own colour, the one the day
// list, the grid and the terminal give it, whatever the chart's order.
TEST_F(Chart, EachCategoryHasItsOwnColourInPieAndLegend) {
    writeValues({"10.00", "20.00", "30.00", "25.00", "15.00"});
    appear();
    // Walks the category chart order and checks that the legend name, legend box and slice at each
    // index match that category's stored name and colour.
    const auto& order = model::Category::kChartOrder;
    ASSERT_EQ(screen.legend().size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const model::Category category(order[i]);
        SCOPED_TRACE(std::string(category.storedName()));
        EXPECT_EQ(screen.legend()[i].name->text().toStdString(), category.storedName());
        EXPECT_EQ(screen.legend()[i].box->palette().color(QPalette::Window), rgb(category.color()));
        EXPECT_EQ(screen.pieView()->slices()[i].color, rgb(category.color()));
    }
    testsupport::savePicture(screen.view(), QStringLiteral("chart-colours.png"));
}

// While the figures are being counted the screen says so and shows none.
TEST_F(Chart, WhileCountingItShowsNoFigures) {
    writeValues({"50.00", "0.00", "0.00", "0.00", "0.00"});
    // Counting is set before the appearance. The screen then builds no pie view and no legend and
    // shows a BusyHUD, and a later appearance with counting off removes it.
    screen.setCounting(true);
    appear();
    EXPECT_TRUE(screen.legend().empty());
    EXPECT_EQ(screen.pieView(), nullptr);
    EXPECT_NE(screen.view()->findChild<ui::BusyHUD*>(), nullptr);
    screen.setCounting(false);
    appear();
    EXPECT_EQ(screen.legend().size(), 5u);
    EXPECT_EQ(screen.view()->findChild<ui::BusyHUD*>(), nullptr);
}

TEST_F(Chart, EachAppearanceBuildsTheScreenAnew) {
    writeValues({"50.00", "0.00", "0.00", "0.00", "0.00"});
    appear();
    writeValues({"0.00", "25.00", "0.00", "0.00", "0.00"});
    appear();
    // After two appearances there is one pie, one heading and 1 + 3×5 labels: the heading and
    // three labels for each of the five rows. Nothing from the first build is left.
    EXPECT_EQ(screen.view()->findChildren<PieView*>().size(), 1);
    int headings = 0;
    for (QLabel* label : screen.view()->findChildren<QLabel*>())
        if (label->text() == "统计结果如下") ++headings;
    EXPECT_EQ(headings, 1);
    EXPECT_EQ(screen.view()->findChildren<QLabel*>().size(), 1 + 3 * 5);
    EXPECT_EQ(screen.legend()[1].share->text(), "25.00 %");
    EXPECT_EQ(screen.titleLabel()->text(), "Pie Chart");
}

// The smaller side is 150, and 150 − 30 = 120. grab() forces a paint, which is where the diameter
// is worked out.
TEST(PieViewSizing, APieWithoutADiameterTakesTheSmallerSideLessThirty) {
    PieView view;
    view.resize(200, 150);
    view.setSlices({PieSlice({}, 30)});
    view.grab();
    EXPECT_EQ(view.diameter(), 120);
}

}  // namespace
}  // namespace tolvane::chart
