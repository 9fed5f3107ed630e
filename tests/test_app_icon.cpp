// SPDX-License-Identifier: GPL-3.0-or-later
// The window icon is the SVG compiled into the program, drawn by Qt's SVG
// plugins at whatever size the desktop asks for. Renders it into
// $ZELVARO_SCREENSHOTS for a person to look at. The window takes it once its
// first frame is painted.

#include "app/app_identity.h"
#include "fakes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <functional>

class AppIconTest : public QObject {
    Q_OBJECT

private slots:
    void draws_at_desktop_sizes_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("title bar") << 16;
        QTest::newRow("menu") << 48;
        QTest::newRow("software centre") << 256;
    }

    void draws_at_desktop_sizes() {
        QFETCH(int, size);
        const QIcon icon = app_icon();
        QVERIFY(!icon.isNull());

        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(image.save(screenshot_path(QStringLiteral("icon_%1").arg(size))));

        // A rounded board on a transparent ground: the corner is see-through,
        // the middle (between the four tiles) solid, and the top-left tile green.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
        const QColor plus_tile = image.pixelColor(size * 50 / 256, size * 100 / 256);
        QVERIFY2(
            plus_tile.green() > plus_tile.red() + 60 && plus_tile.green() > plus_tile.blue() + 60,
            qPrintable(plus_tile.name()));
    }

    // The window gets its icon once its first frame is painted, not before:
    // a child painted in that frame finds no icon yet.
    void window_icon_follows_the_first_frame() {
        QApplication::setWindowIcon(QIcon());
        QWidget window;
        auto* child = new QLabel(QStringLiteral("Zelvaro"));
        (new QVBoxLayout(&window))->addWidget(child);
        bool icon_while_painting = true;
        PaintSpy spy(child, [&] { icon_while_painting = !QApplication::windowIcon().isNull(); });
        set_window_icon_after_first_frame(&window);
        window.show();
        QTRY_VERIFY(spy.painted);
        QVERIFY(!icon_while_painting);
        QTRY_VERIFY(!QApplication::windowIcon().isNull());
        QCOMPARE(window.windowIcon().pixmap(16).toImage(), app_icon().pixmap(16).toImage());
    }

private:
    // Runs `seen` when `watched` is painted.
    class PaintSpy : public QObject {
    public:
        PaintSpy(QWidget* watched, std::function<void()> seen) : on_paint(std::move(seen)) {
            watched->installEventFilter(this);
        }
        bool painted = false;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint && !painted) {
                painted = true;
                on_paint();
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        std::function<void()> on_paint;
    };
};

QTEST_MAIN(AppIconTest)
#include "test_app_icon.moc"
