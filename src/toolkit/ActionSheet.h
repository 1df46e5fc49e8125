#pragma once

#include <QWidget>
#include <functional>

namespace tolvane::toolkit {

// A sheet that slides up from the bottom of the key window over a dimmed
// backdrop and carries whatever its owner adds to container(). Its height is
// set by its title's line count (room for the controls), as the screens ask.
class ActionSheet : public QWidget {
    Q_OBJECT
public:
    explicit ActionSheet(const QString& title);

    QWidget* container() const { return sheet_; }
    int sheetHeight() const;

    // Escape dismisses it with kCancelIndex, choosing nothing.
    static constexpr int kCancelIndex = -1;

    void showInWindow();
    void dismissWithClickedButtonIndex(int index, bool animated);

Q_SIGNALS:
    void dismissed(int buttonIndex);

private:
    QWidget* sheet_;
    int lines_;
};

}  // namespace tolvane::toolkit
