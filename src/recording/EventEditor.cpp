#include "recording/EventEditor.h"

#include <QKeyEvent>

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "model/Calendar.h"
#include "model/CategoryNames.h"
#include "model/EventRecorder.h"
#include "model/EventStore.h"
#include "model/RunningRecord.h"
#include "model/Slots.h"
#include "platform/Preferences.h"
#include "recording/BottomChooser.h"
#include "recording/PopMenu.h"
#include "recording/PopMenuItem.h"
#include "toolkit/Alert.h"
#include "toolkit/Button.h"
#include "toolkit/Display.h"
#include "toolkit/Images.h"
#include "toolkit/KeyCommands.h"
#include "toolkit/Style.h"
#include "ui/ViewHelpers.h"

namespace tolvane::recording {

namespace cal = model::calendar;
using toolkit::rgb;

namespace {

constexpr int kRows = static_cast<int>(FormRow::Description) + 1;

FormRow formRow(const toolkit::IndexPath& path) { return static_cast<FormRow>(path.row); }
constexpr int kHeaderHeight = 64;
const char* const kRowTitles[] = {QT_TRANSLATE_NOOP("tolvane::recording::EventEditor", "从"),
                                  QT_TRANSLATE_NOOP("tolvane::recording::EventEditor", "到"),
                                  QT_TRANSLATE_NOOP("tolvane::recording::EventEditor", "输入事项名称"),
                                  QT_TRANSLATE_NOOP("tolvane::recording::EventEditor", "选择事项类别"),
                                  QT_TRANSLATE_NOOP("tolvane::recording::EventEditor", "输入事项参与者"),
                                  QT_TRANSLATE_NOOP("tolvane::recording::EventEditor", "输入事项地点")};

using ui::ViewHelpers::setTextColor;

// The form's cells are filled after they are shown: their labels show themselves.
QLabel* label(QWidget* parent, const QRect& frame, Qt::Alignment alignment, const QColor& color, double points) {
    QLabel* l = ui::ViewHelpers::label(parent, frame, color, toolkit::systemFont(points), alignment | Qt::AlignVCenter);
    l->show();
    return l;
}

QLineEdit* textField(QWidget* parent, const QString& placeholder, const std::string& text) {
    auto* field = new QLineEdit(parent);
    field->setGeometry(180, 5, 120, 34);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setFont(toolkit::systemFont(16));
    field->setFrame(false);
    setTextColor(field, rgb(0x484850));
    field->setText(toolkit::text(text));
    field->show();
    return field;
}

}  // namespace

EventEditor::EventEditor(QObject* parent) : ui::Screen(parent), day(cal::now()) {}

EventEditor::~EventEditor() = default;

// What the form shows until the person types: the edited event's texts, or none.
const model::Event& EventEditor::startingEvent() const {
    static const model::Event none;
    return editedEvent ? *editedEvent : none;
}

model::EventRecorder::EventDraft EventEditor::draft() const {
    model::EventRecorder::EventDraft d;
    d.day = cal::dateOf(day);
    d.from = from_;
    d.to = to_;
    d.name = name_.value_or(startingEvent().name);
    d.category = category_.value_or(startingEvent().category);
    d.people = people_.value_or(startingEvent().people);
    d.place = place_.value_or(startingEvent().place);
    d.description = description_.value_or(startingEvent().description);
    // A recorded event saved over other slots leaves none of the former ones behind.
    if (editsRecordedEvent()) d.formerSlots = openedSlots_;
    return d;
}

bool EventEditor::hasUnsavedChanges() const { return isViewLoaded() && draft() != opened_; }

void EventEditor::viewDidLoad() {
    if (editedSlots) {
        openedSlots_ = editedSlots;
    } else if (editedEvent) {
        if (const auto slot = model::slots::slotStartingAt(editedEvent->start, cal::dateOf(day)))
            openedSlots_ = model::SlotRange{model::SlotEdge(*slot), model::SlotEdge(*slot + 1)};
    }
    if (openedSlots_) {
        from_ = openedSlots_->from;
        to_ = openedSlots_->to;
    }
    opened_ = draft();
    addNavigationBar();
    formTable_ = new toolkit::TableView(toolkit::TableView::Style::Grouped, view());
    // The display's height, not the view's: the view is not yet in the window
    // and has a default height when the form is laid out.
    formTable_->setGeometry(0, kHeaderHeight, 320, toolkit::Display::size().height() - kHeaderHeight);
    formTable_->setBackgroundColor(rgb(0xFAFAFA));
    formTable_->setDataSource(this);
    formTable_->setDelegate(this);
    formTable_->reloadData();
    // Return is ✓ (in the description it starts a new line); Escape is ✕.
    toolkit::KeyCommands& keys = toolkit::KeyCommands::of(view());
    keys.add(Qt::Key_Return, [this] { save(); });
    keys.add(Qt::Key_Escape, [this] { cancel(); });
}

void EventEditor::addNavigationBar() {
    auto* bar = new QWidget(view());
    bar->setGeometry(0, 0, 320, kHeaderHeight);
    ui::ViewHelpers::setBackgroundColor(bar, rgb(0x484850));

    auto* cancelButton = new toolkit::Button(bar);
    cancelButton->setGeometry(10, 25, 29, 29);
    cancelButton->setBackgroundImage(toolkit::imageNamed(QStringLiteral("cancel")));
    cancelButton->setAccessibleName(tr("取消"));
    cancelButton->setAccessibleDescription(tr("不保存, 关闭编辑器"));
    connect(cancelButton, &QAbstractButton::clicked, this, [this] { cancel(); });
    cancelButton_ = cancelButton;

    titleLabel_ = label(bar, QRect(125, 20, 70, 44), Qt::AlignHCenter, Qt::white, 17);
    titleLabel_->setText(editsRecordedEvent() ? tr("编辑事项") : tr("新建事项"));
    ui::ViewHelpers::widenToText(titleLabel_);

    auto* confirm = new toolkit::Button(bar);
    confirm->setGeometry(280, 25, 29, 29);
    confirm->setBackgroundImage(toolkit::imageNamed(QStringLiteral("confirm")));
    confirm->setAccessibleName(tr("保存"));
    confirm->setAccessibleDescription(tr("保存事项, 关闭编辑器"));
    connect(confirm, &QAbstractButton::clicked, this, [this] { save(); });
    confirmButton_ = confirm;

    if (runningOffer != RunningOffer::None) {
        auto* running = new toolkit::Button(bar);
        running->setGeometry(222, 25, 52, 29);
        running->setText(runningOffer == RunningOffer::Start ? tr("开始") : tr("停止"));
        running->setTitleColor(Qt::white);
        running->setFont(toolkit::systemFont(15));
        running->setAccessibleDescription(runningOffer == RunningOffer::Start ? tr("从现在起记录, 直到停止")
                                                                              : tr("停止正在进行的事项"));
        connect(running, &QAbstractButton::clicked, this,
                [this] { runningOffer == RunningOffer::Start ? startRunning() : stopRunning(); });
        runningButton_ = running;
    }
}

int EventEditor::numberOfRowsInSection(toolkit::TableView&, int) { return kRows; }

int EventEditor::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& path) {
    return formRow(path) == FormRow::Description ? 180 : 44;
}

