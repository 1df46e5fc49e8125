#pragma once

#include <QStringList>
#include <vector>

#include "model/SlotEdge.h"
#include "recording/BottomChooser.h"
#include "toolkit/PickerView.h"

namespace tolvane::recording {

class SlotTimePicker;

// Hears the slot edge chosen.
class SlotTimePickerDelegate {
public:
    virtual void didChooseBoundary(model::SlotEdge edge, SlotTimePicker* picker) = 0;

protected:
    ~SlotTimePickerDelegate() = default;
};

// Which edges the wheels offer: where an event can start (7:00 … 23:30) or
// where it can end (7:30 … 24:00).
enum class SlotBoundary { Start, End };

// Chooses a time of the day's grid on two wheels, the hour and the half hour.
// The wheels offer only the times its boundary can be: an end's hour "24" has
// only "00", a start has no hour "24" at all. It opens on the first of them,
// or on the time shown with showEdge(). It stays on the screen after "确定":
// the delegate takes it away (with deleteLater() if it deletes it).
class SlotTimePicker : public BottomChooser,
                       private toolkit::PickerViewDataSource,
                       private toolkit::PickerViewDelegate {
    Q_OBJECT
public:
    explicit SlotTimePicker(const QRect& frame, QWidget* parent = nullptr, SlotBoundary boundary = SlotBoundary::End);

    SlotTimePickerDelegate* delegate() const { return delegate_; }
    void setDelegate(SlotTimePickerDelegate* delegate) { delegate_ = delegate; }

    // Turns the wheels to an edge (the nearest one offered), telling no one.
    void showEdge(model::SlotEdge edge);
    // The edge the wheels rest on.
    model::SlotEdge chosenEdge() const;

private:
    void confirm() override;

    int numberOfComponentsInPickerView(toolkit::PickerView* picker) override;
    int numberOfRowsInComponent(toolkit::PickerView* picker, int component) override;
    QString titleForRow(toolkit::PickerView* picker, int row, int component) override;
    void didSelectRow(toolkit::PickerView* picker, int row, int component) override;

    // The edges offered within the hour of the hour wheel's row, in order.
    std::vector<model::SlotEdge> edgesOfHourRow(int row) const;
    int hourRowOf(model::SlotEdge edge) const;

    model::SlotEdge first_;
    model::SlotEdge last_;
    int hourRow_ = 0;
    int minuteRow_ = 0;
    toolkit::PickerView* wheel_;
    SlotTimePickerDelegate* delegate_ = nullptr;
};

}  // namespace tolvane::recording
