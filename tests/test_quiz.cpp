// SPDX-License-Identifier: GPL-3.0-or-later
// Quiz play and the results step on fake time: scoring, time-outs, the
// feedback pause, surrender, the stored result and the screens' pictures.

#include "app/theme.h"
#include "fakes.h"
#include "quiz/problem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Which widgets have been painted while it watches.
class PaintWatch : public QObject {
public:
    // Holds bare addresses that are compared and never dereferenced, so an entry stays harmless
    // even if its widget is destroyed later.
    QSet<QObject*> painted;

protected:
    // Installed on the application object, this sees the events of every object in the GUI thread
    // before they are delivered.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted.insert(watched);
        // False lets the event go on to its target. True would swallow it, and the widgets under
        // watch would never be drawn.
        return false;
    }
};

// Feedback labels are compared as a whole, symbol and punctuation included, so a change to the
// wording on screen has to be made here too.
const QString correct_text = QStringLiteral("✅ CORRECT!");
const QString wrong_text = QStringLiteral("❌ WRONG!");

}  // namespace

class QuizTest : public QObject {
    Q_OBJECT

private:
    // Owns the window, the application and the fake world. It is replaced for every test and every
    // data row, so nothing carries over between them.
    std::unique_ptr<GameOnFakes> game;
    // Borrowed from `game` and valid only as long as that lives. It is set in init() and cleared
    // in cleanup().
    OrbelleApp* app = nullptr;

    void advance(qint64 ms) { game->world.scheduler.advance(ms); }

    // A missing label gives an empty string, so a comparison with a non-empty text fails cleanly
    // instead of crashing on a null pointer.
    QString text_of(const char* name) const {
        auto* label = game->window.findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QString();
    }
    QString timer_text() const { return text_of("ui_timer"); }