toolkit::TableViewCell* EventEditor::cellForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) {
    auto* cell = table.dequeueReusableCell(QStringLiteral("Cell"));
    if (!cell) cell = new toolkit::TableViewCell(QStringLiteral("Cell"));
    cell->setTextColor(rgb(0x484850));
    cell->clearContentView();
    const FormRow row = formRow(path);
    cell->setAccessory(row == FormRow::Category ? toolkit::TableViewCell::Accessory::DisclosureIndicator
                                                : toolkit::TableViewCell::Accessory::None);
    QWidget* content = cell->contentView();
    if (row != FormRow::Description)
        label(content, QRect(10, 0, 170, 44), Qt::AlignLeft, rgb(0x484850), 16)->setText(tr(kRowTitles[path.row]));

    switch (row) {
    case FormRow::From:
    case FormRow::To: {
        QLabel* time = label(content, QRect(145, 0, 80, 44), Qt::AlignRight, Qt::black, 16);
        const std::optional<model::SlotEdge>& edge = row == FormRow::From ? from_ : to_;
        if (edge) time->setText(toolkit::text(edge->text()));
        auto* clock = new QLabel(content);
        clock->setGeometry(260, 10, 25, 25);
        clock->setScaledContents(true);
        clock->setPixmap(toolkit::imageNamed(QStringLiteral("time.png")));
        clock->show();
        (row == FormRow::From ? fromLabel_ : toLabel_) = time;
        makeChooserRow(time, row == FormRow::From ? tr("开始时间") : tr("结束时间"), tr("按空格键选择时间"));
        break;
    }
    case FormRow::Name: {
        nameField_ = textField(content, tr("输入事项名称", "field"), name_.value_or(startingEvent().name));
        connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& text) { name_ = toolkit::utf8(text); });
        break;
    }
    case FormRow::Category: {
        categoryLabel_ = label(content, QRect(180, 5, 100, 34), Qt::AlignLeft, rgb(0x484850), 16);
        makeChooserRow(categoryLabel_, tr("类别"), tr("按空格键选择类别"));
        if (category_) {
            categoryLabel_->setText(toolkit::text(model::categoryNames::shown(*category_)));
            setTextColor(categoryLabel_, rgb(category_->color()));
        } else {
            categoryLabel_->setText(toolkit::text(model::categoryNames::shown(startingEvent().category)));
        }
        // The row learns its width (less its arrow) once laid out: the name is placed again then.
        content->installEventFilter(this);
        placeCategoryLabel();
        break;
    }
    case FormRow::People: {
        peopleField_ = textField(content, tr("输入事项参与者", "field"), people_.value_or(startingEvent().people));
        connect(peopleField_, &QLineEdit::textEdited, this,
                [this](const QString& text) { people_ = toolkit::utf8(text); });
        break;
    }
    case FormRow::Place: {
        placeField_ = textField(content, tr("输入事项地点", "field"), place_.value_or(startingEvent().place));
        connect(placeField_, &QLineEdit::textEdited, this,
                [this](const QString& text) { place_ = toolkit::utf8(text); });
        break;
    }
    case FormRow::Description: {
        // The whole box is the field: a click anywhere in it puts the caret there.
        auto* text = new QPlainTextEdit(content);
        text->setGeometry(10, 0, 290, heightForRowAtIndexPath(table, path));
        text->setFont(toolkit::systemFont(16));
        text->setFrameShape(QFrame::NoFrame);
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab leaves the description for the next field instead of typing a tab.
        text->setTabChangesFocus(true);
        text->setAccessibleName(tr("事项说明"));
        setTextColor(text, rgb(0x484850));
        text->setPlaceholderText(tr(kDescriptionPrompt));
        text->setPlainText(toolkit::text(description_.value_or(startingEvent().description)));
        connect(text, &QPlainTextEdit::textChanged, this,
                [this, text] { description_ = toolkit::utf8(text->toPlainText()); });
        text->installEventFilter(this);
        text->show();
        descriptionView_ = text;
        break;
    }
    }
    for (QLineEdit* edit : {nameField_.data(), peopleField_.data(), placeField_.data()})
        if (edit && edit->parent() == content) {
            edit->installEventFilter(this);
            connect(edit, &QLineEdit::returnPressed, this, [this, edit] {
                edit->clearFocus();
                formTable_->scrollToTop();
            });
        }
    return cell;
}

