#pragma once

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace tolvane::recording {

// One entry of the popup menu. The target is held weakly: once it is gone the
// entry can no longer be chosen, so a menu left open never calls into a closed screen.
class PopMenuItem {
public:
    using Action = std::function<void(PopMenuItem&)>;

    static std::shared_ptr<PopMenuItem> menuItem(const QString& title, const QPixmap& image, QObject* target,
                                                 Action action);
    // The same on a coloured row.
    static std::shared_ptr<PopMenuItem> menuItem(const QString& title, const QPixmap& image, QObject* target,
                                                 const QColor& backgroundColor, Action action);

    PopMenuItem(QString title, QPixmap image, QObject* target, Action action);

    const QString& title() const { return title_; }
    const QPixmap& image() const { return image_; }
    QObject* target() const { return target_.data(); }
    const Action& action() const { return action_; }
    // Title colour; invalid means black.
    QColor foreColor() const { return foreColor_; }
    void setForeColor(const QColor& color) { foreColor_ = color; }
    // Row background; invalid means clear.
    QColor backColor() const { return backColor_; }
    void setBackColor(const QColor& color) { backColor_ = color; }
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; }

    bool enabled() const;
    // Calls the action with this item on the main thread, waiting for it, while the target exists.
    void performAction();
    // "<PopMenuItem #0x… title>", for the log.
    QString description() const;

private:
    QString title_;
    QPixmap image_;
    QPointer<QObject> target_;
    Action action_;
    QColor foreColor_;
    QColor backColor_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};

}  // namespace tolvane::recording