    QList<QPushButton*> options() const {
        return game->window.findChildren<QPushButton*>(QStringLiteral("option"));
    }
    // With `correct` true this finds the button whose text is the answer, with false the first one
    // whose text differs. If the answer is 12 and the buttons read 10, 12, 15, true gives 12 and
    // false gives 10. Null means no button fits, which click() reports as a failure.
    QPushButton* option_with(bool correct) const {
        const QString answer = QString::number(app->correct_val);
        for (QPushButton* option : options()) {
            if ((option->text() == answer) == correct) return option;
        }
        return nullptr;
    }
    // A failed QVERIFY returns from this helper only. The test is marked as failed, but its caller
    // carries on with the next line.
    void click(QAbstractButton* button) {
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void pick(bool correct) { click(option_with(correct)); }
    void surrender() { click(game->window.findChild<QPushButton*>(QStringLiteral("surrender"))); }
    // A widget handed to deleteLater() stays in the tree until its deletion is processed. Flushing
    // first keeps the search from returning a button of a screen that has already been replaced.
    QPushButton* button(const char* name) const {
        flush_deletions();
        return game->window.findChild<QPushButton*>(QLatin1String(name));
    }
    // From the results screen the way a child goes: "🏠 MAIN MENU", the
    // profile, then a level's difficulty button.
    void new_quiz_through_the_lobby(const char* difficulty_button) {
        // The order matters: each click brings up the screen that holds the next button. Starting
        // anywhere without a "main_menu" button fails at this first click.
        click(button("main_menu"));
        click(button("profile"));
        click(button(difficulty_button));
    }
    // Texts of the feedback labels now in the feedback area.
    QStringList feedback() const {
        // An empty list means no verdict is on show. Because all labels are collected, comparing
        // with a one-entry list also proves that no second verdict was added.
        QStringList texts;
        for (QLabel* label : game->window.findChildren<QLabel*>(QStringLiteral("feedback"))) {
            texts << label->text();
        }
        return texts;
    }
    // Anything but exactly one screen comes back as a text such as "2 screens", so a leftover or
    // missing screen fails every comparison with a real screen name and shows the count in the
    // message.
    QString screen_name() const {
        const QList<QWidget*> screens = screens_in(&game->window);
        if (screens.size() != 1) return QStringLiteral("%1 screens").arg(screens.size());
        if (screens.first()->objectName() == QLatin1String("results_screen")) {
            return screens.first()->objectName();
        }
        // The question screen sits in a holder that keeps its outer spacing.
        const auto* question =
            screens.first()->findChild<QWidget*>(QStringLiteral("question_screen"));
        return question ? question->objectName() : screens.first()->objectName();
    }
    // Reads the database file itself, not the game's memory, so a test sees what was really
    // stored.
    QList<ScoreRecord> rows() const { return stored_results(game->database_path()); }

    // Answers every question correctly at once until `question` is on show.
    void play_to_question(int question) {
        // q_count is the number of the question on show, starting at 1, so reaching question 50
        // takes 49 correct picks. Only q_count ends the loop, so the quiz must be running and have
        // at least `question` questions. No tick passes before a pick, so each one scores the full
        // starting seconds: 11 on levels 1 and 2, 14 on levels 3 and 4.
        while (app->q_count < question) {
            pick(true);
            advance(1000);
        }
    }

private slots:
    void initTestCase() {
        theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }

    // Qt Test calls this before every test function and again for each data row.
    void init() {
        game = std::make_unique<GameOnFakes>(7);
        app = game->app.get();
        // The player goes into the database and is also set as the current user by hand, with the
        // same values. That skips the sign-up screens, while the profile is still there for tests
        // that go back through the lobby.
        GameDatabase(game->database_path())
            .add_player(QStringLiteral("Aina"), 9, QStringLiteral("Darjah 3"));
        app->user_data = PlayerRecord{QStringLiteral("Aina"), 9, QStringLiteral("Darjah 3"), {}};
        game->window.show();
    }
    void cleanup() {
        // Cleared first because it points into the game destroyed on the next line. Qt Test runs
        // cleanup() after a failed test as well.
        app = nullptr;
        game.reset();
    }

    // The results screen is laid out and painted before its result is
    // stored (which may wait on the disk), and showing it runs nothing else
    // the application has waiting.
    void results_show_before_storing_and_alone() {
        QVERIFY(QTest::qWaitForWindowExposed(&game->window));
        app->start_quiz(1, QStringLiteral("beginner"));
        flush_deletions();
        bool waiting_ran = false;
        QTimer::singleShot(0, &game->window, [&] { waiting_ran = true; });
        PaintWatch paints;
        qApp->installEventFilter(&paints);
        // Every widget of the screen where it stood, in the window, at the
        // moment the file is opened; and those not painted by then.
        QList<std::pair<QPointer<QWidget>, QRect>> placed_at_store;
        QStringList unpainted_at_store;
        bool stored = false;
        bool waiting_ran_at_store = true;
        app->on_connect = [&](sqlite3*) {
            if (std::exchange(stored, true)) return;
            auto* screen = game->window.findChild<QWidget*>(QStringLiteral("results_screen"));
            if (screen == nullptr) return;
            QList<QWidget*> widgets = screen->findChildren<QWidget*>();
            widgets.prepend(screen);
            for (QWidget* widget : widgets) {
                placed_at_store.append(
                    {widget, QRect(widget->mapTo(&game->window, QPoint()), widget->size())});
                // A widget of no size (the screen's notice) has nothing to paint.
                if (!paints.painted.contains(widget) && !widget->size().isEmpty()) {
                    unpainted_at_store << QLatin1String(widget->metaObject()->className()) +
                                              QLatin1Char(' ') + widget->objectName();
                }
            }
            waiting_ran_at_store = waiting_ran;
        };
        game->world.boxes.answer = [] {
            return true;
        };
        app->handle_surrender();
        qApp->removeEventFilter(&paints);
        QVERIFY(stored);
        QVERIFY(!waiting_ran_at_store);
        QVERIFY(placed_at_store.size() > 5);
        QVERIFY2(unpainted_at_store.isEmpty(), qPrintable(unpainted_at_store.join(u", ")));
        QCoreApplication::processEvents();
        QVERIFY(waiting_ran);
        // Nothing moved once the event loop ran: it was laid out already.
        for (const auto& [widget, at_store] : placed_at_store) {
            QVERIFY(widget);
            QCOMPARE(QRect(widget->mapTo(&game->window, QPoint()), widget->size()), at_store);
        }
        QCOMPARE(rows().size(), 1);
    }

    // A correct pick scores the seconds shown when it is made; the score block
    // keeps the score the question was built with until the next question.
    void pick_scores_the_seconds_shown_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("wait_ms");
        QTest::addColumn<bool>("correct");
        QTest::addColumn<QString>("first_shown");
        QTest::addColumn<QString>("shown_at_pick");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<int>("points");

        QTest::newRow("level 1, at once") << 1 << 0 << true << "11s"
                                          << "11s" << correct_text << 11;
        // Two whole seconds have passed by 2999 ms, so 11 - 2 = 9.
        QTest::newRow("level 2, just before a tick") << 2 << 2999 << true << "11s"
                                                     << "9s" << correct_text << 9;
        // One millisecond more than the row above and the third tick has run: 11 - 3 = 8. Time
        // that falls exactly on a tick counts as after it.
        QTest::newRow("level 2, on a tick") << 2 << 3000 << true << "11s"
                                            << "8s" << correct_text << 8;
        QTest::newRow("level 3, at once") << 3 << 0 << true << "14s"
                                          << "14s" << correct_text << 14;
        // Thirteen ticks in 13500 ms leave 14 - 13 = 1; the half second does not count.
        QTest::newRow("level 4, last second") << 4 << 13500 << true << "14s"
                                              << "1s" << correct_text << 1;
        // The question is still open while 0s shows, until 12000 ms. A right pick here is judged
        // correct but adds nothing.
        QTest::newRow("level 1, while 0s shows") << 1 << 11999 << true << "11s"
                                                 << "0s" << correct_text << 0;
        QTest::newRow("level 3, while 0s shows") << 3 << 14000 << true << "14s"
                                                 << "0s" << correct_text << 0;
        QTest::newRow("wrong pick") << 1 << 2000 << false << "11s"
                                    << "9s" << wrong_text << 0;
    }
    void pick_scores_the_seconds_shown() {
        QFETCH(int, level);
        QFETCH(int, wait_ms);
        QFETCH(bool, correct);
        QFETCH(QString, first_shown);
        QFETCH(QString, shown_at_pick);
        QFETCH(QString, verdict);
        QFETCH(int, points);

        app->start_quiz(level, QStringLiteral("advance"));
        QCOMPARE(timer_text(), first_shown);
        QCOMPARE(text_of("question_counter"), QStringLiteral("1/50"));
        QCOMPARE(text_of("score_value"), QStringLiteral("0"));

        // A second question with a score already on the board.
        pick(true);
        advance(1000);
        const int before = app->score;
        QCOMPARE(text_of("score_value"), QString::number(before));
        QCOMPARE(text_of("question_counter"), QStringLiteral("2/50"));

        advance(wait_ms);
        QCOMPARE(timer_text(), shown_at_pick);
        pick(correct);
        QCOMPARE(feedback(), QStringList{verdict});
        QCOMPARE(app->score, before + points);
        // Still the old score although app->score has already changed.
        QCOMPARE(text_of("score_value"), QString::number(before));

        // The pause leaves the countdown where it stopped.
        advance(999);
        QCOMPARE(timer_text(), shown_at_pick);
        QCOMPARE(text_of("question_counter"), QStringLiteral("2/50"));
        advance(1);
        QCOMPARE(text_of("question_counter"), QStringLiteral("3/50"));
        QCOMPARE(text_of("score_value"), QString::number(before + points));
        QCOMPARE(timer_text(), first_shown);
        QVERIFY(feedback().isEmpty());
    }

