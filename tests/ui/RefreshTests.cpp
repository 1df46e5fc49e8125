/*
 * Exercises the pull-to-refresh header and the load-more footer on a bare TableView. Host stands
 * in for data source, table delegate and both widget delegates: it forwards every scroll and end
 * of drag to whichever widget is installed, counts triggers and marks a load as running. ListTest
 * owns host, table and finger; a test adds a widget, shows the table, moves the finger, and ends a
 * load itself by clearing loading and calling the widget's finished-loading method, since nothing
 * in Host ever ends one.
 */
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "support/Finger.h"
#include "toolkit/TableView.h"
#include "ui/LoadMoreFooterView.h"
#include "ui/PullRefreshHeaderView.h"

using tolvane::test_support::Finger;
using tolvane::toolkit::IndexPath;
using tolvane::toolkit::TableView;
using tolvane::toolkit::TableViewCell;
using tolvane::ui::LoadMoreFooterView;
using tolvane::ui::PullRefreshHeaderView;

namespace {

// A list that hosts both widgets and answers their questions the way a test
// wants: a load may be said to run, and the "now" of the last-updated text is
// chosen by the test.
class Host : public tolvane::toolkit::TableViewDataSource,
             public tolvane::toolkit::TableViewDelegate,
             public tolvane::ui::PullRefreshHeaderDelegate,
             public tolvane::ui::LoadMoreFooterDelegate {
public:
    // 34 rows of 45 points make 1530 points of content, far taller than the 459-point list.
    int rowCount = 34;
    // Answered to both widgets as whether a load runs; each trigger sets it, and only the test
    // clears it.
    bool loading = false;
    int refreshes = 0;
    int loadMores = 0;
    PullRefreshHeaderView* header = nullptr;
    LoadMoreFooterView* footer = nullptr;

    int numberOfRowsInSection(TableView&, int) override { return rowCount; }
    // A new cell is built only when none is queued for reuse; its text is its row number.
    TableViewCell* cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
        TableViewCell* cell = table.dequeueReusableCell("Row");
        if (!cell) cell = new TableViewCell("Row");
        cell->setText(QString::number(path.row));
        return cell;
    }
    int heightForRowAtIndexPath(TableView&, const IndexPath&) override { return 45; }
    // Each widget updates its state on every scroll; forwarding only to installed ones lets a test
    // add just one.
    void scrollViewDidScroll(TableView& table) override {
        if (header) header->refreshScrollViewDidScroll(table);
        if (footer) footer->loadMoreScrollViewDidScroll(table);
    }
    // The end of a drag is where a widget decides whether to trigger.
    void scrollViewDidEndDragging(TableView& table, bool) override {
        if (header) header->refreshScrollViewDidEndDragging(table);
        if (footer) footer->loadMoreScrollViewDidEndDragging(table);
    }

    // A trigger marks a load as running, so any later pull sees it until the test clears it.
    void refreshHeaderDidTriggerRefresh(PullRefreshHeaderView&) override {
        ++refreshes;
        loading = true;
    }
    bool refreshHeaderDataSourceIsLoading(PullRefreshHeaderView&) override { return loading; }
    void loadMoreTableFooterDidTriggerRefresh(LoadMoreFooterView&) override {
        ++loadMores;
        loading = true;
    }
    bool loadMoreTableFooterDataSourceIsLoading(LoadMoreFooterView&) override { return loading; }
};

// The same host, and it also tells the header what time it is.
class DatedHost : public Host {
public:
    QDateTime now;
    // Gives the test's `now` as the last-updated date, so the test chooses the elapsed time.
    std::optional<QDateTime> refreshHeaderDataSourceLastUpdated(PullRefreshHeaderView&) override { return now; }
};

