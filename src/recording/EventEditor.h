#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <optional>

#include "model/EventRecorder.h"
#include "model/SlotEdge.h"
#include "model/Types.h"
#include "recording/SlotTimePicker.h"
#include "toolkit/TableView.h"
#include "ui/Screen.h"

namespace tolvane::recording {

class PopMenuItem;

// The event editor's form rows, top to bottom.
enum class FormRow { From, To, Name, Category, People, Place, Description };

// The form in which a person records what a run of slots of one day was spent
// on: start and end on the day's grid, a name, one of the five categories,
// people, place and description. It only collects the inputs; saving is the
// model's recording rule, and the form shows its outcome.
class EventEditor : public ui::Screen,
                    public toolkit::TableViewDataSource,
                    public toolkit::TableViewDelegate,
                    public SlotTimePickerDelegate {
    Q_OBJECT
public:
    // What the description field shows, greyed, while it is empty: a prompt, never a value.
    static constexpr const char* kDescriptionPrompt =
        QT_TRANSLATE_NOOP("tolvane::recording::EventEditor", "请输入事项说明");

    explicit EventEditor(QObject* parent = nullptr);
    ~EventEditor() override;

    // Set by the opener before the form is shown: a recorded event to change,
    // or for a new event a free slot (an event with only its start and end);
    // nothing for a new event with no time yet.
    std::optional<model::Event> editedEvent;
    // The slots the form opens on: a whole event's run, or just the slot of
    // editedEvent's start when this is not set.
    std::optional<model::SlotRange> editedSlots;
    // The day list reloads itself on appearing; other openers hear of a save through onSaved.
    bool fromDayList = true;
    model::Moment day;
    std::function<void()> onSaved;
    // What the header offers beside ✓ for a record that runs: "开始" starts one
    // now with the form's texts, "停止" stops the one that runs (on its event).
    enum class RunningOffer { None, Start, Stop };
    RunningOffer runningOffer = RunningOffer::None;

    // A recorded event is being changed ("编辑事项"); else a new one is made ("新建事项").
    bool editsRecordedEvent() const { return editedEvent && !editedEvent->id.empty(); }

    // The header's buttons. save() answers whether the event was saved.
    bool save();
    void cancel();
    void startRunning();
    void stopRunning();

    // The form's state differs from what it opened with.
    bool hasUnsavedChanges() const override;
    bool saveChanges() override { return save(); }

    void didChooseBoundary(model::SlotEdge edge, SlotTimePicker* picker) override;
    void viewDidAppear(bool animated) override;
    void showMenu(const QRect& anchor);
    void pushMenuItem(PopMenuItem& item);

    // What a person sees, for tests and the owner.
    toolkit::TableView* formTable() const { return formTable_; }
    // The chosen range on the day's grid; nothing until chosen.
    std::optional<model::SlotEdge> from() const { return from_; }
    std::optional<model::SlotEdge> to() const { return to_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QWidget* cancelButton() const { return cancelButton_; }
    QWidget* confirmButton() const { return confirmButton_; }
    QWidget* runningButton() const { return runningButton_; }
    QLabel* fromLabel() const { return fromLabel_; }
    QLabel* toLabel() const { return toLabel_; }
    QLineEdit* nameField() const { return nameField_; }
    QLineEdit* peopleField() const { return peopleField_; }
    QLineEdit* placeField() const { return placeField_; }
    QPlainTextEdit* descriptionView() const { return descriptionView_; }
    QLabel* categoryLabel() const { return categoryLabel_; }
    SlotTimePicker* fromPicker() const { return fromPicker_; }
    SlotTimePicker* toPicker() const { return toPicker_; }

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    int numberOfRowsInSection(toolkit::TableView& table, int section) override;
    int heightForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;
    void didSelectRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;

private:
    void addNavigationBar();
    void endEditing();
    // The rows whose value comes from a chooser (the times' wheels, the
    // category menu): their labels take the keyboard's focus and open the
    // chooser; after a choice made from the keyboard the focus comes back.
    QLabel* chooserLabel(FormRow row) const;
    void makeChooserRow(QLabel* label, const QString& name, const QString& description);
    bool chooserRowTakes(FormRow row, QEvent* event);
    void returnKeyboard(FormRow row);
    std::optional<FormRow> keyboardRow_;
    void chainFields();
    void openPicker(bool start);
    void refuseChoice();
    const model::Event& startingEvent() const;
    // What saving now would record.
    model::EventRecorder::EventDraft draft() const;
    // A name wider than its place moves the category to the left, whole.
    void placeCategoryLabel();
    void focusDescription();

    std::optional<model::SlotEdge> from_, to_;
    // The slots the form opened on, and what it held then.
    std::optional<model::SlotRange> openedSlots_;
    model::EventRecorder::EventDraft opened_;
    // What the person typed, kept apart from the fields, which the form
    // builds anew each time the table asks for a row.
    std::optional<std::string> name_, people_, place_, description_;
    std::optional<model::Category> category_;

    toolkit::TableView* formTable_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QWidget* cancelButton_ = nullptr;
    QWidget* confirmButton_ = nullptr;
    QWidget* runningButton_ = nullptr;
    QPointer<QLabel> fromLabel_, toLabel_, categoryLabel_;
    QPointer<QLineEdit> nameField_, peopleField_, placeField_;
    QPointer<QPlainTextEdit> descriptionView_;
    QPointer<SlotTimePicker> fromPicker_, toPicker_;
};

}  // namespace tolvane::recording
