#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

class QVariantAnimation;

namespace tolvane::toolkit {

class PickerView;

// Where a picker's wheels and their rows come from. Held without owning.
class PickerViewDataSource {
public:
    virtual int numberOfComponentsInPickerView(PickerView* picker) = 0;
    virtual int numberOfRowsInComponent(PickerView* picker, int component) = 0;

protected:
    ~PickerViewDataSource() = default;
};

// What the rows say and how the wheels are sized; hears the user's choice.
// Held without owning.
class PickerViewDelegate {
public:
    static constexpr int kDefaultRowHeight = 32;

    virtual QString titleForRow(PickerView* picker, int row, int component) = 0;
    // 0 shares the room left over evenly among such components.
    virtual int widthForComponent(PickerView*, int) { return 0; }
    virtual int rowHeightForComponent(PickerView*, int) { return kDefaultRowHeight; }
    // A row that cannot be chosen right now is drawn greyed; the wheel still
    // turns past it, and the delegate sends it back when it lands there.
    virtual bool isRowEnabled(PickerView*, int, int) { return true; }
    // The user's wheel came to rest on another row.
    virtual void didSelectRow(PickerView*, int, int) {}

protected:
    ~PickerViewDelegate() = default;
};

// A wheel picker: one turning wheel per component, the chosen row of each
// resting in a band across the middle. The user drags a wheel (press, move,
// release), flicks it, taps a row above or below the band, or turns the mouse
// wheel over it; it settles on a row and the delegate hears of it then.
class PickerView : public QWidget {
    Q_OBJECT
public:
    explicit PickerView(QWidget* parent = nullptr);
    ~PickerView() override;

    void setDataSource(PickerViewDataSource* dataSource);
    void setDelegate(PickerViewDelegate* delegate);
    void setShowsSelectionIndicator(bool shows);
    void setBackgroundColor(const QColor& color);

    int numberOfComponents() const { return static_cast<int>(wheels_.size()); }
    int numberOfRowsInComponent(int component) const;
    // -1 when the component has no rows.
    int selectedRow(int component) const;
    // Turns a wheel to a row; the delegate is not told (it is the caller's choice, not the user's).
    void selectRow(int row, int component, bool animated);

    // Turns a wheel by whole rows at once, the delegate told as after a
    // finger's turn, stopping at its first and last rows: the keyboard's way to choose.
    void turnBy(int component, int rows);
    // The wheel the keyboard turns, framed across the band; -1 for none.
    void setKeyboardComponent(int component);
    int keyboardComponent() const { return keyboardComponent_; }

    // Asks the data source again; selections stay where they still fit.
    void reloadAllComponents();
    void reloadComponent(int component);

    // Where a component's wheel lies, and which row is passing through the band
    // right now (also mid-drag): what a person sees when choosing.
    QRect rectForComponent(int component) const;
    int rowInSelectionBand(int component) const;
    QString titleForRow(int row, int component) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Wheel {
        int rows = 0;
        int selected = -1;
        // How far the wheel has turned, in pixels: row r rests in the band at r × rowHeight.
        double offset = 0;
        int rowHeight = PickerViewDelegate::kDefaultRowHeight;
        QRectF column;
        // The row the wheel is heading for, and whether the delegate hears of it on arrival.
        int target = -1;
        bool reportOnArrival = false;
        QVariantAnimation* settle = nullptr;
    };
    struct Sample {
        qint64 time;
        double offset;
    };

    void readComponent(int component);
    void layoutColumns();
    int componentAt(double x) const;
    double radius() const;
    int nearestRow(const Wheel& wheel, double offset) const;
    void settle(int component, int row, bool animated, bool report);
    void arrive(int component);
    void stopWheel(Wheel& wheel);

    PickerViewDataSource* dataSource_ = nullptr;
    PickerViewDelegate* delegate_ = nullptr;
    std::vector<Wheel> wheels_;
    bool showsSelectionIndicator_ = true;
    QColor background_ = Qt::transparent;

    // The drag under way, if any.
    int dragging_ = -1;
    double pressY_ = 0;
    double pressOffset_ = 0;
    bool moved_ = false;
    bool caught_ = false;
    std::vector<Sample> samples_;
    int wheelRemainder_ = 0;
    int keyboardComponent_ = -1;
};

}  // namespace tolvane::toolkit
