#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

namespace tolvane::toolkit {

// Recognises a press held still on a widget: recognized() fires once, when the
// press has lasted long enough, and the release that follows is swallowed so
// that it does not count as a tap as well.
class LongPress : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinimumPressMs = 500;
    static constexpr int kAllowableMovement = 10;

    explicit LongPress(QWidget* target);

Q_SIGNALS:
    void recognized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer timer_;
    QPoint origin_;
    bool fired_ = false;
};

}  // namespace tolvane::toolkit
