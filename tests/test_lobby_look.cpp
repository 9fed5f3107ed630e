// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the lobby's screens at 1920×1080 into $ZELVARO_SCREENSHOTS for a
// person to look at, and checks the few colours a broken paint would lose.

#include "app/theme.h"
#include "fakes.h"
#include "lobby/player_rules.h"
#include "records.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace Qt::StringLiterals;

namespace {

// Old widgets are removed first so that they don't end up in the picture. If the window never
// appears, the result is a null image, which fails a caller's size check or save().
QImage show_and_grab(QWidget& window) {
    flush_deletions();
    window.resize(1920, 1080);  // the game sizes it to the (smaller) offscreen screen
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return {};
    return window.grab().toImage();
}

// The colour of `widget`'s pixel at `at`, as drawn in `shot` of `window`.
QColor colour_at(const QImage& shot, QWidget& window, QWidget* widget, QPoint at) {
    // The widget must lie inside the window, and the image must have one pixel for each unit of
    // the layout, or the mapped point would hit the wrong spot.
    return shot.pixelColor(widget->mapTo(&window, at));
}

// A real message box with the texts a scripted one recorded.
QImage box_image(QMessageBox::Icon icon, const Box& box) {
    // show() is used because exec() would wait for somebody to press OK. The box is destroyed on
    // return, after its picture has been copied.
    QMessageBox real(icon, box.title, box.text, QMessageBox::Ok);
    real.show();
    if (!QTest::qWaitForWindowExposed(&real)) return {};
    return real.grab().toImage();
}

}  // namespace

