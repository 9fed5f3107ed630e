// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby through its widgets: home screen, registration and login, level
// menu and tooltips.

#include "app/fitted_text.h"
#include "app/theme.h"
#include "fakes.h"
#include "lobby/board_line.h"
#include "lobby/player_rules.h"
#include "quiz/difficulty.h"
#include "quiz/level.h"
#include "records.h"
#include "text/outside_text.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace Qt::StringLiterals;

namespace {

// Deferred deletions are run first, so a widget of a screen that has been cleared is no longer
// among the children searched. The search goes through all descendants by object name and gives
// null when nothing matches, which the tests also use to show that a screen is gone.
template <typename T = QWidget>
T* find(QWidget& window, const QString& name) {
    flush_deletions();
    return window.findChild<T*>(name);
}

// The whole caption has to match, emoji included. The result is null when no button has it, and
// most callers click it at once, so the screen with that button must already be up.
QPushButton* button_with_text(QWidget& window, const QString& text) {
    flush_deletions();
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// The order of the list is kept, so a comparison with the result checks the buttons' order as well
// as their captions.
QStringList texts_of(const QList<QPushButton*>& buttons) {
    QStringList texts;
    for (const QPushButton* button : buttons) texts << button->text();
    return texts;
}

// Every row a select gives, each as its values joined by "|" (NULL for none).
QStringList query(const QString& path, const char* sql) {
    // SQLiteCpp opens read-only unless told otherwise, so looking at the file cannot change or
    // create it, and a missing file throws.
    SQLite::Database db(path.toStdString());
    SQLite::Statement select(db, sql);
    QStringList rows;
    while (select.executeStep()) {
        QStringList values;
        for (int i = 0; i < select.getColumnCount(); ++i) {
            const SQLite::Column column = select.getColumn(i);
            // NULL is written out so that it differs from an empty text. Numbers come as text too:
            // a player ali aged 8 in Darjah 2 reads "ali|8|Darjah 2".
            values << (column.isNull() ? u"NULL"_s : QString::fromUtf8(column.getText()));
        }
        rows << values.join(u'|');
    }
    return rows;
}

void execute(const QString& path, const char* sql) {
    // OPEN_READWRITE without OPEN_CREATE: the database file must already exist, or the constructor
    // throws instead of making an empty one.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    db.exec(sql);
}

// The line of headers in the leaderboard's header strip.
BoardLine* header_line(QWidget& window) {
    // The named widget is the strip around the line, so the BoardLine is looked for among its
    // children. A leaderboard row, by contrast, is itself the BoardLine, which is why the rows can
    // be cast.
    return find(window, u"leaderboard_header"_s)->findChild<BoardLine*>();
}

using BoardTexts = QList<std::pair<BoardColumn, QString>>;

// Each cell `expected` names shows its text in `line`, and a screen reader
// reads it as it shows, or whole where it is shortened; a cell that differs
// fails by its column's header.
void check_line(QWidget* line, const BoardTexts& expected) {
    // Two parallel lists, one entry per expected cell. Columns that `expected` does not name are
    // not looked at, so a caller can check a single cell.
    QStringList shown;
    QStringList wanted;
    for (const auto& [column, text] : expected) {
        const QString header = QString::fromLatin1(head_of(column).header) + u": "_s;
        const BoardLine::Shown& cell = board_cell(line, column);
        const QString read = board_spoken(line, column);
        // A cell showing "ABCDEFGHIJKLMNOPQR.." must be read with all its letters, and an
        // unshortened "P12" as "P12". A wrong reading is appended to the shown text, so the entry
        // can no longer equal the wanted one even though the visible text is right.
        const bool read_right = read == (cell.shortened ? cell.whole : cell.text);
        shown << header + (read_right ? cell.text : cell.text + u", read as "_s + read);
        wanted << header + text;
    }
    QCOMPARE(shown, wanted);
}

// Without running the deletions first, rows of a home screen that has just been replaced could
// still be counted. The rows come in the order of the window's children, which the tests compare
// with the ranking.
QList<QWidget*> leaderboard_rows(QWidget& window) {
    flush_deletions();
    return window.findChildren<QWidget*>(u"leaderboard_row"_s);
}

// setText replaces what the fields hold, so no earlier text needs clearing. It sends no key
// events; the test that needs typing uses QTest::keyClicks instead. The home screen must be
// showing, as the fields are used without a null check.
void fill_form(QWidget& window, const QString& name, const QString& age) {
    find<QLineEdit>(window, u"entry_name"_s)->setText(name);
    find<QLineEdit>(window, u"entry_age"_s)->setText(age);
}

// The whole greeting; what the label shows of it must be all of it, or its
// beginning and "…".
QString greeting(QWidget& window) {
    auto* label = find<QLabel>(window, u"greeting"_s);
    // Without the label the result is an empty string, and a label that shows something other than
    // the name's beginning gives fixed words. Either way the caller's comparison fails with a
    // readable value.
    if (!label) return {};
    return shows(label->text(), label->accessibleName()) ? label->accessibleName()
                                                         : QStringLiteral("not a shortening");
}

// The event goes straight to the widget and is handled before sendEvent returns, so the real mouse
// pointer plays no part and the tests can check the tooltip on the next line.
void hover(QWidget* widget, bool enter) {
    if (enter) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }
}

}  // namespace

