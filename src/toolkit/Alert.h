#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

namespace tolvane::toolkit {

// A modal alert over the key window: a title, a message and buttons. The cancel
// button has index 0 and the other buttons follow from 1; the delegate hears
// which one was clicked, then the alert goes away.
class Alert : public QWidget {
    Q_OBJECT
public:
    using Delegate = std::function<void(Alert& alert, int buttonIndex)>;

    Alert(const QString& title, const QString& message, Delegate delegate, const QString& cancelButton,
          const QStringList& otherButtons = {});

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const QString& title() const { return title_; }
    const QString& message() const { return message_; }
    const QStringList& buttonTitles() const { return buttons_; }

    // Shows the alert over the key window; the window owns it from then on.
    void show();
    // What a tap on a button does (tests tap through this too).
    void clickButton(int index);

Q_SIGNALS:
    void clicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect boxRect() const;
    QRect buttonRect(int index) const;
    int messageHeight() const;

    QString title_, message_;
    QStringList buttons_;
    Delegate delegate_;
    int tag_ = 0;
};

}  // namespace tolvane::toolkit
