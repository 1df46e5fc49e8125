#pragma once

#include <QPointer>
#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "model/Types.h"
#include "platform/DispatchGroup.h"
#include "platform/DispatchQueue.h"
#include "ui/TableScreen.h"

class QLabel;

namespace tolvane::toolkit {
class ScrollView;
}

namespace tolvane::overview {

class GridRowCell;

// A whole week or month at once: one row per slot (34), one column per day,
// each cell the event recorded in that slot of that day on its category's
// colour, or an add button. The grid scrolls sideways in a scroll view and up
// and down in its table.
//
// A load assembles the period's rows off the main thread while the table is
// hidden under a busy indicator, then, after a pause, rewrites the chart data
// file with the period's shares (for the command line's `stats`); the rows and
// those shares reach the screen on the main thread once both are done. A newer load, or discardLoads(), makes a load
// still running stale: it stops where it is, its rows never show and it leaves the chart data file alone.
class PeriodGridScreen : public ui::TableScreen {
    Q_OBJECT
public:
    enum class Layout { Week, Month };
    using Rows = std::vector<std::vector<model::SlotRow>>;

    static constexpr int kHeaderHeight = 30;
    static constexpr std::chrono::milliseconds kDefaultChartPause{1000};

    explicit PeriodGridScreen(QObject* parent = nullptr);
    ~PeriodGridScreen() override;

    // The layout of the next load; it loads nothing itself.
    void setLayout(Layout layout) { nextLayout_ = layout; }
    // The layout of the last load.
    Layout layout() const { return layout_; }
    // How long a load waits before it rewrites the chart data file (the rows
    // show after that); tests and benchmarks set it to zero.
    void setChartPause(std::chrono::milliseconds pause) { chartPause_ = pause; }

    // Loads the week (Monday first) or month containing the date and redraws.
    void load(model::Moment date);
    // The same period again, with what changed since.
    void reload() { load(periodDate_); }
    // Makes every load in flight stale; the grid keeps what it shows.
    void discardLoads();
    // Someone waits for the figures: the load in flight skips what is left of its pause.
    void hurry();
    // isLoading() is true from a load's start until its rows are on screen.

    // A tapped cell's slot row: the owner opens the event editor on it.
    std::function<void(const model::SlotRow&)> onOpenSlot;

    // What a person sees, for the screen's owner and its tests.
    model::Moment periodDate() const { return periodDate_; }
    const model::Period& days() const { return days_; }
    const Rows& rows() const { return rows_; }
    // The five category shares of the period on screen, in chart order, as the
    // chart data file holds them; nothing until a load has shown its rows.
    const std::optional<std::array<std::string, 5>>& shares() const { return shares_; }
    toolkit::ScrollView* scrollView() const { return scrollView_; }

Q_SIGNALS:
    // A load's rows are on screen.
    void loaded();

protected:
    void viewDidLoad() override;

    int numberOfRowsInSection(toolkit::TableView& table, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;
    int heightForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;

private:
    // 548 points on the tall display, 460 on the short one: it reaches past the
    // bottom of the view, and the table in it ends 90 points higher.
    static int scrollViewHeight();
    // The header over the days: built for their number, titled for the period.
    void placeHeader();
    // Tells the row which part of it the scroll view shows.
    void showSpanIn(GridRowCell* cell) const;
    void finishLoad(unsigned generation, Rows rows, std::optional<std::array<std::string, 5>> shares,
                    const std::optional<std::string>& failure);
    bool isStale(unsigned generation);
    unsigned startGeneration();

    Layout nextLayout_ = Layout::Week;
    Layout layout_ = Layout::Week;
    model::Moment periodDate_;
    model::Period days_;
    Rows rows_;
    std::optional<std::array<std::string, 5>> shares_;
    std::chrono::milliseconds chartPause_ = kDefaultChartPause;
    toolkit::ScrollView* scrollView_ = nullptr;
    QPointer<QWidget> header_;  // the table owns it
    std::vector<QLabel*> headerTitles_;

    // The loads' side of the main thread: which load is current, the pause it
    // waits out and the chart file it writes, under one lock.
    std::mutex loadMutex_;
    std::condition_variable pauseWake_;
    unsigned generation_ = 0;
    bool hurried_ = false;
    // Last: its tasks use the members above, so it is gone before they are.
    platform::DispatchGroup loads_;
    platform::DispatchQueue queue_{"period grid"};
};

}  // namespace tolvane::overview
