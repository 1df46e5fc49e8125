#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <optional>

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
    // What the description holds until the person writes one. An untouched
    // prompt is stored as it is written here, in whatever language it was shown.
    static constexpr const char* kDescriptionPrompt =
        QT_TRANSLATE_NOOP("tolvane::recording::EventEditor", "\n请输入事项说明");

    // The description as the field shows it and back: the prompt in the window's language.
    static QString shownDescription(const std::string& stored);
    static std::string storedDescription(const QString& shown);

    explicit EventEditor(QObject* parent = nullptr);
    ~EventEditor() override;

    // Set by the opener before the form is shown. A free slot comes as an event
    // with only its start and end.
    std::optional<model::Event> editedEvent;
    bool editing = false;
    // The day list reloads itself on appearing; other openers hear of a save through onSaved.
    bool fromDayList = true;
    model::Moment day;
    std::function<void()> onSaved;
    // What the header offers beside ✓ for a record that runs: "开始" starts one
    // now with the form's texts, "停止" stops the one that runs (on its event).
    enum class RunningOffer { None, Start, Stop };
    RunningOffer runningOffer = RunningOffer::None;

    // The header's buttons.
    void save();
    void cancel();
    void startRunning();
    void stopRunning();

    void didChooseBoundary(int index, SlotTimePicker* picker) override;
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
    std::string startingDescription() const;

    std::optional<model::SlotEdge> from_, to_;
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