// A template so the same fixture serves both the plain and the dated host.
template <typename H>
class ListTest : public ::testing::Test {
protected:
    // The list is 459 points high, which the header frames below follow.
    void SetUp() override {
        table.setDataSource(&host);
        table.setDelegate(&host);
        table.resize(320, 459);
    }
    void addHeader() {
        // One table height above the content start, so the header's bottom edge meets the first
        // row: (0, -459, 320, 459) here.
        const QRect frame(0, -table.height(), table.width(), table.height());
        host.header = new PullRefreshHeaderView(frame);
        host.header->setDelegate(&host);
        table.addContentSubview(host.header, frame);
    }
    void addFooter() {
        // Starts at the current content height, so rowCount and the size must be set first; 10
        // rows of 45 put it at 450.
        const QRect frame(0, table.contentSize().height(), table.width(), table.height());
        host.footer = new LoadMoreFooterView(frame);
        host.footer->setDelegate(&host);
        table.addContentSubview(host.footer, frame);
    }
    void show() {
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    }
    // Pulls the list down past its top by `points` (the pointer travels twice
    // as far: the list resists there).
    void pullDown(double points, bool release = true) {
        // With the resistance of one half that the comment gives, pulling 70 points takes 140
        // points of pointer travel.
        const int travel = static_cast<int>(points / TableView::kEdgeResistance);
        finger.press({160, 20});
        finger.moveTo({160, 20 + travel}, 12);
        if (release) finger.release();
    }
    void save(const QString& name) {
        QDir().mkpath(TOLVANE_TEST_OUTPUT);
        table.grab().save(QString(TOLVANE_TEST_OUTPUT) + "/" + name);
    }

    // Members are destroyed in reverse order: finger, then table, then host, so the table never
    // outlives its data source and delegate.
    H host;
    TableView table;
    Finger finger{&table};
};

using HeaderTest = ListTest<Host>;
using DatedHeaderTest = ListTest<DatedHost>;
using FooterTest = ListTest<Host>;

TEST_F(HeaderTest, StartsNormalWithItsTexts) {
    addHeader();
    show();
    EXPECT_EQ(host.header->state(), PullRefreshHeaderView::kNormal);
    EXPECT_EQ(host.header->statusText(), "下拉刷新...");
    EXPECT_TRUE(host.header->isArrowVisible());
    EXPECT_FALSE(host.header->isSpinning());
    EXPECT_EQ(host.header->geometry(), QRect(0, -459, 320, 459));
}

TEST_F(HeaderTest, PullingPastTheThresholdTurnsTheArrowAndBackAgain) {
    addHeader();
    show();
    pullDown(70, false);
    // 70 points past the top is past the threshold, so the header turns to pulling.
    EXPECT_DOUBLE_EQ(table.contentOffset(), -70);
    EXPECT_EQ(host.header->state(), PullRefreshHeaderView::kPulling);
    EXPECT_EQ(host.header->statusText(), "松开刷新...");
    EXPECT_DOUBLE_EQ(host.header->arrowRotation(), 180);
    save("refresh_pulling.png");
    // 100 points of travel is 50 pulled, under the threshold; the header goes back to normal and a
    // release there triggers nothing.
    finger.moveTo({160, 20 + 100});  // back to 50 points
    EXPECT_EQ(host.header->state(), PullRefreshHeaderView::kNormal);
    EXPECT_DOUBLE_EQ(host.header->arrowRotation(), 0);
    finger.release();
    EXPECT_EQ(host.refreshes, 0);
    EXPECT_DOUBLE_EQ(table.contentOffset(), 0);
}

