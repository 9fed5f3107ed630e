// SPDX-License-Identifier: GPL-3.0-or-later
// On a screen smaller than a screen of the game needs, the window still fits
// its screen and every control can be reached: the screen scrolls inside the
// window. From 1280 pixels across, no screen scrolls sideways: the
// leaderboard's columns give up width instead. Runs once per screen size,
// given as ZELVARO_TEST_SCREEN ("1024x768", or "1920x1080@2" for a scale
// factor), on the offscreen platform.

#include "app/fitted_text.h"
#include "app/theme.h"
#include "fakes.h"
#include "lobby/board_line.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Qt::StringLiterals;

namespace {

template <typename T = QWidget>
T* find(QWidget& window, const QString& name) {
    flush_deletions();
    return window.findChild<T*>(name);
}

QString screen_setting() {
    return qEnvironmentVariable("ZELVARO_TEST_SCREEN", QStringLiteral("1024x768"));
}

// Every button and input of the screen on show can be scrolled into the
// window, wholly, and the window is no larger than its screen.
void check_reachable(QWidget& window) {
    flush_deletions();
    QCoreApplication::processEvents();
    const QSize screen = window.screen()->size();
    QVERIFY2(window.width() <= screen.width() && window.height() <= screen.height(),
             qPrintable(u"window %1x%2"_s.arg(window.width()).arg(window.height())));
    auto* view = window.findChild<QScrollArea*>(QStringLiteral("screen_view"));
    QVERIFY(view != nullptr);
    QList<QWidget*> controls;
    for (QAbstractButton* button : view->findChildren<QAbstractButton*>()) controls << button;
    for (QLineEdit* input : view->findChildren<QLineEdit*>()) controls << input;
    QVERIFY(!controls.isEmpty());
    // A school laptop's 1280 pixels across hold every screen whole.
    if (screen.width() >= 1280) {
        QVERIFY2(!view->horizontalScrollBar()->isVisible(),
                 qPrintable(u"%1 wide in %2"_s.arg(view->widget()->minimumSizeHint().width())
                                .arg(view->viewport()->width())));
    }
    for (QWidget* control : controls) {
        if (!control->isVisibleTo(view->widget())) continue;
        // A crowded row scrolls; it never squeezes a caption.
        auto* button = qobject_cast<QPushButton*>(control);
        if (button != nullptr && dynamic_cast<FittedButton*>(button) == nullptr) {
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        }
        view->ensureWidgetVisible(control, 0, 0);
        const QRect place(control->mapTo(&window, QPoint()), control->size());
        const QRect visible(view->viewport()->mapTo(&window, QPoint()), view->viewport()->size());
        QVERIFY2(visible.contains(place) && window.rect().contains(visible),
                 qPrintable(u"%1 \"%2\" at %3,%4 %5x%6 outside %7x%8"_s
                                .arg(control->objectName(), control->accessibleName())
                                .arg(place.x())
                                .arg(place.y())
                                .arg(place.width())
                                .arg(place.height())
                                .arg(visible.width())
                                .arg(visible.height())));
    }
}

// The leaderboard's lines stand in the header's columns, and the header shows
// every title whole, however narrow the window.
void check_board_columns(QWidget& window) {
    const QList<BoardLine*> lines = window.findChildren<BoardLine*>();
    QVERIFY(!lines.isEmpty());
    const BoardLine* header = lines.first();
    QVERIFY(header->objectName() != u"leaderboard_row"_s);
    QCOMPARE(header->cells().size(), board_column_count);
    for (const BoardColumnHead& head : board_columns) {
        const int column = place_of(head.column);
        QVERIFY2(!header->cells().at(column).shortened, head.header);
        for (const BoardLine* line : lines) {
            QVERIFY2(line->mapTo(&window, line->cell_rect(column).topLeft()).x() ==
                         header->mapTo(&window, header->cell_rect(column).topLeft()).x(),
                     head.header);
        }
    }
}

void save(QWidget& window, const QString& screen) {
    flush_deletions();
    QCoreApplication::processEvents();  // lays the new screen out, as before a paint
    window.grab().save(screenshot_path(screen + u"_at_"_s + screen_setting()));
}

}  // namespace

class SmallScreensTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { theme::apply(*qApp); }

    // The first start: nothing on the leaderboard, no profiles.
    void empty_home() {
        GameOnFakes game;
        game.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&game.window));
        save(game.window, u"home_empty"_s);
        check_reachable(game.window);
        check_board_columns(game.window);
    }

    // A full leaderboard of long names, one of them 300 characters, and a
    // player with that name through every screen of a quiz.
    void every_screen() {
        GameOnFakes game;
        QWidget& window = game.window;
        const QString name = u"Wm"_s.repeated(150);
        const GameDatabase db(game.database_path());
        for (int i = 0; i < 15; ++i) {
            db.add_result({i == 0 ? name : u"Maximiliana-Wilhelmina %1"_s.arg(i),
                           9,
                           500 - i,
                           1 + i % 4,
                           u"intermediate"_s,
                           u"14:32"_s,
                           u"04 Mar 2026"_s,
                           u"SURRENDER"_s,
                           {}});
        }
        db.add_player(name, 9, u"Darjah 3"_s);
        game.app->show_profile_selection();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), window.screen()->size());

        save(window, u"home"_s);
        check_reachable(window);
        check_board_columns(window);
        find<QAbstractButton>(window, u"profile"_s)->click();
        save(window, u"level_menu"_s);
        check_reachable(window);
        find<QAbstractButton>(window, u"level4_advance"_s)->click();
        save(window, u"question"_s);
        check_reachable(window);
        game.app->handle_surrender();
        save(window, u"results"_s);
        check_reachable(window);
        find<QAbstractButton>(window, u"main_menu"_s)->click();
        check_reachable(window);
    }
};

// The offscreen platform takes its screens from a file named on the platform
// setting, read when the application starts.
int main(int argc, char* argv[]) {
    const QString setting = screen_setting();
    const QStringList size_and_scale = setting.split(u'@');
    const QStringList size = size_and_scale.first().split(u'x');
    const std::string config =
        QDir::temp()
            .filePath(
                QStringLiteral("zelvaro-screen-%1.json").arg(QCoreApplication::applicationPid()))
            .toStdString();
    if (FILE* file = std::fopen(config.c_str(), "w")) {
        std::fprintf(file,
                     R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %d, "height": %d,)"
                     R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})",
                     size.value(0).toInt(), size.value(1).toInt());
        std::fclose(file);
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
    if (size_and_scale.size() > 1) qputenv("QT_SCALE_FACTOR", size_and_scale.at(1).toUtf8());

    QApplication application(argc, argv);
    SmallScreensTest test;
    const int failures = QTest::qExec(&test, argc, argv);
    std::remove(config.c_str());
    return failures;
}

#include "test_small_screens.moc"
