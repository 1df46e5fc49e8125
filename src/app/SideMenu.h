#pragma once

#include <QAbstractButton>
#include <array>

namespace tolvane::app {

class SideMenuButton;
class SideMenuDelegate;

// The side menu: a panel of four entries over a dimmed screen. Choosing an
// entry reports it and leaves the menu open; a tap on the dimmed area is the
// owner's to handle (clicked()).
class SideMenu : public QAbstractButton {
    Q_OBJECT
public:
    // In the order the panel shows them.
    enum class Entry { Goals, Settings, About, Feedback };
    Q_ENUM(Entry)
    static constexpr std::size_t kEntryCount = 4;

    explicit SideMenu(QWidget* parent = nullptr);

    void setDelegate(SideMenuDelegate* delegate) { delegate_ = delegate; }
    SideMenuButton* entry(Entry which) const { return entries_.at(static_cast<std::size_t>(which)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SideMenuDelegate* delegate_ = nullptr;
    std::array<SideMenuButton*, kEntryCount> entries_{};
};

// Hears which entry of the side menu was chosen.
class SideMenuDelegate {
public:
    virtual ~SideMenuDelegate() = default;
    virtual void sideMenuDidChoose(SideMenu::Entry entry) = 0;
};

}  // namespace tolvane::app