// Each test brings the lobby into one state and saves a picture of it. The pictures are not
// compared with anything, so only the sampled pixels, the counts and a successful save can make a
// test fail.
class LobbyLookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { theme::apply(*qApp); }

    void empty_home_screen() {
        GameOnFakes game;
        const QImage shot = show_and_grab(game.window);
        // This size also confirms the one-to-one scale that colour_at() depends on.
        QCOMPARE(shot.size(), QSize(1920, 1080));
        QVERIFY(shot.save(screenshot_path(u"home_empty"_s)));

        QWidget* board = game.window.findChild<QWidget*>(u"leaderboard"_s);
        // Sampled close to the lower edge, where an empty board shows its bare background.
        QCOMPARE(colour_at(shot, game.window, board, QPoint(20, board->height() - 8)),
                 QColor("#0A0A0A"));
        QWidget* strip = game.window.findChild<QWidget*>(u"leaderboard_header"_s);
        // Taken near the right end and just below the top edge, to meet the strip's own colour and
        // not a heading.
        QCOMPARE(colour_at(shot, game.window, strip, QPoint(strip->width() - 10, 4)),
                 QColor("#1a1a1a"));
    }

    void full_home_screen() {
        GameOnFakes game;
        const GameDatabase db(game.database_path());
        // At 23 characters the name is long enough to show how the board shortens one.
        db.add_result(
            a_result(u"Muhammad Haziq Iskandar"_s, 550, 4, u"advance"_s, u"FINISHED"_s, 11));
        db.add_result(a_result(u"Siti"_s, 7, 1, u"beginner"_s, u"SURRENDER"_s, 8));
        const QStringList names{u"Aisyah"_s, u"Wei Jie"_s,  u"Arjun"_s, u"Nurul"_s,
                                u"Amir"_s,   u"Mei Ling"_s, u"Farah"_s, u"Daniel"_s,
                                u"Kavya"_s,  u"Hakim"_s,    u"Zara"_s,  u"Irfan"_s};
        // Spreads the rows over varied values: scores fall from 480 to 95 in steps of 35, levels
        // and difficulties take turns, ages run from 7 to 12, and the fifth and tenth players
        // surrender.
        for (int i = 0; i < names.size(); ++i) {
            db.add_result(
                a_result(names.at(i), 480 - i * 35, 1 + i % 4,
                         QStringList{u"beginner"_s, u"intermediate"_s, u"advance"_s}.at(i % 3),
                         i % 5 == 4 ? u"SURRENDER"_s : u"FINISHED"_s, 7 + i % 6));
        }
        {
            // These rows hold what the calls above don't: one without level and difficulty, and
            // one with a capital in its difficulty. The block closes the connection before the
            // home screen reads the file.
            SQLite::Database raw(game.database_path().toStdString(), SQLite::OPEN_READWRITE);
            raw.exec(
                "INSERT INTO scoreboard (name, age, score, time_stamp, date_stamp, status) "
                "VALUES ('Old Save', 0, 300, '10:00', '12 Jan 2024', 'FINISHED')");
            raw.exec(
                "INSERT INTO scoreboard (name, age, score, level, difficulty, time_stamp, "
                "date_stamp, status) VALUES ('Capital B', 9, 260, 1, 'Beginner', '11:15', "
                "'02 Mar 2026', 'FINISHED')");
        }
        for (const auto& [name, age] : QList<std::pair<QString, int>>{{u"Aisyah"_s, 9},
                                                                      {u"Wei Jie"_s, 12},
                                                                      {u"Arjun"_s, 6},
                                                                      {u"Zara"_s, 13},
                                                                      {u"amir"_s, 8}}) {
            db.add_player(name, age, grade_label(age));
        }
        game.app->show_profile_selection();
        // Set after the screen is rebuilt, because the new screen has an empty form of its own.
        game.app->entry_name->setText(u"Nur"_s);
        const QImage shot = show_and_grab(game.window);
        QVERIFY(shot.save(screenshot_path(u"home_leaderboard"_s)));

        // The scrolling parts let their panels' colours show through.
        auto* board_rows = game.window.findChild<QWidget*>(u"leaderboard_rows"_s);
        // A scroll area or its content that painted its own background would show here instead of
        // the board's colour.
        QCOMPARE(colour_at(shot, game.window, board_rows, QPoint(board_rows->width() - 40, 3)),
                 QColor("#0A0A0A"));
        auto* profiles = game.window.findChild<QWidget*>(u"profiles"_s);
        QCOMPARE(colour_at(shot, game.window, profiles,
                           QPoint(profiles->width() / 2, profiles->height() - 12)),
                 QColor("#333333"));

        flush_deletions();
        // Sixteen results were stored: two by hand, twelve in the loop and two by SQL. The board
        // stops at fifteen.
        QCOMPARE(game.window.findChildren<QWidget*>(u"leaderboard_row"_s).size(), 15);
        auto* rows = game.window.findChild<QScrollArea*>(u"leaderboard_rows"_s);
        rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
        // A value above zero proves that the lines don't all fit at this size, so the second
        // picture really shows a scrolled board.
        QVERIFY(rows->verticalScrollBar()->value() > 0);
        QVERIFY(game.window.grab().save(screenshot_path(u"home_leaderboard_scrolled"_s)));
    }

    void level_menu_with_tooltip() {
        GameOnFakes game;
        game.app->login_player(u"Ali"_s, 9, u"Darjah 3"_s);
        // The picture isn't needed here. The call shows the window at full size, so that the
        // heading has its final place before the popup is positioned from it.
        show_and_grab(game.window);
        auto* title = game.window.findChild<QLabel*>(u"level4_title"_s);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), title->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(title, &enter);
        QWidget* popup = game.app->tooltip;
        QVERIFY(popup);

        const QImage tip = popup->grab().toImage();
        // The left edge is the black border, and the point one pixel inside the top right corner
        // is already the pale background.
        QCOMPARE(tip.pixelColor(0, tip.height() / 2), QColor(Qt::black));
        QCOMPARE(tip.pixelColor(tip.width() - 2, 1), QColor("#ffffe0"));
        QVERIFY(tip.save(screenshot_path(u"tooltip"_s)));

        QImage shot = game.window.grab().toImage();
        {
            QPainter painter(&shot);
            // The popup is a separate window and is missing from the grab of the game, so it is
            // painted in at its place on screen, converted to the window's coordinates.
            painter.drawImage(game.window.mapFromGlobal(popup->pos()), tip);
        }
        // The block above ends the painter first, so the drawing is finished before the image is
        // saved.
        QVERIFY(shot.save(screenshot_path(u"level_menu_tooltip"_s)));
    }

    void boxes() {
        GameOnFakes game;
        game.window.findChild<QPushButton*>(u"how_to_play"_s)->click();
        // With a name present and 9.5 as age, the first click is refused for the number. A refused
        // form keeps its text, so clearing only the age makes the second click fail for an empty
        // field.
        game.app->entry_age->setText(u"9.5"_s);
        game.app->entry_name->setText(u"Ali"_s);
        game.window.findChild<QPushButton*>(u"start"_s)->click();
        game.app->entry_age->clear();
        game.window.findChild<QPushButton*>(u"start"_s)->click();
        const QList<Box>& shown = game.world.boxes.shown;
        // Checked before at() is used below, which requires the index to exist. The order follows
        // the clicks: guide, age error, empty field error.
        QCOMPARE(shown.size(), 3);

        // The recorded texts are put into real message boxes, with the icon chosen here, to show
        // how they wrap and look under the theme.
        QVERIFY(box_image(QMessageBox::Information, shown.at(0))
                    .save(screenshot_path(u"how_to_play"_s)));
        QVERIFY(
            box_image(QMessageBox::Critical, shown.at(1)).save(screenshot_path(u"error_age"_s)));
        QVERIFY(
            box_image(QMessageBox::Critical, shown.at(2)).save(screenshot_path(u"error_fields"_s)));
    }
};

// This file has its own main() and therefore builds into a test program separate from the one for
// the lobby's behaviour.
QTEST_MAIN(LobbyLookTest)
#include "test_lobby_look.moc"