void EventEditor::viewDidAppear(bool animated) {
    ui::Screen::viewDidAppear(animated);
    // In the window now: Tab can start at the top of the form.
    chainFields();
}

void EventEditor::chainFields() {
    // Tab follows the form top to bottom, whatever order the table built its
    // rows in, and the first Tab from nowhere lands on the first row.
    QWidget* previous = view();
    for (QWidget* field : std::initializer_list<QWidget*>{fromLabel_, toLabel_, nameField_, categoryLabel_,
                                                          peopleField_, placeField_, descriptionView_}) {
        // A row still being built is not in the window yet; it is chained once a field takes the focus.
        if (!field || field->window() != view()->window()) continue;
        if (previous) QWidget::setTabOrder(previous, field);
        previous = field;
    }
}

bool EventEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && categoryLabel_ && watched == categoryLabel_->parentWidget())
        placeCategoryLabel();
    for (const FormRow row : {FormRow::From, FormRow::To, FormRow::Category})
        if (watched == chooserLabel(row) && chooserRowTakes(row, event)) return true;
    // A field shows its clear button only while it is being edited.
    if (auto* field = qobject_cast<QLineEdit*>(watched);
        field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        field->setClearButtonEnabled(event->type() == QEvent::FocusIn);
    if (event->type() == QEvent::FocusIn) {
        chainFields();
        // Typing takes the pickers off the screen.
        for (SlotTimePicker* picker : {fromPicker_.data(), toPicker_.data()})
            if (picker) picker->hide();
    }
    return ui::Screen::eventFilter(watched, event);
}

