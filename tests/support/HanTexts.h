/*
 * Collects, for tests, every Han-script text shown by visible widgets in the application's
 * top-level windows. visibleHanTexts walks each visible window and its descendants and reads the
 * texts of the widget kinds it knows. It keeps those that hasHan accepts and formats each with
 * describe, so a failing check can name the widget, its place and its text.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "toolkit/Alert.h"
#include "toolkit/PickerView.h"
#include "toolkit/TableViewCell.h"

namespace tolvane::testsupport {

inline bool hasHan(const QString& text) {
    for (int i = 0; i < text.size(); ++i) {
        // A surrogate pair is joined into one code point, so Han characters outside the basic
        // plane are found; a lone high surrogate at the end is tested as itself.
        const char32_t code = text.at(i).isHighSurrogate() && i + 1 < text.size()
                                  ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                  : text.at(i).unicode();
        if (QChar::script(code) == QChar::Script_Han) return true;
    }
    return false;
}

// "QLabel "name" at (x, y) in ParentClass: "text"": enough to find the widget.
inline std::string describe(const QWidget* widget, const char* what, const QString& text) {
    const QWidget* parent = widget->parentWidget();
    // The position is relative to the top-level window; for a top-level widget, window() is the
    // widget itself, giving (0, 0).
    const QPoint at = widget->window() ? widget->mapTo(widget->window(), QPoint()) : widget->pos();
    return std::string(widget->metaObject()->className()) + " " + what +
           (widget->objectName().isEmpty() ? "" : " \"" + widget->objectName().toStdString() + "\"") + " at (" +
           std::to_string(at.x()) + ", " + std::to_string(at.y()) + ")" +
           (parent ? std::string(" in ") + parent->metaObject()->className() : "") + ": \"" + text.toStdString() + "\"";
}

// Every text with a Han character that a visible widget of the application
// shows: labels, buttons, placeholders, plain text views, window titles,
// alerts, table cells and the rows of the wheels around their chosen row.
// Texts the user typed (a line edit's own text) are left out.
inline std::vector<std::string> visibleHanTexts() {
    std::vector<std::string> found;
    const auto check = [&found](const QWidget* widget, const char* what, const QString& text) {
        if (hasHan(text)) found.push_back(describe(widget, what, text));
    };
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        check(top, "window title", top->windowTitle());
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        // findChildren leaves out the window itself, so it is prepended to have its own texts
        // checked too.
        widgets.prepend(top);
        for (QWidget* widget : widgets) {
            // isVisible is false when any ancestor is hidden, so texts in hidden subtrees are
            // skipped.
            if (!widget->isVisible()) continue;
            if (auto* label = qobject_cast<QLabel*>(widget)) check(widget, "text", label->text());
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) check(widget, "text", button->text());
            if (auto* field = qobject_cast<QLineEdit*>(widget)) check(widget, "placeholder", field->placeholderText());
            if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
                check(widget, "text", edit->toPlainText());
                check(widget, "placeholder", edit->placeholderText());
            }
            if (auto* cell = qobject_cast<toolkit::TableViewCell*>(widget)) check(widget, "cell text", cell->text());
            if (auto* alert = qobject_cast<toolkit::Alert*>(widget)) {
                check(widget, "alert title", alert->title());
                check(widget, "alert message", alert->message());
                for (const QString& button : alert->buttonTitles()) check(widget, "alert button", button);
            }
            if (auto* picker = qobject_cast<toolkit::PickerView*>(widget)) {
                for (int component = 0; component < picker->numberOfComponents(); ++component) {
                    // A picker with no selection (a negative row) is read as if row 0 were chosen.
                    const int chosen = std::max(0, picker->selectedRow(component));
                    const int rows = picker->numberOfRowsInComponent(component);
                    // Checks up to three rows on either side of the chosen one, clamped to the
                    // component: with chosen 1 and 10 rows, rows 0 to 4.
                    for (int row = std::max(0, chosen - 3); row < std::min(rows, chosen + 4); ++row)
                        check(widget, "wheel row", picker->titleForRow(row, component));
                }
            }
        }
    }
    return found;
}

}  // namespace tolvane::testsupport
