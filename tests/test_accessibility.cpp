// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds on each screen, and what it is told without
// asking: each new question and each judgement once, the countdown never.

#include "app/theme.h"
#include "fakes.h"
#include "quiz/difficulty.h"
#include "quiz/level.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <functional>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace Qt::StringLiterals;

namespace {

struct Control {
    QString object;
    QString name;
};

// The buttons and inputs a screen reader reaches under `root`, with their
// names.
void collect_controls(QAccessibleInterface* node, QList<Control>& controls) {
    if (node == nullptr || node->state().invisible) return;
    const QAccessible::Role role = node->role();
    if (role == QAccessible::Button || role == QAccessible::EditableText) {
        controls << Control{node->object() ? node->object()->objectName() : QString(),
                            node->text(QAccessible::Name)};
    }
    for (int i = 0; i < node->childCount(); ++i) collect_controls(node->child(i), controls);
}

// Words: at least one letter, and no emoji or other pictures.
bool in_words(const QString& name) {
    bool letter = false;
    for (const QChar c : name) {
        if (c.isLetter()) letter = true;
        if (c.isSurrogate() || c.category() == QChar::Symbol_Other) return false;
    }
    return letter;
}

// Every event Qt reports to assistive technology while installed.
struct Recorder {
    struct Event {
        QAccessible::Event type;
        QObject* object;
        QAccessible::Role role;
        QString name;
    };
    static inline QList<Event> events;

    static void record(QAccessibleEvent* event) {
        QAccessibleInterface* node = event->accessibleInterface();
        events << Event{event->type(), event->object(), node ? node->role() : QAccessible::NoRole,
                        node ? node->text(QAccessible::Name) : QString()};
    }

    // What a screen reader announces by itself: a notification appearing,
    // by the time control is back in the event loop.
    static QStringList announcements() {
        QCoreApplication::sendPostedEvents();
        QStringList said;
        for (const Event& event : events) {
            if (event.type == QAccessible::ObjectShow && event.role == QAccessible::Notification) {
                said << event.name;
            }
        }
        return said;
    }
    static int from(QObject* object) {
        int count = 0;
        for (const Event& event : events) {
            if (event.object == object) ++count;
        }
        return count;
    }
};

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameOnFakes> game;
    QAccessible::UpdateHandler previous = nullptr;

    void go_to(const QString& screen) {
        for (const QString& name : {u"Mei"_s, u"Ali"_s}) {
            game->app->show_profile_selection();
            game->app->entry_name->setText(name);
            game->app->entry_age->setText(u"8"_s);
            game->app->register_player();
        }
        if (screen == u"home"_s) {
            game->world.boxes.answer = [] {
                return true;
            };
            game->app->start_quiz(1, u"beginner"_s);
            game->app->handle_surrender();  // a leaderboard row
            game->app->show_profile_selection();
        } else if (screen == u"question"_s || screen == u"pause"_s || screen == u"results"_s) {
            game->app->start_quiz(4, u"advance"_s);
            if (screen == u"pause"_s) game->app->process_answer(game->app->correct_val);
            game->world.boxes.answer = [] {
                return true;
            };
            if (screen == u"results"_s) game->app->handle_surrender();
        }
        flush_deletions();
    }