// A fresh list and host for each case, so a refresh in one case leaves no running load for the
// next; 64 points stays put, 65 refreshes.
TEST_F(HeaderTest, ReleasingAt65PointsRefreshesAt64ItDoesNot) {
    struct Case {
        double pulled;
        bool refreshes;
    };
    for (const Case c : {Case{64, false}, Case{65, true}, Case{120, true}}) {
        SCOPED_TRACE(c.pulled);
        TableView list;
        Host host;
        list.setDataSource(&host);
        list.setDelegate(&host);
        list.resize(320, 459);
        const QRect frame(0, -459, 320, 459);
        host.header = new PullRefreshHeaderView(frame);
        host.header->setDelegate(&host);
        list.addContentSubview(host.header, frame);
        list.show();
        Finger hand(&list);
        hand.press({160, 20});
        hand.moveTo({160, 20 + static_cast<int>(c.pulled / TableView::kEdgeResistance)});
        ASSERT_DOUBLE_EQ(list.contentOffset(), -c.pulled);
        hand.release();
        EXPECT_EQ(host.refreshes, c.refreshes ? 1 : 0);
        if (c.refreshes) {
            EXPECT_EQ(host.header->state(), PullRefreshHeaderView::kLoading);
            EXPECT_EQ(host.header->statusText(), "加载中...");
            EXPECT_TRUE(host.header->isSpinning());
            EXPECT_FALSE(host.header->isArrowVisible());
            // While loading, a 60-point top inset keeps the header open.
            EXPECT_DOUBLE_EQ(list.contentInset().top, 60);
            EXPECT_DOUBLE_EQ(list.contentOffset(), -60);  // held open on the header
        } else {
            EXPECT_EQ(host.header->state(), PullRefreshHeaderView::kNormal);
            EXPECT_DOUBLE_EQ(list.contentInset().top, 0);
            EXPECT_DOUBLE_EQ(list.contentOffset(), 0);
        }
    }
}

TEST_F(HeaderTest, NothingTriggersWhileALoadRuns) {
    addHeader();
    show();
    // With a load said to run, a pull past the threshold neither turns the header nor triggers on
    // release.
    host.loading = true;
    pullDown(100, false);
    EXPECT_EQ(host.header->state(), PullRefreshHeaderView::kNormal);
    finger.release();
    EXPECT_EQ(host.refreshes, 0);
    EXPECT_EQ(host.header->state(), PullRefreshHeaderView::kNormal);
}

TEST_F(HeaderTest, ASecondPullWhileLoadingDoesNotRefreshAgain) {
    addHeader();
    show();
    pullDown(80);
    ASSERT_EQ(host.refreshes, 1);
    save("refresh_loading.png");
    // The first refresh is still running, so this pull starts nothing and the list stays held at
    // -60.
    pullDown(90);
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(host.header->state(), PullRefreshHeaderView::kLoading);
    EXPECT_DOUBLE_EQ(table.contentOffset(), -60);
}

TEST_F(HeaderTest, FinishedLoadingLetsTheListGoBack) {
    addHeader();
    show();
    // Read at creation; finishing a load must not move it back in time.
    const double created = host.header->lastRefreshSeconds();
    pullDown(80);
    // Cleared first because the header asks the host whether a load still runs.
    host.loading = false;
    host.header->refreshScrollViewDataSourceDidFinishedLoading(table);
    EXPECT_EQ(host.header->state(), PullRefreshHeaderView::kNormal);
    EXPECT_EQ(host.header->statusText(), "下拉刷新...");
    EXPECT_TRUE(host.header->isArrowVisible());
    EXPECT_DOUBLE_EQ(table.contentInset().top, 0);
    EXPECT_DOUBLE_EQ(table.contentOffset(), 0);
    EXPECT_GE(host.header->lastRefreshSeconds(), created);
    // Once finished, a new pull refreshes again, making two.
    pullDown(70);
    EXPECT_EQ(host.refreshes, 2);
}

// The plain Host gives no last-updated date of its own, so the text stays empty.
TEST_F(HeaderTest, WithoutALastUpdatedDateTheLabelStaysEmpty) {
    addHeader();
    show();
    host.header->refreshLastUpdatedDate();
    pullDown(30);
    EXPECT_EQ(host.header->lastUpdatedText(), "");
}