QLabel* EventEditor::chooserLabel(FormRow row) const {
    switch (row) {
    case FormRow::From: return fromLabel_;
    case FormRow::To: return toLabel_;
    case FormRow::Category: return categoryLabel_;
    default: return nullptr;
    }
}

void EventEditor::makeChooserRow(QLabel* label, const QString& name, const QString& description) {
    // In Tab's order; Space or Down opens the row's chooser from the keyboard.
    label->setFocusPolicy(Qt::TabFocus);
    label->setAccessibleName(name);
    label->setAccessibleDescription(description);
    label->installEventFilter(this);
}

bool EventEditor::chooserRowTakes(FormRow row, QEvent* event) {
    QLabel* label = chooserLabel(row);
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // Where the keyboard is: the row's label on a light ground.
        const bool focused = event->type() == QEvent::FocusIn;
        label->setAutoFillBackground(focused);
        if (focused) ui::ViewHelpers::setBackgroundColor(label, rgb(0xE4E4EC));
        return false;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Down) return false;
        // Claimed before the form's own keys, then opens the chooser; Return stays ✓.
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            keyboardRow_ = row;
            if (row == FormRow::Category) {
                const toolkit::IndexPath path{0, static_cast<int>(FormRow::Category)};
                showMenu(formTable_->rectForRow(path).translated(
                    formTable_->pos() - QPoint(0, static_cast<int>(formTable_->contentOffset()))));
            } else {
                openPicker(row == FormRow::From);
                (row == FormRow::From ? fromPicker_ : toPicker_)->takeKeyboard();
            }
        }
        return true;
    }
    default: return false;
    }
}

void EventEditor::returnKeyboard(FormRow row) {
    // Chosen from the keyboard: it comes back to the row, to go on with Tab.
    if (keyboardRow_ != row) return;
    keyboardRow_.reset();
    if (QLabel* label = chooserLabel(row)) label->setFocus(Qt::OtherFocusReason);
}

void EventEditor::endEditing() {
    for (QWidget* control : std::initializer_list<QWidget*>{nameField_, peopleField_, placeField_, descriptionView_})
        if (control) control->clearFocus();
    for (SlotTimePicker* picker : {fromPicker_.data(), toPicker_.data()})
        if (picker) picker->hide();
}

void EventEditor::didSelectRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) {
    endEditing();
    table.deselectRow(path, true);
    switch (formRow(path)) {
    case FormRow::From:
        keyboardRow_.reset();
        openPicker(true);
        break;
    case FormRow::To:
        keyboardRow_.reset();
        openPicker(false);
        break;
    case FormRow::Category: {
        keyboardRow_.reset();
        const QRect row =
            table.rectForRow(path).translated(table.pos() - QPoint(0, static_cast<int>(table.contentOffset())));
        showMenu(row);
        break;
    }
    case FormRow::Description: focusDescription(); break;
    default: break;
    }
}

void EventEditor::focusDescription() {
    // A click on the row beside the field: the caret goes after what is written.
    if (!descriptionView_) return;
    descriptionView_->setFocus(Qt::MouseFocusReason);
    descriptionView_->moveCursor(QTextCursor::End);
}

void EventEditor::placeCategoryLabel() {
    if (!categoryLabel_) return;
    // Beside the other fields when it fits, else as far left as the whole name needs, before the row's arrow.
    const int right = categoryLabel_->parentWidget()->width() - 2;
    const int needed = categoryLabel_->fontMetrics().horizontalAdvance(categoryLabel_->text()) + 4;
    const int left = std::min(180, right - needed);
    categoryLabel_->setGeometry(left, 5, right - left, 34);
}

void EventEditor::openPicker(bool start) {
    const int height = BottomChooser::kHeight;
    auto* picker = new SlotTimePicker(QRect(0, view()->height() - height, 320, height), view(),
                                      start ? SlotBoundary::Start : SlotBoundary::End);
    // The wheels open on the time the field shows; an empty end on the half hour after the start.
    if (start)
        picker->showEdge(from_.value_or(model::SlotEdge::dayStart()));
    else
        picker->showEdge(to_.value_or(model::SlotEdge(from_.value_or(model::SlotEdge::dayStart()).index() + 1)));
    picker->setDelegate(this);
    picker->show();
    picker->raise();
    QPointer<SlotTimePicker>& slot = start ? fromPicker_ : toPicker_;
    if (slot) slot->deleteLater();
    slot = picker;
}

