#pragma once

#include <QAbstractButton>
#include <array>

namespace tolvane::app {

class SideMenuButton;

// Hears which entry of the side menu was chosen.
class SideMenuDelegate {
public:
    virtual ~SideMenuDelegate() = default;
    virtual void didClickedIndex(int index) = 0;
};

// The side menu: a panel of four entries over a dimmed screen. Choosing an
// entry reports its index and leaves the menu open; a tap on the dimmed area
// is the owner's to handle (clicked()).
class SideMenu : public QAbstractButton {
    Q_OBJECT
public:
    explicit SideMenu(QWidget* parent = nullptr);

    void setDelegate(SideMenuDelegate* delegate) { delegate_ = delegate; }
    SideMenuButton* entry(int index) const { return entries_.at(static_cast<std::size_t>(index)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void btnClicked(SideMenuButton* entry);

    SideMenuDelegate* delegate_ = nullptr;
    std::array<SideMenuButton*, 4> entries_{};
};

}  // namespace tolvane::app
