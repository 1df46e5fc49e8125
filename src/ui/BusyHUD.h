#pragma once

#include <QTimer>
#include <QWidget>

namespace tolvane::ui {

// A busy indicator laid over a whole view: a black panel in the middle with a
// spinning wheel, no text, nothing dimmed.
class BusyHUD : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 20;
    static constexpr int kIndicatorSize = 37;

    static BusyHUD* showHUDAddedTo(QWidget* view, bool animated);
    // Hides every indicator on the view and removes each once hidden; answers how many there were.
    static int hideAllHUDsForView(QWidget* view, bool animated);

    // The dark panel, centred in the indicator.
    QRect panelRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit BusyHUD(QWidget* view);
    void hide(bool animated);

    QTimer spin_;
    int phase_ = 0;
    bool hiding_ = false;
};

}  // namespace tolvane::ui
