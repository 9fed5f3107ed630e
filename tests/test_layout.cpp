// SPDX-License-Identifier: GPL-3.0-or-later
// The screens' vocabulary puts widgets where a person describing the screen
// would: a column packs from the top and leaves what is left below, unless a
// widget fills it; a row packs from both edges, leaves the free width between
// them, and gives it to the widgets that expand or to the one in the middle.

#include "app/layout.h"

#include <QWidget>
#include <QtTest>

namespace {

// A widget that asks for a set size and may grow.
class Block : public QWidget {
public:
    explicit Block(QSize size) : wanted(size) {}
    QSize sizeHint() const override { return wanted; }

private:
    QSize wanted;
};

Block* block(int width = 50, int height = 20) {
    return new Block(QSize(width, height));
}

// Lays `host` out at 400 x 300.
void lay_out(QWidget& host) {
    host.resize(400, 300);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
}

}  // namespace

class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void a_row_leaves_the_free_width_between_its_sides() {
        QWidget host;
        layout::Row row(&host);
        auto* first = row.left(block(), {10, 0});
        auto* second = row.left(block());
        auto* last = row.right(block(), {0, 10});
        auto* before_last = row.right(block());
        lay_out(host);
        QCOMPARE(first->geometry().left(), 10);
        QCOMPARE(second->geometry().left(), 60);
        QCOMPARE(last->geometry().right(), 389);
        QCOMPARE(before_last->geometry().right(), 339);
        QCOMPARE(first->width(), 50);
    }

    void widgets_that_expand_share_the_free_width() {
        QWidget host;
        layout::Row row(&host);
        auto* left = row.left(block(), {}, {}, true);
        auto* right = row.right(block(), {}, {}, true);
        lay_out(host);
        QCOMPARE(left->geometry(), QRect(0, 0, 200, 300));
        QCOMPARE(right->geometry(), QRect(200, 0, 200, 300));
    }

    void the_middle_one_is_centred_in_the_free_width() {
        QWidget host;
        layout::Row row(&host);
        row.left(block(100));
        auto* middle = row.middle(block());
        row.right(block(20));
        lay_out(host);
        // 100 to 380 free: its centre at 240, at its own size.
        QCOMPARE(middle->geometry(), QRect(215, 140, 50, 20));
    }

    void a_column_leaves_the_height_left_over_below() {
        QWidget host;
        layout::Column column(&host);
        auto* top = column.add(block(), layout::Place::left, 0, {5, 0});
        auto* next = column.add(block(), layout::Place::across);
        lay_out(host);
        QCOMPARE(top->geometry(), QRect(0, 5, 50, 20));
        QCOMPARE(next->geometry(), QRect(0, 25, 400, 20));
    }

    void a_widget_that_fills_takes_the_height_left_over() {
        QWidget host;
        layout::Column column(&host);
        column.add(block(), layout::Place::across);
        auto* filler = column.add(block(), layout::Place::fill, 0, {0, 10});
        auto* bottom = column.add(block(), layout::Place::right);
        lay_out(host);
        QCOMPARE(filler->geometry(), QRect(0, 20, 400, 250));
        QCOMPARE(bottom->geometry(), QRect(350, 280, 50, 20));
    }
};

QTEST_MAIN(LayoutTest)
#include "test_layout.moc"