void EventEditor::refuseChoice() {
    auto* alert = new toolkit::Alert(tr("温馨提示"), tr("开始时间要早于结束时间"), {}, tr("确定"));
    alert->show();
}

void EventEditor::didChooseBoundary(model::SlotEdge edge, SlotTimePicker* picker) {
    picker->hide();
    picker->deleteLater();
    // A choice is checked against the other time as the form shows it; a
    // refused one changes nothing, so the state stays what the fields show.
    if (picker == fromPicker_) {
        if (to_ && *to_ <= edge) {
            refuseChoice();
            return;
        }
        from_ = edge;
        if (fromLabel_) fromLabel_->setText(toolkit::text(from_->text()));
        returnKeyboard(FormRow::From);
    } else if (picker == toPicker_) {
        if (from_ && *from_ >= edge) {
            refuseChoice();
            return;
        }
        to_ = edge;
        if (toLabel_) toLabel_->setText(toolkit::text(to_->text()));
        returnKeyboard(FormRow::To);
    }
}

void EventEditor::showMenu(const QRect& anchor) {
    PopMenu::showCategoryMenu(view(), anchor, this, [this](PopMenuItem& item) { pushMenuItem(item); });
}

void EventEditor::pushMenuItem(PopMenuItem& item) {
    // The menu shows the categories in the window's language; the store keeps their own names.
    if (const auto chosen = model::categoryNames::named(toolkit::utf8(item.title()))) category_ = chosen;
    if (categoryLabel_) {
        categoryLabel_->setText(item.title());
        setTextColor(categoryLabel_, rgb(category_.value_or(model::Category()).color()));
        placeCategoryLabel();
    }
    formTable_->scrollToTop();
    returnKeyboard(FormRow::Category);
}

bool EventEditor::save() {
    const model::EventRecorder::EventDraft recorded = draft();
    model::EventRecorder::Result result;
    try {
        result = model::EventRecorder::recordEvent(model::EventStore::instance(), platform::Preferences::standard(),
                                                   recorded, cal::now());
    } catch (const model::StoreError& error) {
        // A store that refuses is worth more than a passing notice: it names the file and the reason.
        showAlert(toolkit::text(error.what()));
        return false;
    }
    if (result.outcome == model::EventRecorder::Outcome::StartNotBeforeEnd) {
        refuseChoice();
        return false;
    }
    if (!result.saved()) {
        showNotice(toolkit::text(model::EventRecorder::message(result.outcome, recorded.category.storedName())));
        return false;
    }
    if (!fromDayList && onSaved) onSaved();
    cancel();
    return true;
}

void EventEditor::startRunning() {
    // The times are now's; the texts the form's, as ✓ would save them.
    const model::EventRecorder::EventDraft form = this->draft();
    model::RunningRecord::Draft draft;
    draft.name = form.name;
    draft.category = form.category;
    draft.people = form.people;
    draft.place = form.place;
    draft.description = form.description;
    const model::Moment now = cal::now();
    model::RunningRecord::StartResult result;
    try {
        result = model::RunningRecord::start(model::EventStore::instance(), platform::Preferences::standard(), draft,
                                             now, now);
    } catch (const model::StoreError& error) {
        showAlert(toolkit::text(error.what()));
        return;
    }
    if (!result.done()) {
        showNotice(toolkit::text(model::RunningRecord::message(result.outcome, draft.category.storedName())));
        return;
    }
    if (!fromDayList && onSaved) onSaved();
    cancel();
}

void EventEditor::stopRunning() {
    const model::Moment now = cal::now();
    try {
        model::RunningRecord::stop(model::EventStore::instance(), platform::Preferences::standard(), now, now);
    } catch (const model::StoreError& error) {
        showAlert(toolkit::text(error.what()));
        return;
    }
    // Stopped here or already elsewhere: either way nothing runs any more.
    if (!fromDayList && onSaved) onSaved();
    cancel();
}

void EventEditor::cancel() { dismissViewController(true); }

}  // namespace tolvane::recording
