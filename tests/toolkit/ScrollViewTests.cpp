#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "support/Finger.h"
#include "toolkit/Button.h"
#include "toolkit/ScrollView.h"
#include "toolkit/TableView.h"

namespace tolvane::toolkit {
namespace {

using test_support::Finger;

// A grid-like content: as tall as the view, four times as wide, with a button on it.
struct Wide {
    QWidget window;
    ScrollView* scroll = new ScrollView(&window);
    Button* button = new Button(scroll->contentView());
    int taps = 0;

    Wide() {
        window.resize(320, 400);
        scroll->setGeometry(0, 0, 320, 400);
        scroll->setContentSize(QSize(1280, 400));
        button->setGeometry(100, 100, 60, 60);
        QObject::connect(button, &QAbstractButton::clicked, [this] { ++taps; });
        window.show();
    }
};

// A wheel turned over the middle of a widget: the event goes up until a widget takes it.
void turnWheel(QWidget* under, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPoint global = under->mapToGlobal(under->rect().center());
    for (QWidget* target = under; target; target = target->parentWidget()) {
        const QPointF at = target->mapFromGlobal(global);
        QWheelEvent event(at, global, QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        event.ignore();
        QApplication::sendEvent(target, &event);
        if (event.isAccepted()) return;
    }
}

TEST(ScrollView, ADragSidewaysMovesTheContentAndNeverPastItsEdgesWithoutBounce) {
    Wide w;
    w.scroll->setBounces(false);
    QSignalSpy scrolled(w.scroll, &ScrollView::didScroll);
    Finger finger(&w.window);
    // Started on the button: the drag scrolls, and the button does not fire.
    finger.drag(QPoint(130, 130), QPoint(30, 140));
    EXPECT_EQ(w.scroll->contentOffset(), QPoint(100, 0));
    EXPECT_EQ(w.scroll->contentView()->pos(), QPoint(-100, 0));
    EXPECT_EQ(w.taps, 0);
    EXPECT_FALSE(scrolled.isEmpty());
    // Pulled past the left edge it stops there, even while the finger is down.
    finger.press(QPoint(20, 300));
    finger.moveTo(QPoint(300, 300));
    EXPECT_EQ(w.scroll->contentOffset(), QPoint(0, 0));
    finger.release();
    EXPECT_EQ(w.scroll->contentOffset(), QPoint(0, 0));
    // And past the right one.
    w.scroll->setContentOffset(QPoint(900, 0));
    EXPECT_EQ(w.scroll->contentOffset(), QPoint(900, 0));
    finger.drag(QPoint(300, 300), QPoint(10, 300));
    EXPECT_EQ(w.scroll->contentOffset(), w.scroll->maximumOffset());
    EXPECT_EQ(w.scroll->maximumOffset(), QPoint(960, 0));
}

TEST(ScrollView, WithBounceAnEdgeGivesWayHalfAsFarAndSpringsBack) {
    Wide w;
    Finger finger(&w.window);
    finger.press(QPoint(20, 300));
    finger.moveTo(QPoint(120, 300));
    EXPECT_EQ(w.scroll->contentOffset(), QPoint(-50, 0));
    finger.release();
    EXPECT_EQ(w.scroll->contentOffset(), QPoint(0, 0));  // animations are off in the tests
}

TEST(ScrollView, UpAndDownIsLeftToWhatLiesInside) {
    Wide w;
    Finger finger(&w.window);
    finger.drag(QPoint(200, 300), QPoint(195, 100));
    EXPECT_EQ(w.scroll->contentOffset(), QPoint(0, 0));
    // A tap is a tap.
    finger.tap(QPoint(130, 130));
    EXPECT_EQ(w.taps, 1);
}

TEST(ScrollView, ATableInsideScrollsUpAndDownWhileTheViewScrollsSideways) {
    QWidget window;
    window.resize(320, 400);
    auto* scroll = new ScrollView(&window);
    scroll->setGeometry(0, 0, 320, 400);
    scroll->setContentSize(QSize(1000, 400));
    scroll->setBounces(false);
    auto* table = new TableView(TableView::Style::Plain, scroll->contentView());
    table->setGeometry(0, 0, 1000, 400);
    struct Rows : TableViewDataSource {
        int numberOfRowsInSection(TableView&, int) override { return 40; }
        TableViewCell* cellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
            auto* cell = t.dequeueReusableCell(QStringLiteral("r"));
            if (!cell) cell = new TableViewCell(QStringLiteral("r"));
            cell->setText(QString::number(p.row));
            return cell;
        }
    } rows;
    table->setDataSource(&rows);
    window.show();
    table->reloadData();

    Finger finger(&window);
    finger.drag(QPoint(200, 300), QPoint(198, 100));
    EXPECT_EQ(table->contentOffset(), 200);
    EXPECT_EQ(scroll->contentOffset(), QPoint(0, 0));
    finger.drag(QPoint(300, 200), QPoint(100, 205));
    EXPECT_EQ(scroll->contentOffset(), QPoint(200, 0));
    EXPECT_EQ(table->contentOffset(), 200);

    // A wheel turned sideways, or with Shift held, passes the table by.
    turnWheel(table, QPoint(-120, 0));
    EXPECT_EQ(scroll->contentOffset(), QPoint(240, 0));
    turnWheel(table, QPoint(0, 120), Qt::ShiftModifier);
    EXPECT_EQ(scroll->contentOffset(), QPoint(200, 0));
    EXPECT_EQ(table->contentOffset(), 200);
    turnWheel(table, QPoint(0, -120));
    EXPECT_EQ(table->contentOffset(), 240);
}

TEST(ScrollView, ContentThatFitsDoesNotMove) {
    Wide w;
    w.scroll->setContentSize(QSize(320, 400));
    Finger finger(&w.window);
    finger.drag(QPoint(300, 300), QPoint(10, 300));
    EXPECT_EQ(w.scroll->contentOffset(), QPoint(0, 0));
    // A content made narrower brings the offset back within it.
    w.scroll->setContentSize(QSize(1280, 400));
    w.scroll->setContentOffset(QPoint(900, 0));
    w.scroll->setContentSize(QSize(655, 400));
    EXPECT_EQ(w.scroll->contentOffset(), QPoint(335, 0));
}

}  // namespace
}  // namespace tolvane::toolkit