TEST_F(DatedHeaderTest, LastUpdatedTextsByElapsedTime) {
    addHeader();
    show();
    struct Case {
        double seconds;
        const char* text;
    };
    // The cases sit at each boundary: 59 against 60 minutes, 1439 against 1440, then 2880 and 4320
    // minutes, and 59 seconds more still reads the same.
    const Case cases[] = {
        {30, "刚刚更新"},
        {59 * 60, "上次更新: 59分钟前"},
        {60 * 60, "上次更新: 1小时前"},
        {1439 * 60, "上次更新: 23小时前"},
        {1440 * 60, "上次更新: 昨天"},
        {2880 * 60, "上次更新: 前天"},
        {4320 * 60, "上次更新: 3天前"},
        {4320 * 60 + 59, "上次更新: 3天前"},
    };
    const double last = host.header->lastRefreshSeconds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // `now` is the last refresh plus the case's seconds, in milliseconds since the epoch.
        host.now = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>((last + c.seconds) * 1000));
        pullDown(20);  // every move of the list refreshes the text
        EXPECT_EQ(host.header->lastUpdatedText(), QString::fromUtf8(c.text));
    }
    // A date that is not later than the last refresh leaves the text as it was.
    host.now = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(last * 1000) - 5000);
    pullDown(20);
    EXPECT_EQ(host.header->lastUpdatedText(), "上次更新: 3天前");
}

TEST_F(FooterTest, DraggingPastTheBottomLoadsMore) {
    // 450 points of rows in a 300-point list, so the greatest offset is 150.
    host.rowCount = 10;  // 450 points of rows in a 300-point list
    table.resize(320, 300);
    addFooter();
    show();
    EXPECT_TRUE(host.footer->isHidden());
    EXPECT_EQ(host.footer->statusText(), "加载更多...");
    finger.press({160, 280});
    finger.moveTo({160, 20});
    EXPECT_GT(table.contentOffset(), 150);
    EXPECT_FALSE(host.footer->isHidden());
    // The footer begins where the 450 points of rows end.
    EXPECT_EQ(table.contentSubviewFrame(host.footer), QRect(0, 450, 320, 300));
    finger.release();
    EXPECT_EQ(host.loadMores, 1);
    EXPECT_EQ(host.footer->state(), LoadMoreFooterView::kLoading);
    EXPECT_EQ(host.footer->statusText(), "加载中...");
    EXPECT_TRUE(host.footer->isSpinning());
    EXPECT_DOUBLE_EQ(table.contentInset().bottom, 60);
    EXPECT_GT(table.contentOffset(), 150);  // held past the last row
    save("load_more_loading.png");

    host.loading = false;
    host.footer->loadMoreScrollViewDataSourceDidFinishedLoading(table);
    EXPECT_TRUE(host.footer->isHidden());
    EXPECT_EQ(host.footer->state(), LoadMoreFooterView::kNormal);
    EXPECT_DOUBLE_EQ(table.contentInset().bottom, 0);
    // Once finished, the list rests at its greatest offset of 150.
    EXPECT_DOUBLE_EQ(table.contentOffset(), 150);
}

TEST_F(FooterTest, ADragThatStaysAboveTheBottomLoadsNothing) {
    host.rowCount = 10;
    table.resize(320, 300);
    addFooter();
    show();
    finger.drag({160, 280}, {160, 180});
    // A 100-point drag stops at offset 100, short of the greatest offset of 150, so the footer
    // stays hidden.
    EXPECT_DOUBLE_EQ(table.contentOffset(), 100);
    EXPECT_TRUE(host.footer->isHidden());
    EXPECT_EQ(host.loadMores, 0);
}

TEST_F(FooterTest, NothingTriggersWhileALoadRuns) {
    host.rowCount = 10;
    table.resize(320, 300);
    addFooter();
    show();
    host.loading = true;
    finger.drag({160, 280}, {160, 20});
    EXPECT_EQ(host.loadMores, 0);
    EXPECT_TRUE(host.footer->isHidden());
    EXPECT_EQ(host.footer->state(), LoadMoreFooterView::kNormal);
    // With a load running, the list springs back to its greatest offset of 150 and the footer
    // stays hidden.
    EXPECT_DOUBLE_EQ(table.contentOffset(), 150);
}

}  // namespace
