#pragma once

#include <QPoint>
#include <QString>

namespace tolvane::ui {

// A short notice that shows over the key window and fades by itself.
// Gravity codes: 1000001 top, 1000002 bottom, 1000003 centre.
class Toast {
public:
    static constexpr int kGravityTop = 1000001;
    static constexpr int kGravityBottom = 1000002;
    static constexpr int kGravityCenter = 1000003;

    static Toast makeText(const QString& text);

    Toast& setDuration(int milliseconds);
    Toast& setGravity(int gravity);
    Toast& setGravity(int gravity, int offsetLeft, int offsetTop);
    Toast& setPostion(const QPoint& position);
    void show();

    const QString& text() const { return text_; }

private:
    explicit Toast(QString text);
    QString text_;
    int duration_;
    int gravity_;
    QPoint position_;
    int offsetLeft_ = 0, offsetTop_ = 0;
};

}  // namespace tolvane::ui
