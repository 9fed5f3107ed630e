// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby through its widgets: home screen, registration and login, level
// menu and tooltips.

#include "app/theme.h"
#include "fakes.h"
#include "lobby/board_line.h"
#include "lobby/outside_text.h"
#include "lobby/player_rules.h"
#include "records.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

namespace {

template <typename T = QWidget>
T* find(QWidget& window, const QString& name) {
    flush_deletions();
    return window.findChild<T*>(name);
}

QPushButton* button_with_text(QWidget& window, const QString& text) {
    flush_deletions();
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

QStringList texts_of(const QList<QPushButton*>& buttons) {
    QStringList texts;
    for (const QPushButton* button : buttons) texts << button->text();
    return texts;
}

// Every row a select gives, each as its values joined by "|" (NULL for none).
QStringList query(const QString& path, const char* sql) {
    SQLite::Database db(path.toStdString());
    SQLite::Statement select(db, sql);
    QStringList rows;
    while (select.executeStep()) {
        QStringList values;
        for (int i = 0; i < select.getColumnCount(); ++i) {
            const SQLite::Column column = select.getColumn(i);
            values << (column.isNull() ? QString("NULL") : QString::fromUtf8(column.getText()));
        }
        rows << values.join('|');
    }
    return rows;
}

void execute(const QString& path, const char* sql) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    db.exec(sql);
}

// The line of headers in the leaderboard's header strip.
BoardLine* header_line(QWidget& window) {
    return find(window, "leaderboard_header")->findChild<BoardLine*>();
}

// The cells of a result line, as drawn.
const QList<BoardLine::Shown>& shown_cells(QWidget* line) {
    return static_cast<BoardLine*>(line)->cells();
}

// A result line's cells as a screen reader reads them, each checked against
// what the line draws: every cell is read as it shows.
QStringList cell_texts(QWidget* line) {
    const QStringList spoken = spoken_parts(line);
    QStringList shown;
    for (const BoardLine::Shown& cell : shown_cells(line)) shown << cell.text;
    return spoken == shown ? spoken : QStringList{"read:"} + spoken + QStringList{"shown:"} + shown;
}

QList<QWidget*> leaderboard_rows(QWidget& window) {
    flush_deletions();
    return window.findChildren<QWidget*>("leaderboard_row");
}

void fill_form(QWidget& window, const QString& name, const QString& age) {
    find<QLineEdit>(window, "entry_name")->setText(name);
    find<QLineEdit>(window, "entry_age")->setText(age);
}

// The whole greeting; what the label shows of it must be all of it, or its
// beginning and "…".
QString greeting(QWidget& window) {
    auto* label = find<QLabel>(window, "greeting");
    if (!label) return {};
    return shows(label->text(), label->accessibleName()) ? label->accessibleName()
                                                         : QStringLiteral("not a shortening");
}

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

class LobbyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { theme::apply(*qApp); }

