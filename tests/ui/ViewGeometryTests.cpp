/*
 * Checks the free functions that read or change one part of a widget's frame, and the ones that
 * act on a widget's direct children. Frame tests start from a widget at (10, 20) sized 30 × 40 and
 * compare the whole resulting geometry, so a change that disturbs any other part fails.
 */
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

#include "ui/ViewGeometry.h"

namespace tolvane::ui {
namespace {

TEST(ViewGeometry, ReadsThePartsOfTheFrame) {
    QWidget view;
    view.setGeometry(10, 20, 30, 40);
    EXPECT_EQ(x(&view), 10);
    EXPECT_EQ(y(&view), 20);
    EXPECT_EQ(width(&view), 30);
    EXPECT_EQ(height(&view), 40);
    // endX is x plus width (10 + 30) and endY is y plus height (20 + 40).
    EXPECT_EQ(endX(&view), 40);
    EXPECT_EQ(endY(&view), 60);
}

TEST(ViewGeometry, EachChangeTouchesOnlyItsPart) {
    struct Case {
        const char* name;
        // Captureless lambdas convert to this plain function pointer.
        void (*change)(QWidget*);
        QRect expected;
    };
    const Case cases[] = {
        {"horizonMove", [](QWidget* v) { horizonMove(v, -4); }, QRect(6, 20, 30, 40)},
        {"verticalMove", [](QWidget* v) { verticalMove(v, 7); }, QRect(10, 27, 30, 40)},
        {"setWidth", [](QWidget* v) { setWidth(v, 99); }, QRect(10, 20, 99, 40)},
        {"setHeight", [](QWidget* v) { setHeight(v, 5); }, QRect(10, 20, 30, 5)},
        {"setOriginX", [](QWidget* v) { setOriginX(v, 0); }, QRect(0, 20, 30, 40)},
        {"setOriginY", [](QWidget* v) { setOriginY(v, 100); }, QRect(10, 100, 30, 40)},
        {"setOriginWithX", [](QWidget* v) { setOriginWithX(v, 1, 2); }, QRect(1, 2, 30, 40)},
    };
    for (const auto& c : cases) {
        // A fresh view for each case keeps the changes from accumulating.
        QWidget view;
        view.setGeometry(10, 20, 30, 40);
        c.change(&view);
        EXPECT_EQ(view.geometry(), c.expected) << c.name;
    }
}

TEST(ViewGeometry, SubViewOffsetMovesEveryDirectSubview) {
    QWidget view;
    auto* a = new QWidget(&view);
    auto* b = new QWidget(&view);
    auto* grandchild = new QWidget(b);
    a->move(0, 0);
    b->move(10, 10);
    grandchild->move(3, 3);
    // Only direct children move; the grandchild keeps (3, 3) because its position is relative to
    // b, which moved with it.
    subViewOffset(&view, QPoint(5, -2));
    EXPECT_EQ(a->pos(), QPoint(5, -2));
    EXPECT_EQ(b->pos(), QPoint(15, 8));
    EXPECT_EQ(grandchild->pos(), QPoint(3, 3));
}

TEST(ViewGeometry, RemoveAllSubviewsTakesThemAllLastFirst) {
    QWidget view;
    QList<QString> gone;
    for (const char* name : {"first", "second", "third"}) {
        auto* child = new QLabel(&view);
        child->setObjectName(QString::fromLatin1(name));
        // The name is copied when connecting, so the lambda never reads from the child while it is
        // being destroyed.
        QObject::connect(child, &QObject::destroyed, [&gone, n = child->objectName()] { gone.append(n); });
    }
    QPixmap image(4, 4);
    image.fill(Qt::red);
    view.findChild<QLabel*>(QStringLiteral("second"))->setPixmap(image);
    removeAllSubviews(&view);
    EXPECT_TRUE(view.findChildren<QWidget*>().isEmpty());
    // Children are destroyed in the reverse of their creation order.
    EXPECT_EQ(gone, (QList<QString>{"third", "second", "first"}));
}

}  // namespace
}  // namespace tolvane::ui
