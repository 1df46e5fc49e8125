#pragma once

#include <QAbstractButton>
#include <QLabel>

namespace tolvane::app {

// One entry of the side menu: an image above its title.
class SideMenuButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SideMenuButton(QWidget* parent = nullptr);

    void setMenuImageName(const QString& name);
    void setMenuTitle(const QString& title);
    const QString& menuTitle() const { return menuTitle_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* menuImageView_;
    QLabel* menuTitleLabel_;
    QString menuTitle_;
};

}  // namespace tolvane::app