    QString question_label_text() { return game->window.findChild<QLabel*>(u"question"_s)->text(); }

private slots:
    void initTestCase() {
        theme::apply(*qApp);
        // What a screen reader's arrival does: the platform's accessibility
        // goes active, and from then on Qt reports events (before, it drops
        // them unseen, update handler or not).
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        QVERIFY(QAccessible::isActive());
    }
    void init() {
        game = std::make_unique<GameOnFakes>();
        game->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&game->window));
        Recorder::events.clear();
        previous = QAccessible::installUpdateHandler(&Recorder::record);
    }
    void cleanup() {
        QAccessible::installUpdateHandler(previous);
        game.reset();
    }

    // Every button and input is named in words, and no two on a screen share
    // a name; a few names are known in full.
    void controls_are_named_in_words_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("home") << u"home"_s
                              << QStringList{u"Ali, Darjah 2"_s, u"Mei, Darjah 2"_s, u"Name"_s,
                                             u"Age"_s, u"Start"_s};
        QStringList menu{u"Back"_s};
        for (const Level& level : levels) {
            for (const Difficulty& difficulty : difficulties) {
                menu << QString::fromUtf8(level.label) + u' ' + QLatin1String(difficulty.caption);
            }
        }
        QTest::newRow("menu") << "menu" << menu;
        QTest::newRow("question") << u"question"_s << QStringList{u"Surrender"_s};
        QTest::newRow("pause") << u"pause"_s << QStringList{u"Surrender"_s};
        QTest::newRow("results") << u"results"_s << QStringList{u"Main menu"_s};
    }
    void controls_are_named_in_words() {
        QFETCH(QString, screen);
        QFETCH(QStringList, expected);
        go_to(screen);
        QList<Control> controls;
        collect_controls(QAccessible::queryAccessibleInterface(&game->window), controls);
        QVERIFY(!controls.isEmpty());

        QStringList names;
        QStringList options;
        for (const Control& control : controls) {
            QVERIFY2(!names.contains(control.name), qPrintable(control.name));
            names << control.name;
            // An option says its key and its value, digits both.
            if (control.object == u"option"_s) {
                options << control.name;
                continue;
            }
            QVERIFY2(in_words(control.name),
                     qPrintable(control.object + u": \""_s + control.name + u"\""_s));
        }
        for (const QString& name : expected) QVERIFY2(names.contains(name), qPrintable(name));
        if (screen == u"question"_s || screen == u"pause"_s) {
            // Keys 1 and 2 on the top row, 3 and 4 below, as the keys pick.
            QList<QPushButton*> shown = game->window.findChildren<QPushButton*>(u"option"_s);
            game->window.layout()->activate();
            std::sort(shown.begin(), shown.end(), [](QPushButton* a, QPushButton* b) {
                const QPoint pa = a->mapTo(a->window(), QPoint());
                const QPoint pb = b->mapTo(b->window(), QPoint());
                return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
            });
            QStringList expected_options;
            for (int i = 0; i < shown.size(); ++i) {
                expected_options << u"%1: %2"_s.arg(i + 1).arg(shown.at(i)->text());
                QVERIFY(shown.at(i)->accessibleDescription().isEmpty());
            }
            QCOMPARE(expected_options.size(), 4);
            QCOMPARE(options, expected_options);
        }
    }

    // The leaderboard is read from the window down, as labels were: each
    // line's cells are static text, named as they show, in column order, at
    // the place they are drawn.
    void leaderboard_cells_are_read_as_text() {
        go_to(u"home"_s);
        QList<QAccessibleInterface*> lines;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            if (node == nullptr) return;
            if (node->object() && node->object()->objectName() == u"leaderboard_row"_s)
                lines << node;
            for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
        };
        walk(QAccessible::queryAccessibleInterface(&game->window));
        QCOMPARE(lines.size(), 1);
        QAccessibleInterface* line = lines.first();
        QStringList read;
        for (int i = 0; i < line->childCount(); ++i) {
            QAccessibleInterface* cell = line->child(i);
            QCOMPARE(cell->role(), QAccessible::StaticText);
            QCOMPARE(cell->parent(), line);
            QCOMPARE(line->indexOfChild(cell), i);
            QVERIFY(line->rect().contains(cell->rect()));
            QCOMPARE(line->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
            read << cell->text(QAccessible::Name);
        }
        QCOMPARE(read.size(), board_column_count);
        QCOMPARE(read.at(place_of(BoardColumn::rank)), u"#1"_s);
        QCOMPARE(read.at(place_of(BoardColumn::name)), u"Ali"_s);
        QCOMPARE(read.at(place_of(BoardColumn::status)), u"SURRENDER"_s);
    }

    // The leaderboard is walked from the keyboard: Tab reaches its first
    // line, the arrows the others, and a reader reads the focused line as a
    // row of a table, each cell after its column's name.
    void leaderboard_is_walked_line_by_line() {
        game->window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&game->window));
        go_to(u"home"_s);
        game->app->user_data = PlayerRecord{u"Budi"_s, 9, u"Darjah 3"_s, {}};
        game->app->start_quiz(2, u"beginner"_s);
        game->app->handle_surrender();
        game->app->show_profile_selection();
        flush_deletions();
        QList<QWidget*> lines = game->window.findChildren<QWidget*>(u"leaderboard_row"_s);
        QCOMPARE(lines.size(), 2);

        game->window.findChild<QWidget*>(u"how_to_play"_s)->setFocus();
        QTest::keyClick(game->window.focusWidget(), Qt::Key_Tab);
        QCOMPARE(game->window.focusWidget(), lines.at(0));
        const QString first =
            QAccessible::queryAccessibleInterface(lines.at(0))->text(QAccessible::Name);
        QCOMPARE(first,
                 u"Rank 1, Name Ali, Age 8, Level 1, Difficulty Beginner, Score 0, Date "
                 u"05 Mar 2026, Time 09:05, Status SURRENDER"_s);
        QVERIFY(QAccessible::queryAccessibleInterface(lines.at(0))->state().focusable);

        QTest::keyClick(game->window.focusWidget(), Qt::Key_Down);
        QCOMPARE(game->window.focusWidget(), lines.at(1));
        QVERIFY(QAccessible::queryAccessibleInterface(lines.at(1))->state().focused);
        QVERIFY(QAccessible::queryAccessibleInterface(lines.at(1))
                    ->text(QAccessible::Name)
                    .startsWith(u"Rank 2, Name Budi, Age 9, Level 2, "_s));
        QTest::keyClick(game->window.focusWidget(), Qt::Key_Down);  // the last stays
        QCOMPARE(game->window.focusWidget(), lines.at(1));
        QTest::keyClick(game->window.focusWidget(), Qt::Key_Up);
        QCOMPARE(game->window.focusWidget(), lines.at(0));
        // Tab leaves the board: the second line is reached by the arrows only.
        QTest::keyClick(game->window.focusWidget(), Qt::Key_Tab);
        QVERIFY(!lines.contains(game->window.focusWidget()));
    }

    // One announcement per question and per judgement (a pick or a
    // time-out), in the order they happen; the countdown speaks only when
    // asked, and then says the seconds the label shows.
    void questions_and_judgements_are_announced_once() {
        go_to(u"menu"_s);
        Recorder::events.clear();
        game->app->start_quiz(2, u"beginner"_s);
        QStringList expected;
        // The first question also says how to answer.
        const QRegularExpression question_words(
            u"^Question 1 of 50: \\d+ times \\d+ equals what\\? Press 1, 2, 3 or 4\\.$"_s);
        QStringList said = Recorder::announcements();
        QCOMPARE(said.size(), 1);
        QVERIFY2(question_words.match(said.first()).hasMatch(), qPrintable(said.first()));
        expected << said.first();

        // Question 1: right; 2: wrong; 3: no pick until the time runs out.
        game->app->process_answer(game->app->correct_val);
        expected << u"Correct"_s;
        game->app->process_answer(game->app->correct_val);  // in the pause: nothing
        QCOMPARE(Recorder::announcements(), expected);

        game->world.scheduler.advance(1000);
        expected << u"Question 2 of 50: %1 equals what?"_s.arg(
            QString(question_label_text()).replace(u" = ?"_s, u""_s).replace(u"×"_s, u"times"_s));
        QCOMPARE(Recorder::announcements(), expected);
        game->app->process_answer(game->app->correct_val + 1000);
        expected << u"Wrong"_s;
        game->world.scheduler.advance(1000);
        QCOMPARE(Recorder::announcements().size(), expected.size() + 1);
        expected << Recorder::announcements().last();
        QVERIFY(expected.last().startsWith(u"Question 3 of 50: "_s));

        QLabel* countdown = game->app->ui_timer;
        QAccessibleInterface* clock = QAccessible::queryAccessibleInterface(countdown);
        const int before_ticks = Recorder::from(countdown);
        for (int second = 10; second >= 0; --second) {
            game->world.scheduler.advance(1000);
            QCOMPARE(countdown->text(), u"%1s"_s.arg(second));
            QCOMPARE(clock->text(QAccessible::Name),
                     second == 1 ? u"1 second left"_s : u"%1 seconds left"_s.arg(second));
        }
        QCOMPARE(Recorder::from(countdown), before_ticks);
        QCOMPARE(Recorder::announcements(), expected);
        game->world.scheduler.advance(1000);  // the time-out
        expected << u"Wrong"_s;
        QCOMPARE(Recorder::announcements(), expected);
    }

    // A keyboard player's focus goes to each question, which a reader then
    // reads, once, with the seconds left: the question is no notice as well,
    // and no option repeats it. Asked where the player is, a reader finds the
    // seconds as they are; T says them.
    void a_keyboard_player_hears_each_question_as_the_focus_arrives() {
        game->window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&game->window));
        go_to(u"menu"_s);
        auto* first = game->window.findChild<QPushButton*>(u"level1_beginner"_s);
        first->setFocus(Qt::TabFocusReason);
        Recorder::events.clear();
        first->click();
        const auto questions_heard = [] {
            QStringList heard;
            for (const Recorder::Event& event : Recorder::events) {
                const bool focus = event.type == QAccessible::Focus;
                const bool notice = event.type == QAccessible::ObjectShow &&
                                    event.role == QAccessible::Notification;
                if ((focus || notice) && event.name.contains(u"equals what"_s)) {
                    heard << event.name;
                }
            }
            return heard;
        };
        QStringList heard = questions_heard();
        QCOMPARE(heard.size(), 1);
        QVERIFY2(heard.first().startsWith(u"Question 1 of 50: "_s), qPrintable(heard.first()));
        QVERIFY2(heard.first().endsWith(u" equals what? Press 1, 2, 3 or 4."_s),
                 qPrintable(heard.first()));
        QWidget* question = game->window.focusWidget();
        QCOMPARE(question->objectName(), u"question"_s);
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(question);
        QCOMPARE(reading->text(QAccessible::Name), heard.first());
        QCOMPARE(reading->text(QAccessible::Description), u"11 seconds left"_s);
        for (QPushButton* option : game->window.findChildren<QPushButton*>(u"option"_s)) {
            QVERIFY(option->accessibleDescription().isEmpty());
        }

        const qsizetype before_tick = Recorder::events.size();
        game->world.scheduler.advance(1000);
        QCOMPARE(reading->text(QAccessible::Description), u"10 seconds left"_s);
        for (qsizetype i = before_tick; i < Recorder::events.size(); ++i) {
            QVERIFY(Recorder::events.at(i).object != question);
        }
        QTest::keyClick(&game->window, Qt::Key_T);
        const QStringList said = Recorder::announcements();
        QVERIFY(!said.isEmpty());
        QCOMPARE(said.last(), u"10 seconds left"_s);

        game->app->process_answer(game->app->correct_val);
        game->world.scheduler.advance(1000);
        heard = questions_heard();
        QCOMPARE(heard.size(), 2);
        QVERIFY2(heard.last().startsWith(u"Question 2 of 50: "_s), qPrintable(heard.last()));
        QVERIFY2(heard.last().endsWith(u" equals what?"_s), qPrintable(heard.last()));
    }

    // Tab into a field of a freshly built screen: the focus is reported
    // before the cursor and selection moves of the field taking it, so a
    // reader speaks the field.
    void focus_into_a_field_is_reported_first() {
        game->window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&game->window));
        game->app->show_profile_selection();
        flush_deletions();
        QLineEdit* age = game->app->entry_age;
        game->app->entry_name->setFocus();
        age->setText(u"8"_s);
        Recorder::events.clear();
        QTest::keyClick(game->window.focusWidget(), Qt::Key_Tab);
        QVERIFY(age->hasFocus());
        QList<QAccessible::Event> about_age;
        for (const Recorder::Event& event : Recorder::events) {
            if (event.object == age) about_age << event.type;
        }
        QVERIFY(!about_age.isEmpty());
        QCOMPARE(about_age.first(), QAccessible::Focus);
        // The field still selects its text, as Tab into it does.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(age->selectedText(), u"8"_s);
    }

    // Screens that say on arrival what they are for, in words taken from
    // what they show.
    void screens_greet_on_arrival_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("menu") << u"menu"_s << u"Welcome, Ali!"_s;
        QTest::newRow("results")
            << u"results"_s << u"Challenge complete! Final score 0. Level 4, Advance, surrender."_s;
    }
    void screens_greet_on_arrival() {
        QFETCH(QString, screen);
        QFETCH(QString, greeting);
        go_to(screen);
        QCOMPARE(Recorder::announcements().count(greeting), 1);
        QCOMPARE(Recorder::announcements().last(), greeting);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