// Each test builds its own GameOnFakes, so no window, player or result passes from one test to the
// next. A test usually prepares the data file, calls show_profile_selection() to redraw the home
// screen from it, acts through the widgets, and then checks the screen, the app's state, the
// recorded message boxes and the file itself. A slot ending in _data fills the rows with which Qt
// Test runs the slot of the same name, once per row.
class LobbyTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, before the first test. The theme is set on the application, so
    // it holds for every window built afterwards.
    void initTestCase() { theme::apply(*qApp); }

    void empty_home_screen() {
        GameOnFakes game;
        QWidget& window = game.window;

        // Nothing has been called yet: the home screen is already up once the fixture exists, with
        // no players or results stored.
        check_line(header_line(window), {{BoardColumn::rank, u"RANK"_s},
                                         {BoardColumn::name, u"NAME"_s},
                                         {BoardColumn::age, u"AGE"_s},
                                         {BoardColumn::level, u"LEVEL"_s},
                                         {BoardColumn::difficulty, u"DIFFICULTY"_s},
                                         {BoardColumn::score, u"SCORE"_s},
                                         {BoardColumn::date, u"DATE"_s},
                                         {BoardColumn::time, u"TIME"_s},
                                         {BoardColumn::status, u"STATUS"_s}});
        // check_line looks just at the columns it is given, so the count is what shows that the
        // header has no further cell.
        QCOMPARE(header_line(window)->cells().size(), board_column_count);
        QVERIFY(leaderboard_rows(window).isEmpty());
        QVERIFY(find(window, u"profiles"_s)->findChildren<QPushButton*>().isEmpty());
        QCOMPARE(find<QLabel>(window, u"no_profiles"_s)->text(), u"No profiles yet"_s);

        auto* name = find<QLineEdit>(window, u"entry_name"_s);
        auto* age = find<QLineEdit>(window, u"entry_age"_s);
        QCOMPARE(name->placeholderText(), u"Your name"_s);
        QCOMPARE(age->placeholderText(), u"Your age"_s);
        QVERIFY(name->text().isEmpty() && age->text().isEmpty());
        // For a window, focusWidget() names the child that will have the focus once the window is
        // active, so this holds although the window is never shown here.
        QCOMPARE(window.focusWidget(), name);
        QList<QWidget*> buddies;
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (label->text() == u"Name:"_s || label->text() == u"Age:"_s)
                buddies << label->buddy();
        }
        // Both labels must be tied to their own field, name first. A label without a buddy would
        // put a null in the list and fail.
        QCOMPARE(buddies, (QList<QWidget*>{name, age}));
    }

    // Sixteen results: the lowest is left out, the others come best first,
    // and every line's columns stand exactly under the header's.
    void leaderboard_lines() {
        GameOnFakes game;
        const GameDatabase db(game.database_path());
        // P1 to P12 score 10 to 120. With Mid at 25, the long name at 900, Old at 7 and Low at 5
        // that makes sixteen, stored out of order so that the ranking has to sort them.
        for (int score = 1; score <= 12; ++score)
            db.add_result(a_result(u"P%1"_s.arg(score), score * 10));
        db.add_result({u"Mid"_s,
                       9,
                       25,
                       3,
                       u"intermediate"_s,
                       u"08:00"_s,
                       u"01 Mar 2026"_s,
                       u"FINISHED"_s,
                       {}});
        db.add_result(a_result(u"ABCDEFGHIJKLMNOPQRSTU"_s, 900));
        // Written in SQL so that level and difficulty can be left out. With the age of 0, these
        // are the three cells that must show "-" in the last line.
        execute(game.database_path(),
                "INSERT INTO scoreboard (name, age, score, time_stamp, date_stamp, status) "
                "VALUES ('Old', 0, 7, '10:00', '01 Jan 2020', 'SURRENDER')");
        // A complete row, yet with 5 points it comes sixteenth, just behind Old with 7, and must
        // not be shown.
        execute(game.database_path(),
                "INSERT INTO scoreboard (name, age, score, level, difficulty, time_stamp, "
                "date_stamp, status) VALUES ('Low', 8, 5, 1, 'beginner', '10:00', '01 Jan 2020', "
                "'FINISHED')");
        // The results were stored after the window was built, so the home screen has to be built
        // again to read them.
        game.app->show_profile_selection();
        game.window.resize(1920, 1080);  // wider than the table
        game.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&game.window));

        const QList<QWidget*> rows = leaderboard_rows(game.window);
        // QCOMPARE leaves the test when it fails, so the first and last rows below are not taken
        // from an empty list.
        QCOMPARE(rows.size(), 15);
        // The score is padded to four characters so that digits line up: 900 shows as " 900" and 7
        // as "   7". The name keeps A to R, its first 18 letters, followed by two dots.
        check_line(rows.first(), {{BoardColumn::rank, u"#1"_s},
                                  {BoardColumn::name, u"ABCDEFGHIJKLMNOPQR.."_s},
                                  {BoardColumn::age, u"9"_s},
                                  {BoardColumn::level, u"Level 2"_s},
                                  {BoardColumn::difficulty, u"Advance"_s},
                                  {BoardColumn::score, u" 900"_s},
                                  {BoardColumn::date, u"05 Mar 2026"_s},
                                  {BoardColumn::time, u"09:05"_s},
                                  {BoardColumn::status, u"FINISHED"_s}});
        // The name cut to its first 18 characters is read whole, and shows
        // whole as its tooltip.
        const QString long_name = u"ABCDEFGHIJKLMNOPQRSTU"_s;
        QCOMPARE(board_spoken(rows.first(), BoardColumn::name), long_name);
        const QRect name_cell =
            static_cast<BoardLine*>(rows.first())->cell_rect(place_of(BoardColumn::name));
        // A help event is what Qt sends when the pointer has rested on a widget. Sending it
        // directly avoids the wait, and its position, the middle of the name cell, decides which
        // cell's text is offered.
        QHelpEvent hover(QEvent::ToolTip, name_cell.center(),
                         rows.first()->mapToGlobal(name_cell.center()));
        QCoreApplication::sendEvent(rows.first(), &hover);
        QCOMPARE(QToolTip::text(), tooltip_for(long_name));
        // The tooltip belongs to the whole application, so it is taken down before the remaining
        // checks.
        QToolTip::hideText();
        QCOMPARE(board_cell(rows.first(), BoardColumn::name).colour, QColor("#FFD700"));
        check_line(rows.at(1), {{BoardColumn::name, u"P12"_s}});
        QCOMPARE(board_cell(rows.at(1), BoardColumn::name).colour, QColor("#FFFFFF"));
        check_line(rows.last(), {{BoardColumn::rank, u"#15"_s},
                                 {BoardColumn::name, u"Old"_s},
                                 {BoardColumn::age, u"-"_s},
                                 {BoardColumn::level, u"-"_s},
                                 {BoardColumn::difficulty, u"-"_s},
                                 {BoardColumn::score, u"   7"_s},
                                 {BoardColumn::date, u"01 Jan 2020"_s},
                                 {BoardColumn::time, u"10:00"_s},
                                 {BoardColumn::status, u"SURRENDER"_s}});
        QVERIFY(board_cell(rows.first(), BoardColumn::rank).font.bold());
        QVERIFY(!board_cell(rows.first(), BoardColumn::name).font.bold());

        // Columns keep their minimum widths where the texts fit; a wider text
        // ("Intermediate") widens its column in the header and every line alike.
        BoardLine* header = header_line(game.window);
        // A column's width is from its left edge to the next column's.
        const auto width_of = [header](BoardColumn column) {
            const int at = place_of(column);
            // The width includes any gap before the next column. The last column has no next one,
            // so this must not be called for it.
            return header->cell_rect(at + 1).x() - header->cell_rect(at).x();
        };
        const QList<std::pair<BoardColumn, int>> fitting{{BoardColumn::rank, 80},
                                                         {BoardColumn::name, 250},
                                                         {BoardColumn::age, 130},
                                                         {BoardColumn::level, 130}};
        for (const auto& [column, width] : fitting) {
            QVERIFY2(
                width_of(column) == width,
                qPrintable(
                    u"%1: %2"_s.arg(QLatin1String(head_of(column).header)).arg(width_of(column))));
        }
        // Just a lower bound here, because how far a wide text stretches its column depends on the
        // font in use.
        for (const BoardColumn column :
             {BoardColumn::difficulty, BoardColumn::score, BoardColumn::date, BoardColumn::time}) {
            QVERIFY2(
                width_of(column) >= 130,
                qPrintable(
                    u"%1: %2"_s.arg(QLatin1String(head_of(column).header)).arg(width_of(column))));
        }
        for (const BoardColumnHead& head : board_columns) {
            const int column = place_of(head.column);
            // The header line and the rows are separate widgets with their own coordinates, so
            // both left edges are mapped to the window before they are compared.
            const QPoint heading = header->mapTo(&game.window, header->cell_rect(column).topLeft());
            for (QWidget* row : rows) {
                const QRect cell = static_cast<BoardLine*>(row)->cell_rect(column);
                QVERIFY2(row->mapTo(&game.window, cell.topLeft()).x() == heading.x(), head.header);
            }
        }
    }

    void first_four_profiles_by_name() {
        GameOnFakes game;
        const GameDatabase db(game.database_path());
        // Capitals sort before small letters, so "adam" comes after "Zed" and is the fifth, left
        // out. Sorting without regard to case would put him first and drop Zed. The players are
        // added out of order, so the order of storing cannot pass for the order of names.
        for (const auto& [name, age] : QList<std::pair<QString, int>>{
                 {u"adam"_s, 6}, {u"Zed"_s, 13}, {u"Bob"_s, 12}, {u"Ali"_s, 9}, {u"Cat"_s, 7}}) {
            db.add_player(name, age, grade_label(age));
        }
        game.app->show_profile_selection();
        QCOMPARE(texts_of(find(game.window, u"profiles"_s)->findChildren<QPushButton*>()),
                 QStringList({
                     // The captions carry the grade for the age: 9 gives Darjah 3, 12 gives 6 and
                     // 7 gives 1, while 13 keeps its own number.
                     u"📌 Ali (Darjah 3)"_s,
                     u"📌 Bob (Darjah 6)"_s,
                     u"📌 Cat (Darjah 1)"_s,
                     u"📌 Zed (Darjah 13)"_s,
                 }));
        QVERIFY(!find(game.window, u"no_profiles"_s));
    }

    // The checks run in a fixed order; after any of them the form keeps
    // exactly what was typed and nothing is stored.
    void registration_refused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("message");
        const QString fill = u"Please fill all fields"_s;
        const QString number = u"Age must be a number"_s;
        const QString exists = u"Name already exists"_s;
        QTest::newRow("both empty") << ""
                                    << "" << fill;
        QTest::newRow("name only spaces") << "   "
                                          << "9" << fill;
        QTest::newRow("age only spaces") << "Bob"
                                         << "   " << fill;
        // Both fields are wrong here, and the message shows which check comes first: empty fields
        // before the age's form. "bad age before taken name" does the same for the age and the
        // stored names.
        QTest::newRow("empty name before bad age") << ""
                                                   << "abc" << fill;
        QTest::newRow("letters") << "Bob"
                                 << "abc" << number;
        QTest::newRow("decimal") << "Bob"
                                 << "9.5" << number;
        // Unicode counts this character as a digit, but the age must be written in ASCII digits.
        QTest::newRow("full-width digit") << "Bob"
                                          << "９" << number;
        // Twenty nines do not fit in a 64-bit integer, so a number too large to hold is answered
        // like one that is not a number.
        QTest::newRow("too large") << "Bob"
                                   << "99999999999999999999" << number;
        QTest::newRow("bad age before taken name") << "Ali"
                                                   << "x" << number;
        // Ali is stored with age 9. The name alone decides, so a different age does not make a new
        // player.
        QTest::newRow("taken name, other age") << "Ali"
                                               << "10" << exists;
        // The spaces and the tab are trimmed before the name is looked up, so this is the stored
        // Ali again.
        QTest::newRow("taken name with spaces") << "  Ali\t"
                                                << " 9 " << exists;
    }
    void registration_refused() {
        QFETCH(QString, name);
        QFETCH(QString, age);
        QFETCH(QString, message);
        GameOnFakes game;
        GameDatabase(game.database_path()).add_player(u"Ali"_s, 9, u"Darjah 3"_s);
        game.app->show_profile_selection();
        // Taken after Ali is stored and before the click, with every column, so that any row added
        // or altered by the refused form shows up in the comparison at the end.
        const QStringList players = query(game.database_path(), "SELECT * FROM players");

        fill_form(game.window, name, age);
        button_with_text(game.window, u"🚀 START"_s)->click();

        // Exactly one box: the first check that fails ends the registration, and later checks add
        // no message of their own.
        QCOMPARE(game.world.boxes.shown.size(), 1);
        QCOMPARE(game.world.boxes.shown.first().kind, u"error"_s);
        QCOMPARE(game.world.boxes.shown.first().title, u"Error"_s);
        QCOMPARE(game.world.boxes.shown.first().text, message);
        QCOMPARE(find<QLineEdit>(game.window, u"entry_name"_s)->text(), name);
        QCOMPARE(find<QLineEdit>(game.window, u"entry_age"_s)->text(), age);
        QVERIFY(find(game.window, u"home_screen"_s));
        QVERIFY(!game.app->user_data);
        QCOMPARE(query(game.database_path(), "SELECT * FROM players"), players);
    }

    // Names are stored and shown exactly as typed (trimmed), whatever they
    // hold, and nothing else in the file changes.
    void odd_names_round_trip_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("quotes") << R"(O'Brien "Bob")";
        // If the name were pasted into the SQL text, its quote would end the value and the rest
        // would run as a statement. It has to arrive as plain data.
        QTest::newRow("SQL text") << "Robert'); DROP TABLE players;--";
        QTest::newRow("emoji") << "🦊 Ali 👩‍👩‍👧";
        QTest::newRow("Malay") << "Nur Aisyah binti Abdullah";
        QTest::newRow("Chinese") << "李小龙";
        QTest::newRow("Arabic") << "محمد علي";
        QTest::newRow("inner spaces kept") << "Ali   Baba";
        // Five letters a hundred times. Labels may shorten such a name, so the test reads the
        // greeting and the profile buttons by their accessible names.
        QTest::newRow("500 characters") << u"Zelda"_s.repeated(100);
    }
    void odd_names_round_trip() {
        QFETCH(QString, name);
        GameOnFakes game;
        const GameDatabase db(game.database_path());
        // A player and a result that are already there, so the test can show that registering
        // someone else leaves them alone.
        db.add_player(u"ali"_s, 8, u"Darjah 2"_s);
        db.add_result(a_result(u"ali"_s, 40));
        game.app->show_profile_selection();
        const QStringList results_before = query(game.database_path(), "SELECT * FROM scoreboard");

        fill_form(game.window, u"  "_s + name + u" "_s, u"9"_s);
        button_with_text(game.window, u"🚀 START"_s)->click();

        QVERIFY(game.world.boxes.shown.isEmpty());
        // The name is in capitals for the greeting alone; the rows read from the file next must
        // hold it as typed, without the outer spaces.
        QCOMPARE(greeting(game.window), u"WELCOME, "_s + isolated(name.toUpper()) + u"!"_s);
        QCOMPARE(query(game.database_path(), "SELECT name, age, grade FROM players ORDER BY id"),
                 QStringList({u"ali|8|Darjah 2"_s, name + u"|9|Darjah 3"_s}));
        QCOMPARE(query(game.database_path(), "SELECT * FROM scoreboard"), results_before);

        find<QPushButton>(game.window, u"back"_s)->click();
        QStringList profiles;
        for (auto* profile : find(game.window, u"profiles"_s)->findChildren<QPushButton*>()) {
            profiles << profile->accessibleName();
        }
        // Screen readers get the whole name, with the grade, in words.
        QVERIFY(profiles.contains(name + u", Darjah 3"_s));
    }

    // Register with spaces around name and age, play a whole quiz, come back
    // to the new result on the leaderboard, then log in by a profile button
    // without the data file.
    void register_play_and_come_back() {
        GameOnFakes game;
        OrbelleApp& app = *game.app;
        const GameDatabase db(game.database_path());
        // 1000 and 100 points stand on either side of the 550 the quiz will give, so the new
        // result must come second of three.
        db.add_result(a_result(u"Best"_s, 1000));
        db.add_result(a_result(u"Next"_s, 100));
        db.add_player(u"Bea"_s, 7, u"Darjah 1"_s);
        app.show_profile_selection();
        game.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&game.window));

        QTest::keyClicks(find(game.window, u"entry_name"_s), u"  Ali  "_s);
        QTest::keyClicks(find(game.window, u"entry_age"_s), u" 9 "_s);
        QTest::mouseClick(button_with_text(game.window, u"🚀 START"_s), Qt::LeftButton);
        QCOMPARE(greeting(game.window), u"WELCOME, ALI!"_s);
        // Age 9 leaves out Bea, who is 7. The row shows that both the name and the age were stored
        // without their spaces.
        QCOMPARE(query(game.database_path(), "SELECT name, age, grade FROM players WHERE age = 9"),
                 QStringList{u"Ali|9|Darjah 3"_s});
        QCOMPARE(app.user_data->grade, u"Darjah 3"_s);

        QTest::mouseClick(find<QPushButton>(game.window, u"level2_beginner"_s), Qt::LeftButton);
        for (int question = 1; question <= 50; ++question) {
            QCOMPARE(app.q_count, question);
            QPushButton* right = nullptr;
            // The options are looked up anew for every question, and the right one is found by
            // comparing its caption with the app's answer.
            for (QPushButton* option :
                 find(game.window, u"question_screen"_s)->findChildren<QPushButton*>(u"option"_s)) {
                if (option->text() == QString::number(app.correct_val)) right = option;
            }
            QVERIFY(right);
            QTest::mouseClick(right, Qt::LeftButton);
            // Moves the fake scheduler on so that the next question comes up without real waiting.
            // The q_count check at the top of the loop depends on it.
            game.world.scheduler.advance(1000);
        }
        // 550 is 50 times 11, one point below the 12 seconds of level 2's countdown.
        QCOMPARE(find<QLabel>(game.window, u"final_score"_s)->text(), u"550"_s);
        QTest::mouseClick(button_with_text(game.window, u"🏠 MAIN MENU"_s), Qt::LeftButton);

        const QList<QWidget*> rows = leaderboard_rows(game.window);
        QCOMPARE(rows.size(), 3);
        check_line(rows.at(1), {{BoardColumn::rank, u"#2"_s},
                                {BoardColumn::name, u"Ali"_s},
                                {BoardColumn::age, u"9"_s},
                                {BoardColumn::level, u"Level 2"_s},
                                {BoardColumn::difficulty, u"Beginner"_s},
                                {BoardColumn::score, u" 550"_s},
                                {BoardColumn::date, u"05 Mar 2026"_s},
                                {BoardColumn::time, u"09:05"_s},
                                {BoardColumn::status, u"FINISHED"_s}});
        check_line(rows.at(2), {{BoardColumn::name, u"Next"_s}});
        QVERIFY(find<QLineEdit>(game.window, u"entry_name"_s)->text().isEmpty());
        QVERIFY(find<QLineEdit>(game.window, u"entry_age"_s)->text().isEmpty());

        // A login reads nothing: with the file spoiled it still works.
        QPushButton* bea = button_with_text(game.window, u"📌 Bea (Darjah 1)"_s);
        QVERIFY(bea);
        const QByteArray junk("this is no longer a database");
        {
            QFile file(game.database_path());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(junk);
        }
        QTest::mouseClick(bea, Qt::LeftButton);
        QCOMPARE(greeting(game.window), u"WELCOME, BEA!"_s);
        // The age is compared as a 64-bit integer, so a 7 kept as text would not pass.
        QCOMPARE(app.user_data->age, DbValue(qint64{7}));
        QCOMPARE(app.user_data->grade, u"Darjah 1"_s);
        QVERIFY(game.world.boxes.shown.isEmpty());
        QFile file(game.database_path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The same bytes must still be there: logging in by a profile neither repaired nor wrote
        // the file.
        QCOMPARE(file.readAll(), junk);
    }

    // The home screen reads the file before it clears the window: a failure
    // leaves the menu usable and says why.
    void unreadable_file_keeps_the_menu() {
        GameOnFakes game;
        game.app->login_player(u"Ali"_s, 9, u"Darjah 3"_s);
        SQLite::Database locker(game.database_path().toStdString(), SQLite::OPEN_READWRITE);
        // An exclusive transaction on a second connection keeps the app from reading the file. It
        // is never committed, and `locker` lives to the end of the test, so the lock holds during
        // the click and the checks.
        locker.exec("BEGIN EXCLUSIVE");

        find<QPushButton>(game.window, u"back"_s)->click();

        QCOMPARE(greeting(game.window), u"WELCOME, ALI!"_s);
        QVERIFY(!find(game.window, u"home_screen"_s));
        // The failure must be reported once, and the text has to name the data file so that the
        // player knows what could not be read.
        QCOMPARE(game.world.boxes.of_kind(u"error"_s).size(), 1);
        QVERIFY(game.world.boxes.shown.first().text.contains(u"kelvora_data.db"_s));
    }

    void back_keeps_the_player() {
        GameOnFakes game;
        game.app->login_player(u"Ali"_s, 9, u"Darjah 3"_s);
        find<QPushButton>(game.window, u"back"_s)->click();
        QVERIFY(find(game.window, u"home_screen"_s));
        QVERIFY(!find(game.window, u"level_menu"_s));
        // Going back is not a logout: the home screen is up, yet the app still holds the last
        // player.
        QCOMPARE(game.app->user_data->name, u"Ali"_s);
    }

    void rules_and_website() {
        GameOnFakes game;
        // Kept to compare at the end: neither the guide nor the website button may rebuild the
        // home screen, so it must still be the same widget.
        QWidget* home = find(game.window, u"home_screen"_s);

        button_with_text(game.window, u"HOW TO PLAY"_s)->click();
        QCOMPARE(game.world.boxes.shown.size(), 1);
        QCOMPARE(game.world.boxes.shown.first().kind, u"inform"_s);
        QCOMPARE(game.world.boxes.shown.first().title, u"How to Play"_s);
        // The guide: its heading, then four numbered sections, each after one
        // empty line, and no line break at the end.
        const QStringList lines = game.world.boxes.shown.first().text.split(u'\n');
        QCOMPARE(lines.first(), u"ZELVARO - OFFICIAL GUIDE"_s);
        QStringList sections;
        for (int i = 1; i < lines.size(); ++i) {
            // Each empty line adds the line after it, so two empty lines in a row would add an
            // empty section and fail. value() gives an empty string past the end, where at() would
            // assert.
            if (lines.at(i).isEmpty()) sections << lines.value(i + 1);
        }
        QCOMPARE(sections, QStringList({u"1. HOW TO PLAY:"_s, u"2. SCORING SYSTEM:"_s,
                                        u"3. CONTROLS:"_s, u"4. SURRENDER:"_s}));
        QVERIFY(!lines.last().isEmpty());
        QVERIFY(lines.contains(u"• Points = Remaining Seconds on the clock."_s));

        button_with_text(game.window, u"Visit Tamborel"_s)->click();
        // The address is recorded by the fake world, so no browser opens during the test.
        QCOMPARE(game.world.opened, QList<QUrl>{QUrl(QString::fromLatin1(OrbelleApp::website))});
        QCOMPARE(find(game.window, u"home_screen"_s), home);
    }

    void enter_in_age_registers() {
        GameOnFakes game;
        fill_form(game.window, u"Ali"_s, u"7"_s);
        // Return in the age field does the work of the START button, which is not clicked here.
        QTest::keyClick(find(game.window, u"entry_age"_s), Qt::Key_Return);
        QCOMPARE(greeting(game.window), u"WELCOME, ALI!"_s);
        QCOMPARE(game.app->user_data->grade, u"Darjah 1"_s);
    }

    // Every level's every difficulty starts its quiz, with the level's
    // countdown; the menu has those buttons and "◀ BACK" alone.
    void difficulty_starts_quiz_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("seconds");
        for (const Level& level : levels) {
            for (const Difficulty& difficulty : difficulties) {
                const QString key = QString::fromLatin1(difficulty.key);
                // The rows come from the same tables as the menu, so a new level or difficulty is
                // tested without a change here. Button names join the two, as in
                // "level2_beginner".
                QTest::addRow("level %d %s", level.number, difficulty.key)
                    << u"level%1_%2"_s.arg(level.number).arg(key)
                    << QString::fromLatin1(difficulty.caption) << level.number << key
                    << level.seconds;
            }
        }
    }
    void difficulty_starts_quiz() {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(int, level);
        QFETCH(QString, key);
        QFETCH(int, seconds);
        GameOnFakes game;
        game.app->login_player(u"Ali"_s, 9, u"Darjah 3"_s);
        // One button for each pair of level and difficulty, plus the back button. The product is
        // cast because QCOMPARE wants both sides to have the same type.
        QCOMPARE(find(game.window, u"level_menu"_s)->findChildren<QPushButton*>().size(),
                 qsizetype(levels.size() * difficulties.size() + 1));

        auto* choose = find<QPushButton>(game.window, button);
        QCOMPARE(choose->text(), caption);
        choose->click();

        QVERIFY(find(game.window, u"question_screen"_s));
        QCOMPARE(game.app->active_level, level);
        QCOMPARE(game.app->active_diff, key);
        QCOMPARE(game.app->timer_limit, seconds);
        QCOMPARE(game.app->q_count, 1);
    }

    void tooltip_follows_the_mouse_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        for (const Level& level : levels) {
            // Titles and tooltips hold characters such as "÷" and emoji, so they are decoded as
            // UTF-8.
            QTest::addRow("%d", level.number) << level.number << QString::fromUtf8(level.title)
                                              << QString::fromUtf8(level.tooltip);
        }
    }
    void tooltip_follows_the_mouse() {
        QFETCH(int, level);
        QFETCH(QString, title);
        QFETCH(QString, text);
        GameOnFakes game;
        game.app->login_player(u"Ali"_s, 9, u"Darjah 3"_s);
        game.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&game.window));
        auto* heading = find<QLabel>(game.window, u"level%1_title"_s.arg(level));
        QCOMPARE(heading->text(), title);

        hover(heading, true);
        QWidget* popup = game.app->tooltip;
        QVERIFY(popup);
        QVERIFY(popup->isVisible());
        // As a child of the heading, the popup is destroyed together with the menu if it is still
        // open then.
        QCOMPARE(popup->parentWidget(), heading);
        QVERIFY(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(popup->windowType(), Qt::ToolTip);
        // The offset counts from the heading's top left corner. The pointer was at (1, 1), so
        // placing the popup by the pointer would give 26 instead of 25.
        QCOMPARE(popup->pos(), heading->mapToGlobal(QPoint(0, 0)) + QPoint(25, 25));
        QCOMPARE(popup->findChild<QLabel*>()->text(), text);

        hover(heading, false);
        QVERIFY(!game.app->tooltip);
        // This must come before flush_deletions(): the popup is hidden at once but deleted later,
        // and afterwards the pointer is no longer valid. That is why the next check searches by
        // name.
        QVERIFY(!popup->isVisible());
        flush_deletions();
        QVERIFY(!heading->findChild<QWidget*>(u"tooltip"_s));
        QVERIFY(game.world.boxes.shown.isEmpty());
    }

    void leaving_before_entering_does_nothing() {
        GameOnFakes game;
        game.app->login_player(u"Ali"_s, 9, u"Darjah 3"_s);
        auto* heading = find<QLabel>(game.window, u"level1_title"_s);
        // A leave event with no enter before it: there is no popup to close, and this must neither
        // fail nor change the screen.
        hover(heading, false);
        QVERIFY(!game.app->tooltip);
        QVERIFY(game.world.boxes.shown.isEmpty());
        QVERIFY(find(game.window, u"level_menu"_s));
    }

    void clearing_the_menu_takes_the_tooltip() {
        GameOnFakes game;
        game.app->login_player(u"Ali"_s, 9, u"Darjah 3"_s);
        game.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&game.window));
        hover(find(game.window, u"level3_title"_s), true);
        // A QPointer, because the popup is deleted with the menu during this test and a plain
        // pointer would be left dangling.
        QPointer<QWidget> popup = game.app->tooltip;
        QVERIFY(popup && popup->isVisible());

        find<QPushButton>(game.window, u"back"_s)->click();
        // Right after the click the popup may still await its deletion, but it must no longer be
        // seen over the home screen. Once the deletions have run it has to be gone.
        QVERIFY(!popup || !popup->isVisible());
        flush_deletions();
        QVERIFY(!popup);
        QVERIFY(!game.app->tooltip);
    }
};

// Makes a QApplication, which the widgets and the theme need, and runs the slots. The moc file is
// included below because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(LobbyTest)
#include "test_lobby.moc"
