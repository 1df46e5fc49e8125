/*
 * Offers the slot edges one boundary can take on two picker wheels: the hour in component 0 and
 * its half hours in component 1. The constructor fixes the offered range first_ to last_. The data
 * source reads hourRow_ to decide what the minute wheel holds, so each change of hourRow_ is
 * followed by reloading component 1 and selecting minuteRow_ again. confirm() hands chosenEdge()
 * to the delegate.
 */
#include "recording/SlotTimePicker.h"

#include <algorithm>

namespace tolvane::recording {

namespace {

// Edge e lies at hour 7 + e / 2, on the hour for even e and at half past for odd.
int hourOf(model::SlotEdge edge) { return 7 + edge.index() / 2; }
QString minutesOf(model::SlotEdge edge) { return edge.index() % 2 ? QStringLiteral("30") : QStringLiteral("00"); }

}  // namespace

SlotTimePicker::SlotTimePicker(const QRect& frame, QWidget* parent, SlotBoundary boundary)
    : BottomChooser(frame, parent)
    , first_(boundary == SlotBoundary::Start ? model::SlotEdge::dayStart() : model::SlotEdge(1))
    , last_(boundary == SlotBoundary::Start ? model::SlotEdge(model::SlotEdge::kLast - 1) : model::SlotEdge::dayEnd())
    , wheel_(new toolkit::PickerView(this)) {
    wheel_->setGeometry(pickerFrame());
    wheel_->setDataSource(this);
    wheel_->setDelegate(this);
}

// Scans every offered edge instead of computing indices, so the ends of the range drop out by
// themselves. For an end picker first_ is edge 1 (7:30), and row 0 yields only edge 1, never edge
// 0.
std::vector<model::SlotEdge> SlotTimePicker::edgesOfHourRow(int row) const {
    std::vector<model::SlotEdge> edges;
    for (int index = first_.index(); index <= last_.index(); ++index)
        if (hourOf(model::SlotEdge(index)) == hourOf(first_) + row) edges.emplace_back(index);
    return edges;
}

int SlotTimePicker::hourRowOf(model::SlotEdge edge) const { return hourOf(edge) - hourOf(first_); }

model::SlotEdge SlotTimePicker::chosenEdge() const {
    const std::vector<model::SlotEdge> edges = edgesOfHourRow(hourRow_);
    // The clamp keeps a minute row left over from an hour with more edges inside this hour's list.
    return edges.at(static_cast<std::size_t>(std::clamp(minuteRow_, 0, static_cast<int>(edges.size()) - 1)));
}

void SlotTimePicker::showEdge(model::SlotEdge edge) {
    // Clamping comes first, so an edge outside the range lands on first_ or last_, and find() then
    // locates it in its hour's list.
    edge = std::clamp(edge, first_, last_);
    hourRow_ = hourRowOf(edge);
    const std::vector<model::SlotEdge> edges = edgesOfHourRow(hourRow_);
    minuteRow_ = static_cast<int>(std::find(edges.begin(), edges.end(), edge) - edges.begin());
    // The minute wheel is reloaded for the new hour before either wheel is turned; otherwise it
    // would select among the old hour's rows.
    wheel_->reloadComponent(1);
    wheel_->selectRow(hourRow_, 0, false);
    wheel_->selectRow(minuteRow_, 1, false);
}

void SlotTimePicker::confirm() {
    if (delegate_) delegate_->didChooseBoundary(chosenEdge(), this);
}

int SlotTimePicker::numberOfComponentsInPickerView(toolkit::PickerView*) { return 2; }

int SlotTimePicker::numberOfRowsInComponent(toolkit::PickerView*, int component) {
    if (component == 0) return hourOf(last_) - hourOf(first_) + 1;
    return static_cast<int>(edgesOfHourRow(hourRow_).size());
}

QString SlotTimePicker::titleForRow(toolkit::PickerView*, int row, int component) {
    if (component == 0) return QString::number(hourOf(first_) + row);
    const std::vector<model::SlotEdge> edges = edgesOfHourRow(hourRow_);
    // A row outside the current hour's edges gets an empty title rather than an out-of-range read.
    return row >= 0 && row < static_cast<int>(edges.size()) ? minutesOf(edges[static_cast<std::size_t>(row)])
                                                            : QString();
}

void SlotTimePicker::didSelectRow(toolkit::PickerView* picker, int row, int component) {
    if (component == 1) {
        minuteRow_ = row;
        return;
    }
    // Another hour offers its own half hours: the same minutes where it has them.
    const QString minutes = minutesOf(chosenEdge());
    hourRow_ = row;
    const std::vector<model::SlotEdge> edges = edgesOfHourRow(hourRow_);
    const auto same =
        std::find_if(edges.begin(), edges.end(), [&](model::SlotEdge edge) { return minutesOf(edge) == minutes; });
    minuteRow_ = same == edges.end() ? 0 : static_cast<int>(same - edges.begin());
    picker->reloadComponent(1);
    picker->selectRow(minuteRow_, 1, false);
}

}  // namespace tolvane::recording
