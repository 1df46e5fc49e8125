#pragma once

#include <QAbstractButton>
#include <array>

namespace tolvane::app {

class QDMenuButton;

// Hears which entry of the side menu was chosen.
class QDMenuViewDelegate {
public:
    virtual ~QDMenuViewDelegate() = default;
    virtual void didClickedIndex(int index) = 0;
};

// The side menu: a panel of four entries over a dimmed screen. Choosing an
// entry reports its index and leaves the menu open; a tap on the dimmed area
// is the owner's to handle (clicked()).
class QDMenuView : public QAbstractButton {
    Q_OBJECT
public:
    explicit QDMenuView(QWidget* parent = nullptr);

    void setDelegate(QDMenuViewDelegate* delegate) { delegate_ = delegate; }
    QDMenuButton* entry(int index) const { return entries_.at(static_cast<std::size_t>(index)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void btnClicked(QDMenuButton* entry);

    QDMenuViewDelegate* delegate_ = nullptr;
    std::array<QDMenuButton*, 4> entries_{};
};

}  // namespace tolvane::app
