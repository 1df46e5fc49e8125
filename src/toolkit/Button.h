#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

namespace tolvane::toolkit {

// A custom button as the screens describe them: an optional background colour
// and background image stretched over the frame, an optional image centred,
// and a title. clicked() is touch-up-inside; pressed() is touch-down.
class Button : public QAbstractButton {
    Q_OBJECT
public:
    explicit Button(QWidget* parent = nullptr);

    void setBackgroundColor(const QColor& color);
    void setBackgroundImage(const QPixmap& image);
    void setImage(const QPixmap& image);
    void setImageOpacity(double opacity);
    void setTitleColor(const QColor& color);
    void setTitleLeftInset(int inset);
    void setCornerRadius(double radius);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_ = Qt::transparent;
    QPixmap backgroundImage_;
    QPixmap image_;
    double imageOpacity_ = 1.0;
    QColor titleColor_ = Qt::black;
    int titleLeftInset_ = 0;
    double cornerRadius_ = 0;
    int tag_ = 0;
};

}  // namespace tolvane::toolkit