    // With no pick the question is judged wrong one second after 0s shows,
    // and the next question comes one second after that.
    void time_out_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("limit_s");
        for (const Level& level : levels) {
            QTest::addRow("level %d", level.number) << level.number << level.seconds;
        }
    }
    void time_out() {
        QFETCH(int, level);
        QFETCH(int, limit_s);

        app->start_quiz(level, QStringLiteral("beginner"));
        advance(qint64{limit_s - 1} * 1000);
        QCOMPARE(timer_text(), QStringLiteral("0s"));
        advance(999);
        QVERIFY(feedback().isEmpty());
        QVERIFY(app->can_answer);

        advance(1);
        QCOMPARE(feedback(), QStringList{wrong_text});
        QCOMPARE(app->score, 0);
        QCOMPARE(timer_text(), QStringLiteral("0s"));
        // A pick during the pause changes nothing.
        pick(true);
        QCOMPARE(app->score, 0);
        QCOMPARE(feedback(), QStringList{wrong_text});

        advance(999);
        QCOMPARE(text_of("question_counter"), QStringLiteral("1/50"));
        advance(1);
        QCOMPARE(text_of("question_counter"), QStringLiteral("2/50"));
        QCOMPARE(timer_text(), QStringLiteral("%1s").arg(limit_s - 1));
    }

    // Only the first pick of a question counts; the rest of the pause is one
    // pause, however many clicks it saw.
    void only_the_first_pick_counts_data() {
        QTest::addColumn<bool>("first_correct");
        QTest::addColumn<bool>("second_correct");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<int>("points");
        QTest::newRow("right, then wrong") << true << false << correct_text << 10;
        QTest::newRow("wrong, then right") << false << true << wrong_text << 0;
        QTest::newRow("right twice") << true << true << correct_text << 10;
    }
    void only_the_first_pick_counts() {
        QFETCH(bool, first_correct);
        QFETCH(bool, second_correct);
        QFETCH(QString, verdict);
        QFETCH(int, points);

        app->start_quiz(1, QStringLiteral("beginner"));
        // One tick takes the display from 11s to 10s, which is where the 10 points in the table
        // come from.
        advance(1000);
        pick(first_correct);
        advance(300);
        pick(second_correct);
        QCOMPARE(app->score, points);
        QCOMPARE(feedback(), QStringList{verdict});

        // 300 + 700 puts this exactly one second after the first pick. Had the second click
        // restarted the pause, the next question would come 300 ms later and this check would
        // fail.
        advance(700);
        QCOMPARE(text_of("question_counter"), QStringLiteral("2/50"));
        // A second pause started by the second click would run out within these two seconds and
        // move the counter to 3/50. The display at 9s, two ticks below 11s, also shows that only
        // one countdown is running.
        advance(2000);
        QCOMPARE(text_of("question_counter"), QStringLiteral("2/50"));
        QCOMPARE(timer_text(), QStringLiteral("9s"));
    }

    // The quiz ends one second after the 50th question is judged, stores one
    // FINISHED row stamped with the end of the quiz, and nothing more.
    void fifty_questions_then_results() {
        game->world.clock = QDateTime(QDate(2026, 3, 4), QTime(23, 58));
        app->start_quiz(2, QStringLiteral("advance"));
        play_to_question(50);
        QCOMPARE(text_of("question_counter"), QStringLiteral("50/50"));
        QCOMPARE(app->score, 49 * 11);

        // The clock is moved to another day and time before the last pick, so the stored stamp
        // tells the end of the quiz from its start.
        game->world.clock = QDateTime(QDate(2026, 3, 5), QTime(9, 5));
        // Two ticks leave 9s for the last pick: 49 * 11 + 9 = 548.
        advance(2000);
        pick(true);
        advance(999);
        QCOMPARE(screen_name(), QStringLiteral("question_screen"));
        QVERIFY(rows().isEmpty());
        advance(1);
        QCOMPARE(screen_name(), QStringLiteral("results_screen"));
        QCOMPARE(text_of("final_score"), QStringLiteral("548"));
        QCOMPARE(text_of("summary"), QStringLiteral("Level 2 • Advance • FINISHED"));

        // A minute of idle time gives any callback left over from the quiz the chance to store a
        // second row or change the screen.
        advance(60'000);
        QCOMPARE(screen_name(), QStringLiteral("results_screen"));
        const QList<ScoreRecord> stored = rows();
        // Checked before first(), which must not be called on an empty list.
        QCOMPARE(stored.size(), 1);
        const ScoreRecord& row = stored.first();
        QCOMPARE(row.name, QStringLiteral("Aina"));
        QCOMPARE(row.age, DbValue(qint64{9}));
        QCOMPARE(row.score, 548);
        QCOMPARE(row.level, 2);
        QCOMPARE(row.difficulty, QStringLiteral("advance"));
        QCOMPARE(row.time_stamp, QStringLiteral("09:05"));
        QCOMPARE(row.date_stamp, QStringLiteral("05 Mar 2026"));
        QCOMPARE(row.status, QStringLiteral("FINISHED"));
    }

    void surrender_on_the_first_question() {
        app->start_quiz(3, QStringLiteral("intermediate"));
        advance(4000);
        // No answer is set for the box here, so the test relies on the fake saying yes by default.
        surrender();

        QCOMPARE(game->world.boxes.shown.size(), 1);
        QCOMPARE(game->world.boxes.shown.first().kind, QStringLiteral("ask"));
        QCOMPARE(game->world.boxes.shown.first().title, QStringLiteral("Surrender"));
        QCOMPARE(game->world.boxes.shown.first().text, QStringLiteral("Save score and quit?"));

        QCOMPARE(screen_name(), QStringLiteral("results_screen"));
        const QStringList labels = [&] {
            QStringList texts;
            for (QLabel* label : game->window.findChildren<QLabel*>()) texts << label->text();
            return texts;
        }();
        QVERIFY(labels.contains(QStringLiteral("🏆")));
        QVERIFY(labels.contains(QStringLiteral("CHALLENGE COMPLETE!")));
        QCOMPARE(text_of("final_score"), QStringLiteral("0"));
        QCOMPARE(text_of("summary"), QStringLiteral("Level 3 • Intermediate • SURRENDER"));

        const QList<ScoreRecord> stored = rows();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().score, 0);
        QCOMPARE(stored.first().level, 3);
        QCOMPARE(stored.first().status, QStringLiteral("SURRENDER"));

        // The ended question's countdown stays silent.
        advance(30'000);
        QCOMPARE(rows().size(), 1);
        QCOMPARE(screen_name(), QStringLiteral("results_screen"));

        click(game->window.findChild<QPushButton*>(QStringLiteral("main_menu")));
        QVERIFY(game->window.findChild<QWidget*>(QStringLiteral("home_screen")));
    }

    // The countdown goes on behind the open question; "no" leaves the quiz in
    // whatever state it reached meanwhile.
    void surrender_answered_no_data() {
        QTest::addColumn<int>("open_ms");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("verdicts");
        QTest::addColumn<QString>("then_counter");
        QTest::addColumn<QString>("then_shown");
        QTest::addColumn<QStringList>("then_verdicts");

        const QStringList none;
        const QStringList wrong{wrong_text};
        // Five ticks: 11 - 5 = 6, then 5 after the extra second.
        QTest::newRow("a few ticks") << 5000 << "1/50"
                                     << "6s" << none << "1/50"
                                     << "5s" << none;
        // Eleven ticks reach 0s at 11000 ms. The extra second crosses the limit at 12000 ms, so by
        // 12500 ms the verdict is on show and the pause is half over.
        QTest::newRow("0s shows") << 11500 << "1/50"
                                  << "0s" << none << "1/50"
                                  << "0s" << wrong;
        // The box closes just as the question is judged, so the extra second is exactly the pause
        // and ends on a fresh question 2.
        QTest::newRow("timed out") << 12000 << "1/50"
                                   << "0s" << wrong << "2/50"
                                   << "11s" << none;
        // Limit and pause together take 12000 + 1000 ms, so question 2 has just appeared when the
        // box closes.
        QTest::newRow("next question") << 13000 << "2/50"
                                       << "11s" << none << "2/50"
                                       << "10s" << none;
    }
    void surrender_answered_no() {
        QFETCH(int, open_ms);
        QFETCH(QString, counter);
        QFETCH(QString, shown);
        QFETCH(QStringList, verdicts);
        QFETCH(QString, then_counter);
        QFETCH(QString, then_shown);
        QFETCH(QStringList, then_verdicts);

        app->start_quiz(1, QStringLiteral("beginner"));
        // Runs while the box is open, so advancing here lets ticks, time-outs and pauses happen
        // behind it before the answer is given.
        game->world.boxes.answer = [&] {
            advance(open_ms);
            return false;
        };
        surrender();

        QCOMPARE(screen_name(), QStringLiteral("question_screen"));
        QCOMPARE(text_of("question_counter"), counter);
        QCOMPARE(timer_text(), shown);
        QCOMPARE(feedback(), verdicts);
        QVERIFY(!app->is_surrendered);
        QVERIFY(rows().isEmpty());

        advance(1000);
        QCOMPARE(text_of("question_counter"), then_counter);
        QCOMPARE(timer_text(), then_shown);
        QCOMPARE(feedback(), then_verdicts);

        // Left alone, it runs to its end and is stored as finished.
        advance(qint64{50} * 13'000);
        QCOMPARE(screen_name(), QStringLiteral("results_screen"));
        QCOMPARE(rows().size(), 1);
        QCOMPARE(rows().first().status, QStringLiteral("FINISHED"));
    }

    // "Yes" after the 50th pause ran out behind the box: the quiz already
    // ended and was stored; the answer adds nothing.
    void surrender_confirmed_after_the_quiz_ended() {
        app->start_quiz(1, QStringLiteral("advance"));
        play_to_question(50);
        // Judges the last question and starts its pause, which the answer below then lets run out
        // while the box is open.
        pick(true);
        game->world.boxes.answer = [&] {
            advance(1000);
            return true;
        };
        surrender();

        QCOMPARE(screen_name(), QStringLiteral("results_screen"));
        QCOMPARE(text_of("summary"), QStringLiteral("Level 1 • Advance • FINISHED"));
        const QList<ScoreRecord> stored = rows();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().status, QStringLiteral("FINISHED"));
        // All 50 questions were answered at once: 50 * 11.
        QCOMPARE(stored.first().score, 550);
        QVERIFY(!app->is_surrendered);
    }

    // A surrender ends only its own quiz: the next one, reached through the
    // home screen, is stored as finished.
    void a_quiz_after_a_surrender_is_finished() {
        app->start_quiz(2, QStringLiteral("advance"));
        surrender();
        new_quiz_through_the_lobby("level1_beginner");
        play_to_question(50);
        pick(true);
        advance(1000);
        QCOMPARE(screen_name(), QStringLiteral("results_screen"));
        QStringList statuses;
        for (const ScoreRecord& row : rows()) statuses << row.status;
        // The order is checked as well: the surrendered quiz was stored first, and its status has
        // not carried over to the second.
        QCOMPARE(statuses, QStringList({u"SURRENDER"_s, u"FINISHED"_s}));
        QVERIFY(text_of("summary").endsWith(QStringLiteral("FINISHED")));
    }

    // Ending a quiz that has already ended stores nothing more and leaves the
    // results screen in place.
    void a_quiz_ends_once() {
        app->start_quiz(1, QStringLiteral("beginner"));
        surrender();
        // value(0) gives null on an empty list where first() would not be allowed. The pointer is
        // kept so that the last check can tell the same screen from a rebuilt one.
        QWidget* results = screens_in(&game->window).value(0);
        app->show_final_results();
        QCOMPARE(rows().size(), 1);
        QCOMPARE(screens_in(&game->window), QList<QWidget*>{results});
    }

    // Callbacks scheduled by an ended quiz never reach the next one.
    void ended_quiz_leaves_the_next_alone_data() {
        QTest::addColumn<bool>("judged");
        QTest::newRow("ended during the countdown") << false;
        QTest::newRow("ended during the pause") << true;
    }
    void ended_quiz_leaves_the_next_alone() {
        QFETCH(bool, judged);

        app->start_quiz(1, QStringLiteral("beginner"));
        // The clicks take no fake time, so the next quiz also starts at 500 ms. The old tick was
        // due at 1000 ms and a pause begun by the pick at 1500 ms, while the new quiz's own first
        // tick is due at 1500 ms. An old callback that got through would show as a wrong display
        // or counter.
        advance(500);
        if (judged) pick(false);
        surrender();
        QCOMPARE(rows().size(), 1);

        new_quiz_through_the_lobby("level4_beginner");
        QCOMPARE(timer_text(), QStringLiteral("14s"));
        // The old tick or pause falls due here.
        advance(999);
        QCOMPARE(text_of("question_counter"), QStringLiteral("1/50"));
        QCOMPARE(timer_text(), QStringLiteral("14s"));
        QVERIFY(feedback().isEmpty());
        advance(1);
        QCOMPARE(timer_text(), QStringLiteral("13s"));
        advance(1000);
        QCOMPARE(timer_text(), QStringLiteral("12s"));
        QCOMPARE(rows().size(), 1);
    }

    // A result that cannot be stored now: the results screen is on show
    // first, then a box names the file and what the engine said; kept on
    // disk, that is good news in an information box, not an "Error" box.
    void store_failure_reported_over_the_results() {
        SQLite::Database locker(game->database_path().toStdString(), SQLite::OPEN_READWRITE);
        locker.exec("BEGIN EXCLUSIVE");

        QString screen_under_box;
        auto record_inform = app->services.inform;
        app->services.inform = [&, record_inform](const QString& title, const QString& text) {
            screen_under_box = screen_name();
            record_inform(title, text);
        };

        app->start_quiz(2, QStringLiteral("beginner"));
        pick(true);
        advance(1000);
        surrender();

        QVERIFY(game->world.boxes.of_kind(QStringLiteral("error")).isEmpty());
        const QList<Box> boxes = game->world.boxes.of_kind(QStringLiteral("inform"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().title, QStringLiteral("Score kept"));
        QVERIFY2(boxes.first().text.contains(game->database_path()),
                 qPrintable(boxes.first().text));
        QVERIFY2(boxes.first().text.contains(QStringLiteral("locked")),
                 qPrintable(boxes.first().text));
        QCOMPARE(screen_under_box, QStringLiteral("results_screen"));
        QCOMPARE(screen_name(), QStringLiteral("results_screen"));
        QCOMPARE(text_of("final_score"), QString::number(app->score));

        locker.exec("ROLLBACK");
        QVERIFY(rows().isEmpty());
        advance(30'000);
        QCOMPARE(game->world.boxes.of_kind(QStringLiteral("inform")).size(), 1);
        QVERIFY(game->world.boxes.of_kind(QStringLiteral("error")).isEmpty());
    }

    // Pictures of the question and results screens, to be looked at.
    void screenshots() {
        ONLY_WHEN_LOOKING();
        game->window.resize(1920, 1080);
        const auto save = [&](const QString& name) {
            screens_in(&game->window);
            // Lets pending layout and paint work finish, so the picture shows the settled screen.
            QCoreApplication::processEvents();
            const QImage picture = game->window.grab().toImage();
            // grab() returns device pixels, so this holds only where one logical pixel is one
            // device pixel.
            QCOMPARE(picture.size(), QSize(1920, 1080));
            QVERIFY(picture.save(screenshot_path(name)));
        };

        app->start_quiz(2, QStringLiteral("advance"));
        // Three correct picks put 33 on the board before the first picture.
        play_to_question(4);
        save(QStringLiteral("question_fresh"));
        advance(2000);
        pick(true);
        save(QStringLiteral("question_correct"));
        advance(1000);
        // Counts on question 5, because the pause of question 4 ended on the line above. The wrong
        // pick is made with 8s showing.
        advance(3000);
        pick(false);
        save(QStringLiteral("question_wrong"));
        advance(1000);
        // Carries on from question 6. The finished picture shows 33 + 9 + 0 + 45 * 11 = 537.
        play_to_question(50);
        pick(true);
        advance(1000);
        QCOMPARE(screen_name(), QStringLiteral("results_screen"));
        save(QStringLiteral("results_finished"));

        new_quiz_through_the_lobby("level3_intermediate");
        // Two correct picks at 14 each, so the surrendered picture shows 28.
        play_to_question(3);
        surrender();
        QCOMPARE(screen_name(), QStringLiteral("results_screen"));
        save(QStringLiteral("results_surrendered"));
    }
};

// Supplies main(), with the application object that widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(QuizTest)
#include "test_quiz.moc"
