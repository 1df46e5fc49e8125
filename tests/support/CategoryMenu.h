/*
 * Opens the event editor's category menu by clicking the form cell at section 0, row 3. It then
 * clicks the visible menu button whose tag equals the index of the item titled with the category.
 * Failed ASSERTs return early from the helper, and an unmatched category ends in FAIL.
 */
#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "recording/EventEditor.h"
#include "recording/PopMenuItem.h"
#include "recording/PopMenuView.h"
#include "toolkit/Button.h"
#include "toolkit/TableView.h"

namespace tolvane::testsupport {

// Opens the editor's category menu (form row 3) and taps the category in it, as a person does.
inline void chooseCategory(QWidget* window, recording::EventEditor* editor, const QString& category) {
    ASSERT_TRUE(editor);
    QWidget* row = editor->formTable()->cellForRow({0, 3});
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->rect().center());
    auto* menu = window->findChild<recording::PopMenuView*>();
    ASSERT_TRUE(menu);
    int index = -1;
    // With duplicate titles the last match wins; with none, index stays -1.
    for (std::size_t i = 0; i < menu->menuItems().size(); ++i)
        if (menu->menuItems()[i]->title() == category) index = static_cast<int>(i);
    for (auto* button : menu->findChildren<toolkit::Button*>())
        if (button->tag() == index && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            return;
        }
    FAIL() << "no menu item " << category.toStdString();
}

}  // namespace tolvane::testsupport
