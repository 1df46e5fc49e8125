#pragma once

#include <QDir>
#include <QString>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "toolkit/PickerView.h"

// A person's hand on a wheel picker: a finger on the band, moved a few pixels
// at a time, held still before lifting (so the wheel does not fly on). The
// moves are 16 ms apart on the events' own clock; nothing waits for real time.
namespace tolvane::testsupport {

inline constexpr int kStepPixels = 4;
inline constexpr int kStepMs = 16;
inline constexpr int kHoldMs = 300;

// Where the finger goes down on a component's wheel: on the band.
inline QPoint bandPoint(toolkit::PickerView* picker, int component) {
    return QPoint(picker->rectForComponent(component).center().x(), picker->height() / 2);
}

inline QString titleInBand(toolkit::PickerView* picker, int component) {
    return picker->titleForRow(picker->rowInSelectionBand(component), component);
}

// Drags the wheel by `pixels` in one stroke (negative: upwards, bringing later rows in).
inline void dragWheelBy(toolkit::PickerView* picker, int component, int pixels) {
    QPoint at = bandPoint(picker, component);
    QTest::mousePress(picker, Qt::LeftButton, {}, at);
    const int direction = pixels < 0 ? -1 : 1;
    for (int moved = 0; moved < std::abs(pixels);) {
        const int step = std::min(kStepPixels, std::abs(pixels) - moved);
        moved += step;
        at.ry() += direction * step;
        QTest::mouseMove(picker, at, kStepMs);
    }
    QTest::mouseRelease(picker, Qt::LeftButton, {}, at, kHoldMs);
}

// Turns a wheel, stroke after stroke, until `title` is in the band, then lets
// go. Which way to turn is what the person sees: the title lies above or below.
// Answers whether the wheel stayed on it.
inline bool dragWheelTo(toolkit::PickerView* picker, int component, const QString& title) {
    int wanted = -1;
    for (int row = 0; row < picker->numberOfRowsInComponent(component); ++row)
        if (picker->titleForRow(row, component) == title) wanted = row;
    if (wanted < 0) return false;
    const int margin = 12;
    bool reached = titleInBand(picker, component) == title;
    for (int strokes = 0; !reached && strokes < 100; ++strokes) {
        const bool up = wanted > picker->rowInSelectionBand(component);
        QPoint at(bandPoint(picker, component).x(), up ? picker->height() - margin : margin);
        QTest::mousePress(picker, Qt::LeftButton, {}, at);
        while (!reached && at.y() >= margin && at.y() <= picker->height() - margin) {
            at.ry() += up ? -kStepPixels : kStepPixels;
            QTest::mouseMove(picker, at, kStepMs);
            reached = titleInBand(picker, component) == title;
        }
        QTest::mouseRelease(picker, Qt::LeftButton, {}, at, kHoldMs);
    }
    // A row that cannot be chosen sends the wheel back: then the answer is no.
    return picker->titleForRow(picker->selectedRow(component), component) == title;
}

// Saves what a widget drew for people to look at.
inline void savePicture(QWidget* widget, const QString& name) {
    QDir().mkpath(QStringLiteral(TOLVANE_TEST_OUTPUT));
    widget->grab().save(QStringLiteral(TOLVANE_TEST_OUTPUT "/") + name);
}

}  // namespace tolvane::testsupport
