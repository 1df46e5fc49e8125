#pragma once

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QWidget>

namespace tolvane::toolkit {

// A view larger than its frame, moved about by dragging it like a finger or by
// the wheel: the phone's scroll view. Its content lives in contentView(), a
// widget of contentSize() placed at minus the content offset.
//
// It scrolls along an axis only where the content is larger than the frame, so
// a grid as tall as its frame and wider scrolls sideways only. With bouncing on
// (the default) a drag pulls the content past its edges with resistance and it
// springs back on release; with bouncing off the content stops at its edges.
// A drag that starts on a button or a label inside still scrolls; a mostly
// crosswise drag is left to what lies inside (a table scrolling up and down).
class ScrollView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kEdgeResistance = 0.5;
    static constexpr int kDragStartDistance = 10;

    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    QWidget* contentView() const { return content_; }

    void setContentSize(const QSize& size);
    QSize contentSize() const { return contentSize_; }
    QPoint contentOffset() const { return offset_; }
    // Kept within the content unless bouncing pulled it past an edge.
    void setContentOffset(QPoint offset, bool animated = false);

    void setBounces(bool bounces) { bounces_ = bounces; }
    bool bounces() const { return bounces_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    bool isDragging() const { return dragging_; }

    // The largest offset along each axis (0 where the content fits).
    QPoint maximumOffset() const;

Q_SIGNALS:
    // Every change of the content offset, by dragging, the wheel or by code.
    void didScroll(QPoint offset);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool scrollsHorizontally() const { return contentSize_.width() > width(); }
    bool scrollsVertically() const { return contentSize_.height() > height(); }
    QPoint clamped(QPoint offset) const;
    QPointF resisted(QPointF raw) const;
    void applyOffset(QPoint offset);
    void beginDrag();
    void dragTo(QPointF pointer);
    void springBack();

    QWidget* content_;
    QSize contentSize_;
    QPoint offset_;
    bool bounces_ = true;
    bool scrollEnabled_ = true;

    // The pointer: a press anywhere over the view, by way of its content's widgets too.
    bool tracking_ = false;
    bool declined_ = false;  // this press moved crosswise first: not ours
    bool dragging_ = false;
    bool cancelling_ = false;
    QPointF pressGlobal_;
    quint64 pressTimestamp_ = 0;
    QPointer<QWidget> pressReceiver_;
    QPoint dragStartOffset_;
    unsigned scrollGeneration_ = 0;
};

}  // namespace tolvane::toolkit
