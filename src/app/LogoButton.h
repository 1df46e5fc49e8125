#pragma once

#include <QAbstractButton>

namespace tolvane::app {

// The logo at the left of the main screen's bar; a tap opens or closes the side menu.
class LogoButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LogoButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tolvane::app