    void empty_home_screen() {
        GameOnFakes game;
        QWidget& window = game.window;

        QCOMPARE(cell_texts(header_line(window)),
                 QStringList({"RANK", "NAME", "AGE", "LEVEL", "DIFFICULTY", "SCORE", "DATE", "TIME",
                              "STATUS"}));
        QVERIFY(leaderboard_rows(window).isEmpty());
        QVERIFY(find(window, "profiles")->findChildren<QPushButton*>().isEmpty());
        QCOMPARE(find<QLabel>(window, "no_profiles")->text(), QString("No profiles yet"));

        auto* name = find<QLineEdit>(window, "entry_name");
        auto* age = find<QLineEdit>(window, "entry_age");
        QCOMPARE(name->placeholderText(), QString("Your name"));
        QCOMPARE(age->placeholderText(), QString("Your age"));
        QVERIFY(name->text().isEmpty() && age->text().isEmpty());
        QCOMPARE(window.focusWidget(), name);
        QList<QWidget*> buddies;
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (label->text() == "Name:" || label->text() == "Age:") buddies << label->buddy();
        }
        QCOMPARE(buddies, (QList<QWidget*>{name, age}));
    }

    // Sixteen results: the lowest is left out, the others come best first,
    // and every line's columns stand exactly under the header's.
    void leaderboard_lines() {
        GameOnFakes game;
        const GameDatabase db(game.database_path());
        for (int score = 1; score <= 12; ++score)
            db.add_result(a_result(QString("P%1").arg(score), score * 10));
        db.add_result({"Mid", 9, 25, 3, "intermediate", "08:00", "01 Mar 2026", "FINISHED"});
        db.add_result(a_result("ABCDEFGHIJKLMNOPQRSTU", 900));
        execute(game.database_path(),
                "INSERT INTO scoreboard (name, age, score, time_stamp, date_stamp, status) "
                "VALUES ('Old', 0, 7, '10:00', '01 Jan 2020', 'SURRENDER')");
        execute(game.database_path(),
                "INSERT INTO scoreboard (name, age, score, level, difficulty, time_stamp, "
                "date_stamp, status) VALUES ('Low', 8, 5, 1, 'beginner', '10:00', '01 Jan 2020', "
                "'FINISHED')");
        game.app->show_profile_selection();
        game.window.resize(1920, 1080);  // wider than the table
        game.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&game.window));

        const QList<QWidget*> rows = leaderboard_rows(game.window);
        QCOMPARE(rows.size(), 15);
        QCOMPARE(cell_texts(rows.first()),
                 QStringList({"#1", "ABCDEFGHIJKLMNOPQR..", "9", "Level 2", "Advance", " 900",
                              "05 Mar 2026", "09:05", "FINISHED"}));
        QCOMPARE(shown_cells(rows.first()).at(1).colour, QColor("#FFD700"));
        QCOMPARE(cell_texts(rows.at(1)).at(1), QString("P12"));
        QCOMPARE(shown_cells(rows.at(1)).at(1).colour, QColor("#FFFFFF"));
        QCOMPARE(cell_texts(rows.last()), QStringList({"#15", "Old", "-", "-", "-", "   7",
                                                       "01 Jan 2020", "10:00", "SURRENDER"}));
        QVERIFY(shown_cells(rows.first()).at(0).font.bold());
        QVERIFY(!shown_cells(rows.first()).at(1).font.bold());

        // Columns keep their minimum widths where the texts fit; a wider text
        // ("Intermediate") widens its column in the header and every line alike.
        BoardLine* header = header_line(game.window);
        const int widths[] = {80, 250, 130, 130, 130, 130, 130, 130, 130};
        for (int column = 0; column < 8; ++column) {
            const int width = header->cell_rect(column + 1).x() - header->cell_rect(column).x();
            if (column < 4) {
                QCOMPARE(width, widths[column]);
            } else {
                QVERIFY(width >= widths[column]);
            }
        }
        for (int column = 0; column < 9; ++column) {
            const QPoint heading = header->mapTo(&game.window, header->cell_rect(column).topLeft());
            for (QWidget* row : rows) {
                const QRect cell = static_cast<BoardLine*>(row)->cell_rect(column);
                QCOMPARE(row->mapTo(&game.window, cell.topLeft()).x(), heading.x());
            }
        }
    }

    void first_four_profiles_by_name() {
        GameOnFakes game;
        const GameDatabase db(game.database_path());
        for (const auto& [name, age] : QList<std::pair<QString, int>>{
                 {"adam", 6}, {"Zed", 13}, {"Bob", 12}, {"Ali", 9}, {"Cat", 7}}) {
            db.add_player(name, age, grade_label(age));
        }
        game.app->show_profile_selection();
        QCOMPARE(texts_of(find(game.window, "profiles")->findChildren<QPushButton*>()),
                 QStringList({"📌 Ali (Darjah 3)", "📌 Bob (Darjah 6)", "📌 Cat (Darjah 1)",
                              "📌 Zed (Darjah 13)"}));
        QVERIFY(!find(game.window, "no_profiles"));
    }

    // The checks run in a fixed order; after any of them the form keeps
    // exactly what was typed and nothing is stored.
    void registration_refused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("message");
        const QString fill = "Please fill all fields";
        const QString number = "Age must be a number";
        const QString exists = "Name already exists";
        QTest::newRow("both empty") << ""
                                    << "" << fill;
        QTest::newRow("name only spaces") << "   "
                                          << "9" << fill;
        QTest::newRow("age only spaces") << "Bob"
                                         << "   " << fill;
        QTest::newRow("empty name before bad age") << ""
                                                   << "abc" << fill;
        QTest::newRow("letters") << "Bob"
                                 << "abc" << number;
        QTest::newRow("decimal") << "Bob"
                                 << "9.5" << number;
        QTest::newRow("full-width digit") << "Bob"
                                          << "９" << number;
        QTest::newRow("too large") << "Bob"
                                   << "99999999999999999999" << number;
        QTest::newRow("bad age before taken name") << "Ali"
                                                   << "x" << number;
        QTest::newRow("taken name, other age") << "Ali"
                                               << "10" << exists;
        QTest::newRow("taken name with spaces") << "  Ali\t"
                                                << " 9 " << exists;
    }
    void registration_refused() {
        QFETCH(QString, name);
        QFETCH(QString, age);
        QFETCH(QString, message);
        GameOnFakes game;
        GameDatabase(game.database_path()).add_player("Ali", 9, "Darjah 3");
        game.app->show_profile_selection();
        const QStringList players = query(game.database_path(), "SELECT * FROM players");

        fill_form(game.window, name, age);
        button_with_text(game.window, "🚀 START")->click();

        QCOMPARE(game.world.boxes.shown.size(), 1);
        QCOMPARE(game.world.boxes.shown.first().kind, QString("error"));
        QCOMPARE(game.world.boxes.shown.first().title, QString("Error"));
        QCOMPARE(game.world.boxes.shown.first().text, message);
        QCOMPARE(find<QLineEdit>(game.window, "entry_name")->text(), name);
        QCOMPARE(find<QLineEdit>(game.window, "entry_age")->text(), age);
        QVERIFY(find(game.window, "home_screen"));
        QVERIFY(!game.app->user_data);
        QCOMPARE(query(game.database_path(), "SELECT * FROM players"), players);
    }

    // Names are stored and shown exactly as typed (trimmed), whatever they
    // hold, and nothing else in the file changes.
    void odd_names_round_trip_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("quotes") << R"(O'Brien "Bob")";
        QTest::newRow("SQL text") << "Robert'); DROP TABLE players;--";
        QTest::newRow("emoji") << "🦊 Ali 👩‍👩‍👧";
        QTest::newRow("Malay") << "Nur Aisyah binti Abdullah";
        QTest::newRow("Chinese") << "李小龙";
        QTest::newRow("Arabic") << "محمد علي";
        QTest::newRow("inner spaces kept") << "Ali   Baba";
        QTest::newRow("500 characters") << QString("Zelda").repeated(100);
    }
    void odd_names_round_trip() {
        QFETCH(QString, name);
        GameOnFakes game;
        const GameDatabase db(game.database_path());
        db.add_player("ali", 8, "Darjah 2");
        db.add_result(a_result("ali", 40));
        game.app->show_profile_selection();
        const QStringList results_before = query(game.database_path(), "SELECT * FROM scoreboard");

        fill_form(game.window, "  " + name + " ", "9");
        button_with_text(game.window, "🚀 START")->click();

        QVERIFY(game.world.boxes.shown.isEmpty());
        QCOMPARE(greeting(game.window), "WELCOME, " + isolated(name.toUpper()) + "!");
        QCOMPARE(query(game.database_path(), "SELECT name, age, grade FROM players ORDER BY id"),
                 QStringList({"ali|8|Darjah 2", name + "|9|Darjah 3"}));
        QCOMPARE(query(game.database_path(), "SELECT * FROM scoreboard"), results_before);

        find<QPushButton>(game.window, "back")->click();
        QStringList profiles;
        for (auto* profile : find(game.window, "profiles")->findChildren<QPushButton*>()) {
            profiles << profile->accessibleName();
        }
        // Screen readers get the whole name, with the grade, in words.
        QVERIFY(profiles.contains(name + ", Darjah 3"));
    }

    // Register with spaces around name and age, play a whole quiz, come back
    // to the new result on the leaderboard, then log in by a profile button
    // without the data file.
    void register_play_and_come_back() {
        GameOnFakes game;
        OrbelleApp& app = *game.app;
        const GameDatabase db(game.database_path());
        db.add_result(a_result("Best", 1000));
        db.add_result(a_result("Next", 100));
        db.add_player("Bea", 7, "Darjah 1");
        app.show_profile_selection();
        game.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&game.window));

        QTest::keyClicks(find(game.window, "entry_name"), "  Ali  ");
        QTest::keyClicks(find(game.window, "entry_age"), " 9 ");
        QTest::mouseClick(button_with_text(game.window, "🚀 START"), Qt::LeftButton);
        QCOMPARE(greeting(game.window), QString("WELCOME, ALI!"));
        QCOMPARE(query(game.database_path(), "SELECT name, age, grade FROM players WHERE age = 9"),
                 QStringList{"Ali|9|Darjah 3"});
        QCOMPARE(app.user_data->grade, QString("Darjah 3"));

        QTest::mouseClick(find<QPushButton>(game.window, "level2_beginner"), Qt::LeftButton);
        for (int question = 1; question <= 50; ++question) {
            QCOMPARE(app.q_count, question);
            QPushButton* right = nullptr;
            for (QPushButton* option :
                 find(game.window, "question_screen")->findChildren<QPushButton*>("option")) {
                if (option->text() == QString::number(app.correct_val)) right = option;
            }
            QVERIFY(right);
            QTest::mouseClick(right, Qt::LeftButton);
            game.world.scheduler.advance(1000);
        }
        QCOMPARE(find<QLabel>(game.window, "final_score")->text(), QString("550"));
        QTest::mouseClick(button_with_text(game.window, "🏠 MAIN MENU"), Qt::LeftButton);

        const QList<QWidget*> rows = leaderboard_rows(game.window);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(cell_texts(rows.at(1)), QStringList({"#2", "Ali", "9", "Level 2", "Beginner",
                                                      " 550", "05 Mar 2026", "09:05", "FINISHED"}));
        QCOMPARE(cell_texts(rows.at(2)).at(1), QString("Next"));
        QVERIFY(find<QLineEdit>(game.window, "entry_name")->text().isEmpty());
        QVERIFY(find<QLineEdit>(game.window, "entry_age")->text().isEmpty());

        // A login reads nothing: with the file spoiled it still works.
        QPushButton* bea = button_with_text(game.window, "📌 Bea (Darjah 1)");
        QVERIFY(bea);
        const QByteArray junk("this is no longer a database");
        {
            QFile file(game.database_path());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(junk);
        }
        QTest::mouseClick(bea, Qt::LeftButton);
        QCOMPARE(greeting(game.window), QString("WELCOME, BEA!"));
        QCOMPARE(app.user_data->age, DbValue(qint64{7}));
        QCOMPARE(app.user_data->grade, QString("Darjah 1"));
        QVERIFY(game.world.boxes.shown.isEmpty());
        QFile file(game.database_path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), junk);
    }

    // The home screen reads the file before it clears the window: a failure
    // leaves the menu usable and says why.
    void unreadable_file_keeps_the_menu() {
        GameOnFakes game;
        game.app->login_player("Ali", 9, "Darjah 3");
        SQLite::Database locker(game.database_path().toStdString(), SQLite::OPEN_READWRITE);
        locker.exec("BEGIN EXCLUSIVE");

        find<QPushButton>(game.window, "back")->click();

        QCOMPARE(greeting(game.window), QString("WELCOME, ALI!"));
        QVERIFY(!find(game.window, "home_screen"));
        QCOMPARE(game.world.boxes.of_kind("error").size(), 1);
        QVERIFY(game.world.boxes.shown.first().text.contains("kelvora_data.db"));
    }

    void back_keeps_the_player() {
        GameOnFakes game;
        game.app->login_player("Ali", 9, "Darjah 3");
        find<QPushButton>(game.window, "back")->click();
        QVERIFY(find(game.window, "home_screen"));
        QVERIFY(!find(game.window, "level_menu"));
        QCOMPARE(game.app->user_data->name, QString("Ali"));
    }

    void rules_and_website() {
        GameOnFakes game;
        QWidget* home = find(game.window, "home_screen");

        button_with_text(game.window, "HOW TO PLAY")->click();
        QCOMPARE(game.world.boxes.shown.size(), 1);
        QCOMPARE(game.world.boxes.shown.first().kind, QString("inform"));
        QCOMPARE(game.world.boxes.shown.first().title, QString("How to Play"));
        // The guide: its heading, then four numbered sections, each after one
        // empty line, and no line break at the end.
        const QStringList lines = game.world.boxes.shown.first().text.split('\n');
        QCOMPARE(lines.first(), QString("ZELVARO - OFFICIAL GUIDE"));
        QStringList sections;
        for (int i = 1; i < lines.size(); ++i) {
            if (lines.at(i).isEmpty()) sections << lines.value(i + 1);
        }
        QCOMPARE(sections, QStringList({"1. HOW TO PLAY:", "2. SCORING SYSTEM:", "3. CONTROLS:",
                                        "4. SURRENDER:"}));
        QVERIFY(!lines.last().isEmpty());
        QVERIFY(lines.contains("• Points = Remaining Seconds on the clock."));

        button_with_text(game.window, "Visit Tamborel")->click();
        QCOMPARE(game.world.opened, QList<QUrl>{QUrl(OrbelleApp::website)});
        QCOMPARE(find(game.window, "home_screen"), home);
    }

    void enter_in_age_registers() {
        GameOnFakes game;
        fill_form(game.window, "Ali", "7");
        QTest::keyClick(find(game.window, "entry_age"), Qt::Key_Return);
        QCOMPARE(greeting(game.window), QString("WELCOME, ALI!"));
        QCOMPARE(game.app->user_data->grade, QString("Darjah 1"));
    }

    void difficulty_starts_quiz_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("seconds");
        QTest::newRow("level 1 intermediate") << "level1_intermediate"
                                              << "Intermediate" << 1 << "intermediate" << 12;
        QTest::newRow("level 2 beginner") << "level2_beginner"
                                          << "Beginner" << 2 << "beginner" << 12;
        QTest::newRow("level 3 beginner") << "level3_beginner"
                                          << "Beginner" << 3 << "beginner" << 15;
        QTest::newRow("level 4 advance") << "level4_advance"
                                         << "Advance" << 4 << "advance" << 15;
    }
    void difficulty_starts_quiz() {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(int, level);
        QFETCH(QString, key);
        QFETCH(int, seconds);
        GameOnFakes game;
        game.app->login_player("Ali", 9, "Darjah 3");
        QCOMPARE(find(game.window, "level_menu")->findChildren<QPushButton*>().size(), 13);

        auto* choose = find<QPushButton>(game.window, button);
        QCOMPARE(choose->text(), caption);
        choose->click();

        QVERIFY(find(game.window, "question_screen"));
        QCOMPARE(game.app->active_level, level);
        QCOMPARE(game.app->active_diff, key);
        QCOMPARE(game.app->timer_limit, seconds);
        QCOMPARE(game.app->q_count, 1);
    }

    void tooltip_follows_the_mouse_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "📘 LEVEL 1 - Basic Operations"
                           << "Operation: [ + ] | [ - ]";
        QTest::newRow("2") << 2 << "📗 LEVEL 2 - Multiplication"
                           << "Operation: [ x ] | [ ÷ ]";
        QTest::newRow("3") << 3 << "📙 LEVEL 3 - Advanced"
                           << "Operation: [ + ] | [ - ] | [ x ] | [ ÷ ]";
        QTest::newRow("4") << 4 << "📙 LEVEL 4 - Expert"
                           << "Operation: [ + ] | [ - ] | [ x ] | [ ÷ ] (Combined Operations & "
                              "Brackets)";
    }
    void tooltip_follows_the_mouse() {
        QFETCH(int, level);
        QFETCH(QString, title);
        QFETCH(QString, text);
        GameOnFakes game;
        game.app->login_player("Ali", 9, "Darjah 3");
        game.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&game.window));
        auto* heading = find<QLabel>(game.window, QString("level%1_title").arg(level));
        QCOMPARE(heading->text(), title);

        hover(heading, true);
        QWidget* popup = game.app->tooltip;
        QVERIFY(popup);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->parentWidget(), heading);
        QVERIFY(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(popup->windowType(), Qt::ToolTip);
        QCOMPARE(popup->pos(), heading->mapToGlobal(QPoint(0, 0)) + QPoint(25, 25));
        QCOMPARE(popup->findChild<QLabel*>()->text(), text);

        hover(heading, false);
        QVERIFY(!game.app->tooltip);
        QVERIFY(!popup->isVisible());
        flush_deletions();
        QVERIFY(!heading->findChild<QWidget*>("tooltip"));
        QVERIFY(game.world.boxes.shown.isEmpty());
    }

    void leaving_before_entering_does_nothing() {
        GameOnFakes game;
        game.app->login_player("Ali", 9, "Darjah 3");
        auto* heading = find<QLabel>(game.window, "level1_title");
        hover(heading, false);
        QVERIFY(!game.app->tooltip);
        QVERIFY(game.world.boxes.shown.isEmpty());
        QVERIFY(find(game.window, "level_menu"));
    }

    void clearing_the_menu_takes_the_tooltip() {
        GameOnFakes game;
        game.app->login_player("Ali", 9, "Darjah 3");
        game.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&game.window));
        hover(find(game.window, "level3_title"), true);
        QPointer<QWidget> popup = game.app->tooltip;
        QVERIFY(popup && popup->isVisible());

        find<QPushButton>(game.window, "back")->click();
        QVERIFY(!popup || !popup->isVisible());
        flush_deletions();
        QVERIFY(!popup);
        QVERIFY(!game.app->tooltip);
    }
};

QTEST_MAIN(LobbyTest)
#include "test_lobby.moc"
