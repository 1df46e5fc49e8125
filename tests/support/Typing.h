#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

namespace tolvane::testsupport {

// Types text into a focused field as a person would: Latin text key by key,
// Chinese text as an input method commits it.
inline void typeText(QWidget* field, const QString& text) {
    field->setFocus();
    bool latin = true;
    for (QChar c : text) latin = latin && c.unicode() < 0x80;
    if (latin) {
        QTest::keyClicks(field, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
}

}  // namespace tolvane::testsupport
